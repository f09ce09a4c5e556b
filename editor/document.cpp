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
#include "transform/chain_transforms.h"

namespace {

// The open document's own state: a second document would be a second record.
struct Document {
    // Oldest state in front, newest at the back: undo takes from the back, and
    // document_checkpoint() trims from the front.
    std::deque<DocumentState> undo_states;
    // States left by undo, the next one to redo at the back. A new checkpoint empties it.
    std::deque<DocumentState> redo_states;
    size_t history_total = 0;  // state_bytes of every state of both histories
    // Only ever grows, so a number dropped by an undo is not given to a different chain later.
    uint64_t serial = 0;       // the last version number given out
    // Loading gives, say, current 1 and saved 1; an edit makes current 2, hence modified; undoing
    // brings back 1, hence unmodified.
    uint64_t current_id = 0;   // the version the chain is now
    uint64_t saved_id = 0;     // the version last loaded or saved
    bool open = false;
    std::string file;           // the document's own file
    std::string untitled_name;  // set while the document has no file
    ChipId chip = ChipId::tms5220;
    DocumentSource source;
    FrameRange frame_range{-1, -1};
    int32_t range_anchor = -1;
};

Document doc;

// state_capture() is given the open flag, names and chip; the version and the source are added
// here, so that restore() can bring them back.
DocumentState capture() {
    DocumentState s = state_capture(doc.open, doc.file, doc.untitled_name, doc.chip);
    s.id = doc.current_id;
    s.source = doc.source;
    return s;
}

void restore(const DocumentState& s) {
    // A state of another document (before an untitled one was opened) is another file.
    bool other = s.open != doc.open || s.file != doc.file || s.untitled_name != doc.untitled_name ||
                 s.source.path != doc.source.path || s.source.word != doc.source.word;
    bool rechip = s.chip != doc.chip;
    // Playback is asked to stop before state_restore() replaces the chain; the replay after a chip
    // change waits until the new state is announced.
    document_ask_playback(PlaybackRequest::stop_reading);
    if (other) document_ask_playback(PlaybackRequest::halt);
    if (rechip) document_ask_playback(PlaybackRequest::restart);
    doc.chip = s.chip;
    state_restore(s, other);
    doc.open = s.open;
    doc.file = s.file;
    doc.untitled_name = s.untitled_name;
    doc.source = s.source;
    doc.current_id = s.id;
    ListPlace place{s.selection, s.top, true, !s.open || !chain_is_open()};
    document_announce(DocumentChange::all, place);
    if (rechip) document_ask_playback(PlaybackRequest::replay);
}

// The list as the chain now stands: the selected line and the top line kept where the
// chain still has them.
ListPlace kept_place(int32_t selection, int32_t top) {
    // The selection may equal frame_count, one line past the last frame. If 12 frames shrink to 5,
    // selection 9 becomes 5 and top 8 becomes -1, meaning no top line to keep.
    if (selection > frame_table.frame_count) selection = frame_table.frame_count;
    if (selection < 0) selection = 0;
    if (top > frame_table.frame_count) top = -1;
    return ListPlace{selection, top < 0 ? -1 : top, true, false};
}

void push(std::deque<DocumentState>& states, DocumentState s) {
    // Measured before the move, which would leave nothing reliable to measure.
    doc.history_total += state_bytes(s);
    states.push_back(std::move(s));
}

// The caller must check that the history is not empty. The state's bytes leave the total,
// balancing push().
DocumentState pop(std::deque<DocumentState>& states) {
    DocumentState s = std::move(states.back());
    states.pop_back();
    doc.history_total -= state_bytes(s);
    return s;
}

void clear(std::deque<DocumentState>& states) {
    for (const DocumentState& s : states) doc.history_total -= state_bytes(s);
    states.clear();
}

// Called before the chain is touched, so the message's promise that nothing changed holds.
void refuse_size(int length) {
    char text[320];
    std::snprintf(text, sizeof text,
                  CP1252("La nouvelle chaîne fait %d octets : elle ne tient pas dans 65536 octets.\n"
                         "La chaîne n'a pas été modifiée."),
                  length);
    MessageBoxA(main_dialog, text, "Erreur", MB_OK | MB_ICONERROR);
}

// "/a/b.lpc" gives "b.lpc"; a path without a slash comes back whole. The pointer is into the
// string given and lives no longer than it.
const char* base_name(const std::string& path) {
    const char* slash = std::strrchr(path.c_str(), '/');
    return slash ? slash + 1 : path.c_str();
}

}  // namespace

