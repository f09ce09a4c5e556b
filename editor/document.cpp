// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/document.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "chain/chain_codec.h"
#include "chain/chain_files.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "platform/cp1252.h"
#include "platform/window_services.h"
#include "editor/document_change.h"
#include "editor/document_state.h"
#include "editor/format_files.h"
#include "editor/main_window.h"
#include "synth/chip_convert.h"

namespace {

// Keeps the open document's identity, its chip and two stacks of whole states for undo and redo,
// while the chain's bytes and rows live in buffers shared with the rest of the editor. A change
// first takes a checkpoint, which stores the present state and gives the document a new id, then
// alters the buffers, parses them and announces what changed. Undo and redo store the present
// state on the opposite stack and restore the one they pop. The document is modified when its id
// differs from the id last marked as saved, so no flag has to be kept in step.
std::deque<DocumentState> undo_states;
std::deque<DocumentState> redo_states;
size_t history_total = 0;  // state_bytes of every state of both histories
// The last id given out. It only grows, so a new state never shares an id with an older one still
// in a history.
uint64_t serial = 0;
uint64_t current_id = 0;
uint64_t saved_id = 0;
bool open = false;
std::string file;           // the document's own file
std::string untitled_name;  // set while the document has no file
ChipId chip = ChipId::tms5220;

// Adds the id and the source to what state_capture returns; without the id, an undo could not tell
// that it had come back to the saved state.
DocumentState capture() {
    DocumentState s = state_capture(open, file, untitled_name, chip);
    s.id = current_id;
    s.source = document_source;
    return s;
}

// The comparisons and the first announcement come before any assignment: the differences need the
// old values, and a pass reading the chain must stop before its bytes are replaced. The closing
// announcement comes last, so listeners find the new state complete.
void restore(const DocumentState& s) {
    // A state of another document (before an untitled one was opened) is another file.
    bool other = s.open != open || s.file != file || s.untitled_name != untitled_name ||
                 s.source.path != document_source.path || s.source.word != document_source.word;
    bool rechip = s.chip != chip;
    document_announce(DocumentChange::reading | (other ? DocumentChange::halt : 0u) |
                      (rechip ? DocumentChange::restart : 0u));
    chip = s.chip;
    state_restore(s, other);
    open = s.open;
    file = s.file;
    untitled_name = s.untitled_name;
    document_source = s.source;
    current_id = s.id;
    ListPlace place{s.selection, s.top, true, !s.open || !chain_is_open()};
    document_announce(DocumentChange::all | (rechip ? DocumentChange::replay : 0u), place);
}

// The list as the chain now stands: the selected line and the top line kept where the
// chain still has them.
ListPlace kept_place(int32_t selection, int32_t top) {
    // The line just after the last frame is allowed. With 10 frames, selection 14 becomes 10 and
    // selection 10 stays; a top line of 14 becomes -1 instead of being clamped.
    if (selection > frame_table.frame_count) selection = frame_table.frame_count;
    if (selection < 0) selection = 0;
    if (top > frame_table.frame_count) top = -1;
    return ListPlace{selection, top < 0 ? -1 : top, true, false};
}

// States enter and leave the histories with history_total adjusted by state_bytes, here and in
// pop, clear and the trimming in document_checkpoint. A new way in or out has to do the same, or
// the byte limit drifts.
void push(std::deque<DocumentState>& states, DocumentState s) {
    history_total += state_bytes(s);
    states.push_back(std::move(s));
}

// The history must not be empty; callers test that first.
DocumentState pop(std::deque<DocumentState>& states) {
    DocumentState s = std::move(states.back());
    states.pop_back();
    history_total -= state_bytes(s);
    return s;
}

void clear(std::deque<DocumentState>& states) {
    for (const DocumentState& s : states) history_total -= state_bytes(s);
    states.clear();
}

void refuse_size(int length) {
    char text[320];
    std::snprintf(text, sizeof text,
                  CP1252("La nouvelle chaîne fait %d octets : elle ne tient pas dans 65536 octets.\n"
                         "La chaîne n'a pas été modifiée."),
                  length);
    MessageBoxA(main_dialog, text, "Erreur", MB_OK | MB_ICONERROR);
}

// The result points into the string passed in, so it lasts only as long as that string is neither
// changed nor destroyed. A path without a slash comes back whole.
const char* base_name(const std::string& path) {
    const char* slash = std::strrchr(path.c_str(), '/');
    return slash ? slash + 1 : path.c_str();
}

}  // namespace

