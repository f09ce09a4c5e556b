#include "chain/chain_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "chain/chain_codec.h"
#include "chain/chain_file_io.h"
#include "platform/cp1252.h"
#include "platform/window_services.h"

char chain_folder[CHAIN_PATH_SIZE];

namespace {

// The path as the user reads it in a message.
std::string shown_path() { return utf8_to_cp1252(chain_path); }

void report(const char* what, const char* reason) {
    std::string text = std::string(what) + "\n" + shown_path() + "\n" + utf8_to_cp1252(reason);
    MessageBoxA(GetActiveWindow(), text.c_str(), "Erreur", MB_OK);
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
        if (n + 4 < CHAIN_PATH_SIZE) std::memcpy(chain_folder + n, "/lpc", 5);
    }
    if (GetFileAttributesA(chain_folder) == FILE_ATTRIBUTE_DIRECTORY) return;
    char program[CHAIN_PATH_SIZE];
    if (GetModuleFileNameA(nullptr, program, CHAIN_PATH_SIZE) != 0) installed_chain_folder(program, chain_folder);
}

bool installed_chain_folder(const char* program_path, char* folder) {
    std::string prefix = program_path;
    size_t slash = prefix.rfind('/');
    if (slash == std::string::npos) return false;
    prefix.erase(slash);
    if (prefix.size() < 4 || prefix.compare(prefix.size() - 4, 4, "/bin") != 0) return false;
    prefix.erase(prefix.size() - 4);
    std::string demo = prefix + "/share/brantholm/lpc";
    if (demo.size() >= CHAIN_PATH_SIZE || GetFileAttributesA(demo.c_str()) != FILE_ATTRIBUTE_DIRECTORY) return false;
    std::memcpy(folder, demo.c_str(), demo.size() + 1);
    return true;
}

void choose_chain_file() {
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = nullptr;
    request.lpstrFilter = "Tous fichiers (*.*)\0*.*\0";
    request.lpstrFile = chain_path;
    request.nMaxFile = CHAIN_PATH_SIZE;
    request.lpstrInitialDir = chain_folder;
    request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    request.lpstrDefExt = "*";
    GetOpenFileNameA(&request);
    // Confirmed or cancelled alike: the folder follows the path.
    std::strcpy(chain_folder, chain_path);
    if (char* slash = std::strrchr(chain_folder, '/')) *slash = '\0';
}

void chain_load() {
    if (!chain_is_open()) return;
    int count = 0;
    int64_t size = 0;
    char reason[FILE_REASON_SIZE];
    if (!chain_file_read(chain_path, chain_buffer.bytes, CHAIN_CAPACITY, &count, &size, reason)) {
        report("Impossible de lire le fichier", reason);
        return;
    }
    chain_buffer.chain_length = count;
    chain_cursor.chain_pos = 0;
    if (size > count) warn_cut(size, count);
}

bool chain_append_file() {
    if (!chain_is_open()) return false;
    int old_length = chain_buffer.chain_length;
    int count = 0;
    int64_t size = 0;
    char reason[FILE_REASON_SIZE];
    if (!chain_file_read(chain_path, chain_buffer.bytes + old_length, CHAIN_CAPACITY - old_length, &count, &size,
                         reason)) {
        report("Impossible de lire le fichier", reason);
        return false;
    }
    chain_cursor.chain_pos = 0;
    append_offset = old_length;
    chain_buffer.chain_length = old_length + count;
    if (size > count) warn_cut(size, count);
    return true;
}

void chain_save() {
    if (!chain_is_open()) return;
    std::string question = shown_path() + CP1252("\nSi ce fichier existe, il sera écrasé, sinon il sera créé.") +
                           CP1252("\nVoulez-vous enregistrer la chaîne LPC ?");
    if (MessageBoxA(GetActiveWindow(), question.c_str(), CP1252("Enregistrement chaîne LPC"), MB_YESNO) == IDNO)
        return;
    char reason[FILE_REASON_SIZE];
    if (!chain_file_write(chain_path, chain_buffer.bytes, chain_buffer.chain_length, reason))
        report("Impossible d'enregistrer le fichier", reason);
}
