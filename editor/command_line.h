// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's command line: brantholm [FILE], --help, --version.
#pragma once

#include <string>

// brantholm's version, as the project's version in CMake sets it.
extern const char* const BRANTHOLM_VERSION_TEXT;

// What the command line asks for.
struct EditorArguments {
    enum class Action { Run, Help, Version, Error } action = Action::Run;
    std::string file;   // the file to open at start-up, "" for none
    std::string error;  // for Error: what was wrong
};

EditorArguments parse_editor_arguments(int argc, const char* const* argv);
// The text --help prints.
std::string editor_usage();
// Parses the arguments; prints help or the version (without opening a window), or runs
// the editor. Returns the exit status.
int brantholm_run(int argc, const char* const* argv);