// Giving both ids the same new number makes the document start unmodified. A null or empty path
// leaves no document open.
void document_reset(const char* path) {
    clear(undo_states);
    clear(redo_states);
    current_id = saved_id = ++serial;
    open = path != nullptr && *path != '\0';
    file = open ? path : "";
    untitled_name.clear();
    document_announce(DocumentChange::bytes | DocumentChange::rows | DocumentChange::selection | DocumentChange::file);
}

void document_checkpoint() {
    document_announce(DocumentChange::reading);
    push(undo_states, capture());
    clear(redo_states);
    // The redo history is already empty, so the total counts undo states only. The 201st state
    // pushes out the oldest, while the byte limit always leaves one, so that the command about to
    // run can be undone however large its state is.
    while (static_cast<int>(undo_states.size()) > UNDO_LEVELS ||
           (history_total > HISTORY_BYTES_MAX && undo_states.size() > 1)) {
        history_total -= state_bytes(undo_states.front());
        undo_states.pop_front();
    }
    // The stored state keeps the old id. If 5 was saved, the state pushed holds 5 and the document
    // becomes 6, hence modified; undo brings 5 back and it counts as unmodified again.
    current_id = ++serial;
}

// Takes back the id only: the bytes and rows of the popped state are thrown away, so the caller
// must have left the chain as it was. The redo history dropped by the checkpoint does not return.
void document_drop_checkpoint() {
    if (undo_states.empty()) return;
    current_id = pop(undo_states).id;
    document_announce(DocumentChange::file);
}

bool document_undo() {
    if (undo_states.empty()) return false;
    // The present state has to be captured before restore overwrites the buffers. Neither undo nor
    // redo trims, as a step only passes from one history to the other.
    push(redo_states, capture());
    DocumentState s = pop(undo_states);
    restore(s);
    return true;
}

bool document_redo() {
    if (redo_states.empty()) return false;
    push(undo_states, capture());
    DocumentState s = pop(redo_states);
    restore(s);
    return true;
}

bool document_can_undo() { return !undo_states.empty(); }
bool document_can_redo() { return !redo_states.empty(); }
int document_undo_count() { return static_cast<int>(undo_states.size()); }
int document_redo_count() { return static_cast<int>(redo_states.size()); }
bool document_modified() { return open && current_id != saved_id; }

// States already in the histories keep their own ids and file names, so undoing past a save makes
// the document modified. A null path leaves it open and untitled.
void document_mark_saved(const char* path) {
    saved_id = current_id;
    file = path ? path : "";
    untitled_name.clear();
    open = true;
    document_announce(DocumentChange::file);
}

void document_mark_unmodified() {
    saved_id = current_id;
    document_announce(DocumentChange::file);
}

bool document_is_open() { return open; }
bool document_untitled() { return open && file.empty(); }
const char* document_path() { return file.c_str(); }

std::string document_name() {
    if (!open) return {};
    if (file.empty()) return untitled_name;
    // A word of a file of several chains is named with its file.
    const DocumentSource& src = document_source;
    // The word "MOT" of "/a/voix.bin" shows as "MOT (voix.bin)". Once the document is saved to
    // another path the source no longer matches, and the file's name alone is shown.
    if (src.count > 1 && !src.word.empty() && src.path == file) return src.word + " (" + base_name(file) + ")";
    return base_name(file);
}

bool document_replace_bytes(const uint8_t* bytes, int length) {
    if (!open || !chain_is_open() || length < 0) return false;
    if (length > CHAIN_CAPACITY) {
        refuse_size(length);
        return false;
    }
    // Both positions are read before anything is announced, because listeners may rebuild the list
    // and lose them.
    int32_t selection = static_cast<int32_t>(SendMessageA(list_box, LB_GETCURSEL, 0, 0));
    int32_t top = static_cast<int32_t>(SendMessageA(list_box, LB_GETTOPINDEX, 0, 0));
    document_checkpoint();
    // memmove allows the source to overlap the chain's own buffer. The checkpoint comes first
    // because this destroys the bytes it has to store.
    if (length > 0) std::memmove(chain_buffer.bytes, bytes, static_cast<size_t>(length));
    chain_buffer.chain_length = length;
    chain_parse_all(chip);
    document_announce(DocumentChange::bytes | DocumentChange::rows | DocumentChange::selection | DocumentChange::file,
                      kept_place(selection, top));
    return true;
}

