// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/file_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "chain/chain_codec.h"
#include "chain/chain_files.h"
#include "chain/frame_table.h"
#include "formats/format_registry.h"
#include "platform/cp1252.h"
#include "platform/window_services.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/document_change.h"
#include "editor/editor_shell.h"
#include "editor/editor_window.h"
#include "editor/format_files.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"
#include "editor/playback_controls.h"

namespace {

// Runs the file commands through the shared chain_path: a chooser or document_path() fills it, the
// chain_ and document_write_ calls act on it, and the path box shows it. Loading asks about
// unsaved changes first, then replaces the bytes, parses them into frames and resets the document.
// Saving marks the document saved only after the write has succeeded. Opening and Save As remember
// the earlier path, so that a cancelled chooser leaves it as it was.
constexpr const char* FOLDER_SETTING = "chain_folder";

// A longer path is cut to CHAIN_PATH_SIZE - 1 bytes; strncpy writes no terminator in that case,
// hence the last line.
void set_chain_path(const char* path) {
    std::strncpy(chain_path, path, CHAIN_PATH_SIZE - 1);
    chain_path[CHAIN_PATH_SIZE - 1] = '\0';
}

void folder_chosen() { editor_shell().set_setting(FOLDER_SETTING, chain_folder); }

// Chooses a file for reading; a cancelled chooser leaves chain_path as it was.
bool choose_to_read() {
    std::string before = chain_path;
    chain_path[0] = '\0';
    bool chosen = choose_chain_file();
    if (!chosen) set_chain_path(before.c_str());
    else folder_chosen();
    show_chain_path();
    return chosen;
}

// Loads chain_path as a new document. A file that cannot be read changes nothing, and
// chain_path goes back to `before`.
bool load_chosen(const std::string& before) {
    // Loading overwrites the chain buffer, so playback ends first.
    stop_playback();
    if (!chain_load_any()) {
        set_chain_path(before.c_str());
        show_chain_path();
        return false;
    }
    // The chip is asked for after the load, which may have switched it to the one the file names.
    chain_parse_all(document_chip());
    show_chain_path();
    document_reset(chain_path);
    editor_shell().file_opened(chain_path);
    return true;
}

// Writes to the document's own file without a question (the user has asked for it).
bool save_silently() {
    // Save As returns false on a cancelled chooser, which makes confirm_discard hold back the
    // command that asked.
    if (document_untitled()) return save_as_command();
    // document_write_own refuses to write unless chain_path is the path the document was read
    // from.
    set_chain_path(document_path());
    show_chain_path();
    if (!document_write_own()) return false;
    document_mark_saved(chain_path);
    return true;
}

// French keeps the singular for 0 as well as 1.
const char* plural(int n) { return n > 1 ? "s" : ""; }

// The question before Enregistrer: a word of a source file is written back into it, the
// rest of the file kept; any other file is replaced.
bool save_question() {
    const DocumentSource& src = document_source();
    // The same three facts lead document_write_any to write the word back into its source, so the
    // question matches what the save will do.
    bool word = src.path == chain_path && !src.word.empty() &&
                format_entry(src.format).write_back != nullptr;
    if (!word) return chain_save_question();
    std::string question = CP1252("Le mot ") + utf8_to_cp1252(src.word) + CP1252(" sera réécrit dans le fichier\n") +
                           utf8_to_cp1252(chain_path) +
                           CP1252("\nLe reste du fichier ne change pas.\nVoulez-vous enregistrer la chaîne LPC ?");
    return MessageBoxA(main_dialog, question.c_str(), CP1252("Enregistrement chaîne LPC"), MB_YESNO) != IDNO;
}

}  // namespace

void show_chain_path() { SetDlgItemTextA(main_dialog, ID_PATH, utf8_to_cp1252(chain_path).c_str()); }

void path_box_listen() {
    DocumentListening& listening = editor_window().path_box_listening;
    // A second call keeps the first listening instead of registering another.
    if (!listening.listening())
        listening = document_listen([](unsigned changed) {
            if (changed & DocumentChange::file) show_chain_path();
        });
}

void browse_command() { choose_to_read(); }

void load_command() {
    // Asked before playback stops, so that Annuler leaves the sound running.
    if (!confirm_discard()) return;
    stop_playback();
    // chain_load_any returns false only before it touches the buffer, whether the read failed or
    // the user cancelled.
    if (chain_load_any()) {
        chain_parse_all(document_chip());
        document_reset(chain_path);
        editor_shell().file_opened(chain_path);
        return;
    }
    // The bytes stay as they were and are listed again.
    chain_parse_all(document_chip());
    document_announce(DocumentChange::rows | DocumentChange::selection);
}

