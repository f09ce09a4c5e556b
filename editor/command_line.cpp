// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/command_line.h"

#include <cstdio>
#include <cstring>

#include "editor/main_window.h"

// Turns the program's arguments into an action, then carries it out. The parser only fills a
// structure and prints nothing; brantholm_run does the printing, picks the exit status, or hands
// the file over and enters the main window's loop. Arguments are read from left to right and the
// first help, version or error ends the reading, so what follows it is not looked at.
const char* const BRANTHOLM_VERSION_TEXT = BRANTHOLM_VERSION;

EditorArguments parse_editor_arguments(int argc, const char* const* argv) {
    EditorArguments args;
    bool options_done = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        // The first "--" is dropped and turns off the option tests for the rest: "-- -a.lpc" opens
        // a file called "-a.lpc", and a second "--" would be a file name.
        if (!options_done && std::strcmp(a, "--") == 0) {
            options_done = true;
            continue;
        }
        if (!options_done && (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0)) {
            args.action = EditorArguments::Action::Help;
            return args;
        }
        if (!options_done && (std::strcmp(a, "--version") == 0 || std::strcmp(a, "-V") == 0)) {
            args.action = EditorArguments::Action::Version;
            return args;
        }
        // A lone "-" is not an option and falls through to be taken as the file name.
        if (!options_done && a[0] == '-' && a[1] != '\0') {
            args.action = EditorArguments::Action::Error;
            args.error = std::string("unknown option ") + a;
            return args;
        }
        if (!args.file.empty()) {
            args.action = EditorArguments::Action::Error;
            args.error = "only one FILE can be opened";
            return args;
        }
        args.file = a;
    }
    return args;
}

std::string editor_usage() {
    return "Usage: brantholm [OPTION]... [FILE]\n"
           "Inspect, edit and audition LPC speech chains in the frame format of the TMS5220\n"
           "speech chip: every frame as a line of a list, its fields changed, frames duplicated\n"
           "or deleted, all energies raised or lowered, the chain played through a built-in\n"
           "synthesizer and saved again. Opens FILE, a chain file of at most 65,536 bytes,\n"
           "at start-up.\n"
           "\n"
           "Options:\n"
           "  -h, --help       print this help and exit\n"
           "  -V, --version    print the version and exit\n"
           "\n"
           "Its windows are in French. brantholm-cli does the same work without a window.\n";
}

int brantholm_run(int argc, const char* const* argv) {
    EditorArguments args = parse_editor_arguments(argc, argv);
    switch (args.action) {
    case EditorArguments::Action::Help:
        std::fputs(editor_usage().c_str(), stdout);
        return 0;
    case EditorArguments::Action::Version:
        std::printf("brantholm %s\n", BRANTHOLM_VERSION_TEXT);
        return 0;
    case EditorArguments::Action::Error:
        std::fprintf(stderr, "brantholm: %s\nTry 'brantholm --help' for more information.\n", args.error.c_str());
        // Status 2 sets a bad command line apart from the 0 of help and version.
        return 2;
    case EditorArguments::Action::Run:
        break;
    }
    // The file has to be handed over first, since brantholm_main returns only with the exit
    // status.
    if (!args.file.empty()) open_at_start(args.file.c_str());
    return brantholm_main();
}