// Starts a fresh history: one new number serves as both current and saved version, so the document
// begins unmodified. A null or empty path leaves no document open.
void document_reset(const char* path) {
    clear(doc.undo_states);
    clear(doc.redo_states);
    doc.current_id = doc.saved_id = ++doc.serial;
    doc.open = path != nullptr && *path != '\0';
    doc.file = doc.open ? path : "";
    doc.untitled_name.clear();
    document_announce(DocumentChange::bytes | DocumentChange::rows | DocumentChange::selection | DocumentChange::file);
}

// Call it before changing the chain: it stores the state as it stands, then numbers the version
// about to be made. Redo is dropped because its states no longer follow from the new edit.
void document_checkpoint() {
    document_ask_playback(PlaybackRequest::stop_reading);
    push(doc.undo_states, capture());
    clear(doc.redo_states);
    // Both limits drop the oldest states first. The byte limit keeps at least one, so the latest
    // edit can be undone however large its state is.
    while (static_cast<int>(doc.undo_states.size()) > UNDO_LEVELS ||
           (doc.history_total > HISTORY_BYTES_MAX && doc.undo_states.size() > 1)) {
        doc.history_total -= state_bytes(doc.undo_states.front());
        doc.undo_states.pop_front();
    }
    doc.current_id = ++doc.serial;
}

// For a caller whose change did not happen after all: the version number goes back to the stored
// one. The chain's bytes are not restored here.
void document_drop_checkpoint() {
    if (doc.undo_states.empty()) return;
    doc.current_id = pop(doc.undo_states).id;
    document_announce(DocumentChange::file);
}

bool document_undo() {
    if (doc.undo_states.empty()) return false;
    // The present state must be captured before restore() overwrites it; that copy is what redo
    // returns to.
    push(doc.redo_states, capture());
    DocumentState s = pop(doc.undo_states);
    restore(s);
    return true;
}

bool document_redo() {
    if (doc.redo_states.empty()) return false;
    push(doc.undo_states, capture());
    DocumentState s = pop(doc.redo_states);
    restore(s);
    return true;
}

bool document_can_undo() { return !doc.undo_states.empty(); }
bool document_can_redo() { return !doc.redo_states.empty(); }
int document_undo_count() { return static_cast<int>(doc.undo_states.size()); }
int document_redo_count() { return static_cast<int>(doc.redo_states.size()); }
bool document_modified() { return doc.open && doc.current_id != doc.saved_id; }
uint64_t document_version() { return doc.current_id; }

// Only the saved number moves; the states in the history keep theirs. After saving version 3,
// undoing to 2 counts as modified and redoing to 3 as unmodified.
void document_mark_saved(const char* path) {
    doc.saved_id = doc.current_id;
    doc.file = path ? path : "";
    doc.untitled_name.clear();
    doc.open = true;
    document_announce(DocumentChange::file);
}

// Unlike document_mark_saved(), leaves the file and the untitled name as they are.
void document_mark_unmodified() {
    doc.saved_id = doc.current_id;
    document_announce(DocumentChange::file);
}

bool document_is_open() { return doc.open; }
bool document_untitled() { return doc.open && doc.file.empty(); }
const char* document_path() { return doc.file.c_str(); }

std::string document_name() {
    if (!doc.open) return {};
    if (doc.file.empty()) return doc.untitled_name;
    // A word of a file of several chains is named with its file.
    const DocumentSource& src = doc.source;
    // The word "un" of mots.bin, a file of several chains, shows as "un (mots.bin)". Once the
    // document is saved under another path, only the file's name is shown.
    if (src.count > 1 && !src.word.empty() && src.path == doc.file) return src.word + " (" + base_name(doc.file) + ")";
    return base_name(doc.file);
}

// The refusals come before the checkpoint, so a refused call adds no undo step. bytes may be null
// when length is 0.
bool document_replace_bytes(const uint8_t* bytes, int length) {
    if (!doc.open || !chain_is_open() || length < 0) return false;
    if (length > CHAIN_CAPACITY) {
        refuse_size(length);
        return false;
    }
    // The list's place is read before the chain changes, then adjusted by kept_place() to the
    // frame count found after the parse.
    int32_t selection = static_cast<int32_t>(SendMessageA(list_box, LB_GETCURSEL, 0, 0));
    int32_t top = static_cast<int32_t>(SendMessageA(list_box, LB_GETTOPINDEX, 0, 0));
    document_checkpoint();
    // memmove rather than memcpy, so bytes may point into the chain buffer itself.
    if (length > 0) std::memmove(chain_buffer.bytes, bytes, static_cast<size_t>(length));
    chain_buffer.chain_length = length;
    chain_parse_all(doc.chip);
    document_announce(DocumentChange::bytes | DocumentChange::rows | DocumentChange::selection | DocumentChange::file,
                      kept_place(selection, top));
    return true;
}