void append_command() {
    if (!document_is_open() || !chain_is_open()) return;
    // These four values are enough to go back: the new bytes land after old_length, and the old
    // ones are not rewritten before chain_encode_all.
    int32_t old_count = frame_table.frame_count;
    int32_t old_length = chain_buffer.chain_length;
    int32_t old_offset = append_offset;
    int32_t old_pos = chain_cursor.chain_pos;
    // Taken before the first change so that undo can return here; each path that adds nothing
    // drops it again.
    document_checkpoint();
    int64_t size = 0;
    if (!chain_append_any(&size)) {
        // Nothing was read: not a byte changes.
        document_drop_checkpoint();
        return;
    }
    // What fitted in the room left: with 65530 bytes in the chain and 10 in the file, kept is 6.
    // Measured before chain_encode_all, which may change the length.
    int kept = chain_buffer.chain_length - old_length;
    const char* full = nullptr;
    // An empty file also gives kept 0, but its size of 0 keeps it from being reported as a full
    // chain.
    if (kept == 0 && size > 0) full = CP1252("La chaîne fait déjà 65536 octets.\nRien n'a été ajouté.");
    if (old_count >= CHAIN_CAPACITY && size > 0) full = CP1252("La chaîne compte déjà 65536 trames.\nRien n'a été ajouté.");
    if (full) {
        chain_buffer.chain_length = old_length;
        append_offset = old_offset;
        chain_cursor.chain_pos = old_pos;
        document_drop_checkpoint();
        MessageBoxA(main_dialog, full, "Erreur", MB_OK | MB_ICONERROR);
        return;
    }
    chain_parse_appended(document_chip());
    int over = chain_rows_overflow(document_chip());
    if (over > 0) {
        // The joined chain would not fit: the chain stays as it was.
        frame_table.frame_count = old_count;
        chain_format_stop_row(old_count);
        chain_buffer.chain_length = old_length;
        append_offset = old_offset;
        chain_cursor.chain_pos = old_pos;
        document_drop_checkpoint();
        char text[320];
        std::snprintf(text, sizeof text,
                      CP1252("Les deux chaînes ne tiennent pas ensemble dans 65536 octets : %d trame%s de trop.\n"
                             "Rien n'a été ajouté."),
                      over, plural(over));
        MessageBoxA(main_dialog, text, "Erreur", MB_OK | MB_ICONERROR);
        return;
    }
    // Encoding waits for the overflow test, since it rewrites the bytes that a refusal must leave
    // alone.
    chain_encode_all(document_chip());
    document_announce(DocumentChange::bytes | DocumentChange::rows | DocumentChange::selection);
    if (size > kept) {
        char text[CHAIN_PATH_SIZE + 240];
        std::string name = utf8_to_cp1252(chain_path);
        if (kept == 1) {
            std::snprintf(text, sizeof text, CP1252("%s\nLe fichier fait %lld octets : seul le premier est ajouté."),
                          name.c_str(), static_cast<long long>(size));
        } else {
            std::snprintf(text, sizeof text,
                          CP1252("%s\nLe fichier fait %lld octets : seuls les %d premiers sont ajoutés."),
                          name.c_str(), static_cast<long long>(size), kept);
        }
        MessageBoxA(main_dialog, text, "Attention", MB_OK | MB_ICONWARNING);
    }
}

void save_command() {
    if (!document_is_open()) return;
    if (choose_chain_file(true)) folder_chosen();
    show_chain_path();
    // With false the chooser's filter has no say: for a new path the extension picks the format,
    // or else raw bytes.
    if (save_question() && document_write_any(false)) document_mark_saved(chain_path);
}

void open_command() {
    if (!confirm_discard()) return;
    // Remembered before the chooser runs, because a chosen file that then fails to load must also
    // give the old path back.
    std::string before = chain_path;
    if (choose_to_read()) load_chosen(before);
}

void append_file_command() {
    if (!document_is_open()) return;
    // chain_path stays on the appended file afterwards; saving to the document's own file sets it
    // from document_path() again.
    if (choose_to_read()) append_command();
}

void save_document_command() {
    if (!document_is_open()) return;
    if (document_untitled()) {
        save_as_command();
        return;
    }
    set_chain_path(document_path());
    show_chain_path();
    if (save_question() && document_write_own()) document_mark_saved(chain_path);
}

bool save_as_command() {
    if (!document_is_open()) return false;
    std::string before = chain_path;
    // A format that cannot be written from a chain gets filter 1, all files.
    chain_chooser_select_filter(filter_of_format(document_source().format, true));
    if (!choose_save_file()) {
        set_chain_path(before.c_str());
        show_chain_path();
        return false;
    }
    folder_chosen();
    show_chain_path();
    // With true the filter decides the format when the extension does not.
    if (!document_write_any(true)) return false;
    document_mark_saved(chain_path);
    return true;
}

void new_document_command() {
    if (!confirm_discard()) return;
    // Marked unmodified so that leaving the empty document raises no question.
    if (document_open_untitled(nullptr, 0, nullptr)) document_mark_unmodified();
}

bool open_path(const char* path) {
    if (!path || !*path) return false;
    if (!confirm_discard()) return false;
    // Read after the question, since answering Enregistrer can itself move chain_path.
    std::string before = chain_path;
    set_chain_path(path);
    // No chooser ran for this path, so a filter left from an earlier one must not force its
    // format.
    chain_chooser_forget_filter();
    bool opened = load_chosen(before);
    editor_refresh();
    return opened;
}

bool confirm_discard(uint64_t answered) {
    // 0 stands for no earlier answer. An edit made since that answer changes the version, and the
    // question is put again.
    if (!document_modified() || (answered != 0 && answered == document_version())) return true;
    std::string question = CP1252("Enregistrer les modifications de ") + utf8_to_cp1252(document_name()) + " ?";
    switch (MessageBoxChoiceA(main_dialog, question.c_str(), "brantholm", "Enregistrer", "Ne pas enregistrer",
                              "Annuler")) {
    // A failed or cancelled save counts as a refusal, so the unsaved changes are not thrown away.
    case IDYES: return save_silently();
    case IDNO: return true;
    default: return false;
    }
}

void remember_chain_folder_at_start() {
    std::string folder = editor_shell().setting(FOLDER_SETTING);
    struct stat st {};
    // The length test leaves room for the terminator that strcpy adds. A folder that is gone, or
    // is no directory, leaves chain_folder unchanged.
    if (folder.empty() || folder.size() >= CHAIN_PATH_SIZE || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    std::strcpy(chain_folder, folder.c_str());
}
