// SPDX-License-Identifier: GPL-3.0-or-later
#include "chain/chain_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "chain/chain_codec.h"
#include "chain/chain_file_io.h"
#include "platform/cp1252.h"
#include "platform/window_services.h"

// Moves chain bytes between the file at chain_path and chain_buffer, and lets the user pick that
// path. A confirmed chooser leaves its choice in chain_path and moves chain_folder along; loading,
// appending and writing take the path from there and do nothing while it is empty. Reads go
// straight into the buffer, and its length changes only once they succeed. Writes either replace
// the file or rewrite it in place, and a failed read or write ends in a message box.
char chain_folder[CHAIN_PATH_SIZE];

namespace {

const char* open_filters = nullptr;
const char* save_filters = nullptr;
int next_filter = 0;
int chosen_filter = 0;

// The path as the user reads it in a message.
std::string shown_path() { return utf8_to_cp1252(chain_path); }

void report(const char* what, const char* reason) {
    // The box takes Windows-1252 text, so path and reason are converted from UTF-8; `what` goes in
    // as it is and must need no conversion.
    std::string text = std::string(what) + "\n" + shown_path() + "\n" + utf8_to_cp1252(reason);
    MessageBoxA(GetActiveWindow(), text.c_str(), "Erreur", MB_OK);
}

// A file that exists and can be written, but whose replacement would break its hard links
// or cannot be made in its folder.
bool needs_in_place(const char* path) {
    struct stat st {};
    // A path that does not exist, is no regular file or cannot be written is left to the replacing
    // writer.
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::access(path, W_OK) != 0) return false;
    // A rename would give the new content to this name alone and leave the other links on the old
    // file.
    if (st.st_nlink > 1) return true;
    char resolved[CHAIN_PATH_SIZE];
    // Symbolic links are followed, so the folder tested is the one that holds the real file: /a/x
    // pointing to /b/y tests /b.
    std::string folder = ::realpath(path, resolved) ? resolved : path;
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    return ::access(folder.c_str(), W_OK) != 0;
}

void set_folder_from_path() {
    std::strcpy(chain_folder, chain_path);
    if (char* slash = std::strrchr(chain_folder, '/')) *slash = '\0';
}

bool choose(bool saving, DWORD flags) {
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = nullptr;
    const char* filters = saving && (flags & OFN_OVERWRITEPROMPT) ? save_filters : open_filters;
    // The literal's own closing zero is the second of the two that end the list.
    request.lpstrFilter = filters ? filters : "Tous fichiers (*.*)\0*.*\0";
    request.nFilterIndex = static_cast<DWORD>(next_filter);
    // A preselection serves one chooser, even a cancelled one.
    next_filter = 0;
    request.lpstrFile = chain_path;
    request.nMaxFile = CHAIN_PATH_SIZE;
    request.lpstrInitialDir = chain_folder;
    request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | flags;
    request.lpstrDefExt = "*";
    BOOL chosen = saving ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
    // An empty path counts as no choice; the remembered filter and folder then stay as they were.
    if (!chosen || !chain_is_open()) return false;
    chosen_filter = static_cast<int>(request.nFilterIndex);
    set_folder_from_path();
    return true;
}

void warn_cut(int64_t size, int kept) {
    char text[CHAIN_PATH_SIZE + 200];
    std::snprintf(text, sizeof text, CP1252("%s\nLe fichier fait %lld octets : seuls les %d premiers sont lus."),
                  shown_path().c_str(), static_cast<long long>(size), kept);
    MessageBoxA(GetActiveWindow(), text, "Attention", MB_OK);
}

}  // namespace

void default_chain_folder() {
    if (GetCurrentDirectoryA(CHAIN_PATH_SIZE, chain_folder) == 0) chain_folder[0] = '\0';
    if (char* bin = std::strstr(chain_folder, "/bin")) *bin = '\0';
    if (std::strstr(chain_folder, "/lpc") == nullptr) {
        size_t n = std::strlen(chain_folder);
        // The five bytes include the zero, so n + 4 must still be a valid index; a longer path
        // goes without the suffix.
        if (n + 4 < CHAIN_PATH_SIZE) std::memcpy(chain_folder + n, "/lpc", 5);
    }
    if (GetFileAttributesA(chain_folder) == FILE_ATTRIBUTE_DIRECTORY) return;
    char program[CHAIN_PATH_SIZE];
    // When no installed folder is found, chain_folder keeps the path built above.
    if (GetModuleFileNameA(nullptr, program, CHAIN_PATH_SIZE) != 0) installed_chain_folder(program, chain_folder);
}