bool document_open_untitled(const uint8_t* bytes, int length, const char* name) {
    return document_open_untitled(bytes, length, name, chip);
}

bool document_open_untitled(const uint8_t* bytes, int length, const char* name, ChipId as) {
    if (length < 0) return false;
    if (length > CHAIN_CAPACITY) {
        refuse_size(length);
        return false;
    }
    document_announce(DocumentChange::halt);
    // With no document open, this stores that closed state, so undo returns to it. The new id also
    // makes the untitled document count as modified.
    document_checkpoint();
    if (length > 0) std::memmove(chain_buffer.bytes, bytes, static_cast<size_t>(length));
    chain_buffer.chain_length = length;
    chip = chip_layout(as).id;
    std::string shown = name && *name ? name : "sans titre.lpc";
    // The chooser of a later Save proposes the name in the chooser's folder.
    std::string proposed = chain_folder[0] ? std::string(chain_folder) + "/" + shown : shown;
    std::strncpy(chain_path, proposed.c_str(), CHAIN_PATH_SIZE - 1);
    // strncpy writes no terminator when the path fills the buffer; a longer proposal is cut here.
    chain_path[CHAIN_PATH_SIZE - 1] = '\0';
    open = true;
    file.clear();
    untitled_name = shown;
    // A chain of no file: no source until a caller says what it was read from.
    document_source = DocumentSource{};
    chain_parse_all(chip);
    document_announce(DocumentChange::all);
    return true;
}

size_t document_history_bytes() { return history_total; }

ChipId document_chip() { return chip; }

bool document_set_chip(ChipId new_chip) {
    new_chip = chip_layout(new_chip).id;
    if (new_chip == chip) return false;
    if (!open || !chain_is_open()) {
        chip = new_chip;
        document_announce(DocumentChange::chip);
        return true;
    }
    int32_t selection = static_cast<int32_t>(SendMessageA(list_box, LB_GETCURSEL, 0, 0));
    int32_t top = static_cast<int32_t>(SendMessageA(list_box, LB_GETTOPINDEX, 0, 0));
    document_announce(DocumentChange::restart);
    // The bytes stay as they are on disk: reading them as another chip is an undoable step
    // that leaves the document as modified as it was.
    uint64_t id = current_id;
    document_checkpoint();
    // Undoes the new id the checkpoint gave. The states before and after the switch then share one
    // id, so crossing it by undo or redo leaves the modified flag alone.
    current_id = id;
    chip = new_chip;
    chain_parse_all(chip);
    document_announce(DocumentChange::chip | DocumentChange::rows | DocumentChange::selection | DocumentChange::replay,
                      kept_place(selection, top));
    return true;
}

bool document_convert_chip(ChipId to) {
    to = chip_layout(to).id;
    if (!open || !chain_is_open()) return false;
    int32_t selection = static_cast<int32_t>(SendMessageA(list_box, LB_GETCURSEL, 0, 0));
    int32_t top = static_cast<int32_t>(SendMessageA(list_box, LB_GETTOPINDEX, 0, 0));
    document_announce(DocumentChange::restart);
    document_checkpoint();
    // Zero means converted; any other value is the number of frames too many, shown in the
    // message. The document's chip is still the old one here and changes only after success, so a
    // refusal has no chip to put back.
    if (int over = chain_convert_chip(chip, to)) {
        // The bytes are as they were; the rows are those the bytes give, as before.
        document_drop_checkpoint();
        document_announce(DocumentChange::rows | DocumentChange::selection, kept_place(selection, top));
        char text[320];
        std::snprintf(text, sizeof text,
                      CP1252("Pour la puce %s, la chaîne ne tiendrait plus dans 65536 octets : %d trame%s de trop.\n"
                             "La chaîne n'a pas été modifiée."),
                      chip_layout(to).label, over, over > 1 ? "s" : "");
        MessageBoxA(main_dialog, text, "Erreur", MB_OK | MB_ICONERROR);
        return false;
    }
    chip = to;
    document_announce(DocumentChange::all | DocumentChange::replay, kept_place(selection, top));
    return true;
}
