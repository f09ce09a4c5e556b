// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_headless.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>

#include "platform/cp1252.h"
#include "platform/window_services.h"

namespace {

std::vector<HeadlessMessage> messages;
std::deque<int> answers;
// An empty optional is a queued cancel.
std::deque<std::optional<std::string>> choices;
std::vector<HeadlessChooserCall> chooser_calls;
bool echo = true;

}  // namespace

std::vector<HeadlessMessage>& headless_messages() { return messages; }
void headless_answer_next(int answer) { answers.push_back(answer); }
void headless_choose_next(const char* path) {
    choices.push_back(path ? std::optional<std::string>(path) : std::nullopt);
}
std::vector<HeadlessChooserCall>& headless_chooser_calls() { return chooser_calls; }
void headless_echo(bool on) { echo = on; }
// The echo setting survives a clear.
void headless_clear() {
    messages.clear();
    answers.clear();
    choices.clear();
    chooser_calls.clear();
}

// Records the box in the bytes passed, null texts as empty, and converts only the echoed line to
// UTF-8. A queued answer is returned as it is, without a check against the buttons in `type`.
int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    messages.push_back({caption ? caption : "", text ? text : "", type});
    if (echo) {
        std::string line = cp1252_to_utf8(caption ? caption : "") + ": " + cp1252_to_utf8(text ? text : "");
        for (char& c : line)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (!answers.empty()) {
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The low four bits hold the button set, so icons do not matter: 0x34, a Yes/No box with a
    // warning icon, gives 4 and so IDNO.
    return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
}

int MessageBoxChoiceA(HWND owner, const char* text, const char* caption, const char*, const char*, const char*) {
    // MessageBoxA would answer IDOK for this type, so the cancel answer is queued first and taken
    // at once.
    if (answers.empty()) answers.push_back(IDCANCEL);
    return MessageBoxA(owner, text, caption, MB_YESNOCANCEL);
}

HWND GetActiveWindow() { return nullptr; }
BOOL EnableWindow(HWND, BOOL) { return FALSE; }
BOOL IsWindowEnabled(HWND) { return TRUE; }

BOOL GetSaveFileNameA(OPENFILENAMEA* request) { return GetOpenFileNameA(request); }

BOOL GetOpenFileNameA(OPENFILENAMEA* request) {
    std::string filter;
    if (request->lpstrFilter) {
        // Steps from text to text until the empty one: "Chain" and "*.bin" become "Chain|*.bin|".
        for (const char* p = request->lpstrFilter; *p; p += std::strlen(p) + 1) filter += std::string(p) + '|';
    }
    // Logged before an answer is looked up, so cancelled and refused requests are listed too.
    chooser_calls.push_back({request->lpstrInitialDir ? request->lpstrInitialDir : "",
                             request->lpstrFile ? request->lpstrFile : "", filter, request->Flags});
    if (choices.empty()) return FALSE;
    std::optional<std::string> choice = choices.front();
    choices.pop_front();
    if (!choice) return FALSE;
    // The terminating zero counts: an nMaxFile of 260 takes at most 259 characters. The refusal
    // box is recorded and uses up a queued answer like any other.
    if (choice->size() + 1 > request->nMaxFile) {
        MessageBoxA(nullptr, CP1252("Le chemin choisi est trop long."), "Erreur", MB_OK);
        return FALSE;
    }
    std::memcpy(request->lpstrFile, choice->c_str(), choice->size() + 1);
    return TRUE;
}