bool installed_chain_folder(const char* program_path, char* folder) {
    std::string prefix = program_path;
    size_t slash = prefix.rfind('/');
    if (slash == std::string::npos) return false;
    prefix.erase(slash);
    // For /usr/bin/x the prefix is /usr/bin here and /usr after the cut; a program outside a bin
    // folder has no demo folder to look for.
    if (prefix.size() < 4 || prefix.compare(prefix.size() - 4, 4, "/bin") != 0) return false;
    prefix.erase(prefix.size() - 4);
    std::string demo = prefix + "/share/brantholm/lpc";
    // All checks come before the copy, so a failure leaves `folder` untouched; >= keeps a byte for
    // the zero.
    if (demo.size() >= CHAIN_PATH_SIZE || GetFileAttributesA(demo.c_str()) != FILE_ATTRIBUTE_DIRECTORY) return false;
    std::memcpy(folder, demo.c_str(), demo.size() + 1);
    return true;
}

bool choose_chain_file(bool saving) { return choose(saving, 0); }

bool choose_save_file() { return choose(true, OFN_OVERWRITEPROMPT); }

bool chain_load() {
    if (!chain_is_open()) return false;
    int count = 0;
    int64_t size = 0;
    char reason[FILE_REASON_SIZE];
    if (!chain_file_read(chain_path, chain_buffer.bytes, CHAIN_CAPACITY, &count, &size, reason)) {
        report("Impossible de lire le fichier", reason);
        return false;
    }
    chain_buffer.chain_length = count;
    chain_cursor.chain_pos = 0;
    // A 70,000-byte file leaves 65,536 bytes in the buffer and brings up the warning.
    if (size > count) warn_cut(size, count);
    return true;
}

bool chain_append_file(int64_t* file_size) {
    if (!chain_is_open()) return false;
    int old_length = chain_buffer.chain_length;
    int count = 0;
    int64_t size = 0;
    char reason[FILE_REASON_SIZE];
    // With 60,000 bytes held there is room for 5,536 more: an 8,000-byte file is cut and the
    // length becomes 65,536.
    if (!chain_file_read(chain_path, chain_buffer.bytes + old_length, CHAIN_CAPACITY - old_length, &count, &size,
                         reason)) {
        report("Impossible de lire le fichier", reason);
        return false;
    }
    chain_cursor.chain_pos = 0;
    append_offset = old_length;
    chain_buffer.chain_length = old_length + count;
    if (file_size) {
        *file_size = size;
    } else if (size > count) {
        warn_cut(size, count);
    }
    return true;
}

bool chain_save_question() {
    if (!chain_is_open()) return false;
    std::string question = shown_path() + CP1252("\nSi ce fichier existe, il sera écrasé, sinon il sera créé.") +
                           CP1252("\nVoulez-vous enregistrer la chaîne LPC ?");
    return MessageBoxA(GetActiveWindow(), question.c_str(), CP1252("Enregistrement chaîne LPC"), MB_YESNO) != IDNO;
}

bool chain_save() { return chain_save_question() && chain_write(); }

void chain_chooser_filters(const char* open, const char* save) {
    open_filters = open;
    save_filters = save;
}

void chain_chooser_select_filter(int index) { next_filter = index; }

int chain_chooser_filter() { return chosen_filter; }

void chain_chooser_forget_filter() { chosen_filter = 0; }

bool chain_write_content(const uint8_t* bytes, int64_t length) {
    if (!chain_is_open()) return false;
    char reason[FILE_REASON_SIZE];
    // Tested before the cast below, because the writers take an int and a larger length would not
    // survive the narrowing.
    if (length > INT32_MAX) {
        report("Impossible d'enregistrer le fichier", "Fichier trop grand");
        return false;
    }
    int n = static_cast<int>(length);
    bool written = needs_in_place(chain_path) ? chain_file_write_in_place(chain_path, bytes, n, reason)
                                              : chain_file_write(chain_path, bytes, n, reason);
    if (!written) report("Impossible d'enregistrer le fichier", reason);
    return written;
}

bool chain_write() { return chain_write_content(chain_buffer.bytes, chain_buffer.chain_length); }
