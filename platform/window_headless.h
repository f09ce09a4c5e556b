// SPDX-License-Identifier: GPL-3.0-or-later
// The headless window services: no window. Message boxes are written to stderr and
// answered from a queue; the file chooser answers from a queue. For tests and the
// command-line tool.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

struct HeadlessMessage {
    std::string caption;  // Windows-1252, as passed
    std::string text;
    UINT type;
};

// Every message box shown so far.
std::vector<HeadlessMessage>& headless_messages();
// The answer of the next message box (IDYES, IDNO, ...). Without one, a Yes/No box
// answers IDNO, a three-way choice IDCANCEL and any other IDOK.
void headless_answer_next(int answer);
// The path the next file chooser returns; null: the next chooser is cancelled.
void headless_choose_next(const char* path);
// The requests the file chooser received: initial folder and preselected name.
struct HeadlessChooserCall {
    std::string initial_dir;
    std::string preselected;
    std::string filter;
    DWORD flags;
};
std::vector<HeadlessChooserCall>& headless_chooser_calls();
// Whether message boxes are also written to stderr (on by default).
void headless_echo(bool on);
// Forgets queued answers, messages and chooser calls.
void headless_clear();