bool document_open_untitled(const uint8_t* bytes, int length, const char* name) {
    return document_open_untitled(bytes, length, name, doc.chip);
}

// The document being replaced goes into the history like any edit, so undo brings it back with its
// file, chip and source. The new one has a version number that was never saved, so it counts as
// modified from the start.
bool document_open_untitled(const uint8_t* bytes, int length, const char* name, ChipId as) {
    if (length < 0) return false;
    if (length > CHAIN_CAPACITY) {
        refuse_size(length);
        return false;
    }
    document_ask_playback(PlaybackRequest::halt);
    document_checkpoint();
    if (length > 0) std::memmove(chain_buffer.bytes, bytes, static_cast<size_t>(length));
    chain_buffer.chain_length = length;
    doc.chip = chip_layout(as).id;
    std::string shown = name && *name ? name : "sans titre.lpc";
    // The chooser of a later Save proposes the name in the chooser's folder.
    std::string proposed = chain_folder[0] ? std::string(chain_folder) + "/" + shown : shown;
    std::strncpy(chain_path, proposed.c_str(), CHAIN_PATH_SIZE - 1);
    // strncpy writes no terminator when the path fills the space it is given.
    chain_path[CHAIN_PATH_SIZE - 1] = '\0';
    doc.open = true;
    doc.file.clear();
    doc.untitled_name = shown;
    // A chain of no file: no source until a caller says what it was read from.
    doc.source = DocumentSource{};
    chain_parse_all(doc.chip);
    document_announce(DocumentChange::all);
    return true;
}

size_t document_history_bytes() { return doc.history_total; }

ChipId document_chip() { return doc.chip; }

// This and the next two return references: a caller's write takes effect at once, and nothing is
// announced for it.
DocumentSource& document_source() { return doc.source; }
FrameRange& document_frame_range() { return doc.frame_range; }
int32_t& document_range_anchor() { return doc.range_anchor; }

bool document_set_chip(ChipId new_chip) {
    new_chip = chip_layout(new_chip).id;
    if (new_chip == doc.chip) return false;
    // With no chain to read again, the chip is just remembered for the next one, without an undo
    // step.
    if (!doc.open || !chain_is_open()) {
        doc.chip = new_chip;
        document_announce(DocumentChange::chip);
        return true;
    }
    int32_t selection = static_cast<int32_t>(SendMessageA(list_box, LB_GETCURSEL, 0, 0));
    int32_t top = static_cast<int32_t>(SendMessageA(list_box, LB_GETTOPINDEX, 0, 0));
    document_ask_playback(PlaybackRequest::restart);
    // The bytes stay as they are on disk: reading them as another chip is an undoable step
    // that leaves the document as modified as it was.
    uint64_t id = doc.current_id;
    document_checkpoint();
    // The checkpoint gave out a new number; putting the old one back keeps the modified state
    // unchanged, since the bytes are the same.
    doc.current_id = id;
    doc.chip = new_chip;
    chain_parse_all(doc.chip);
    document_announce(DocumentChange::chip | DocumentChange::rows | DocumentChange::selection,
                      kept_place(selection, top));
    document_ask_playback(PlaybackRequest::replay);
    return true;
}

// Rewrites the chain for another chip, whereas document_set_chip() only reads the same bytes
// differently. It therefore keeps the checkpoint's new version number, and the document counts as
// modified.
bool document_convert_chip(ChipId to) {
    to = chip_layout(to).id;
    if (!doc.open || !chain_is_open()) return false;
    int32_t selection = static_cast<int32_t>(SendMessageA(list_box, LB_GETCURSEL, 0, 0));
    int32_t top = static_cast<int32_t>(SendMessageA(list_box, LB_GETTOPINDEX, 0, 0));
    document_ask_playback(PlaybackRequest::restart);
    document_checkpoint();
    // Zero means converted. Otherwise the result is the number of frames too many, and the
    // checkpoint just made is withdrawn.
    if (int over = chain_convert_chip(doc.chip, to)) {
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
    // Set only after success, since the conversion needs the old chip as its starting point.
    doc.chip = to;
    document_announce(DocumentChange::all, kept_place(selection, top));
    document_ask_playback(PlaybackRequest::replay);
    return true;
}
