// SPDX-License-Identifier: GPL-3.0-or-later
// The open document: the chain as it stands, the file it belongs to, whether it changed
// since it was loaded or saved, and its history for undo and redo.
//
// A state of the history is the chain's bytes (at most 64 KB), the rows that differ from
// what parsing those bytes gives (an energy shift keeps a silence row's "<>" columns),
// the selected line, the list's top line and the document's file. Undo and redo put a
// state back whole: bytes re-parsed, rows, list, selection and scroll, title and menus.
//
// Every function here runs on the window thread. Each one that changes the chain announces
// the change (editor/document_change.h): the list, playback, the path box, the title and
// the menus follow it from there; one that cannot act changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "chain/chip_variant.h"

struct DocumentSource;  // editor/format_files.h
struct FrameRange;      // transform/chain_transforms.h

// Undo keeps this many steps; older ones go first. A chain's states take about its length
// each (64 KB); rows that no parse gives back add to that, and the oldest steps also go
// once both histories together would pass HISTORY_BYTES_MAX.
inline constexpr int UNDO_LEVELS = 200;
inline constexpr size_t HISTORY_BYTES_MAX = size_t{256} << 20;

// A fresh history (Load, a new document): the chain as it stands is the document of the
// file `path`, unmodified. "" is the state with no document open.
void document_reset(const char* path);
// Before a change of the chain: the state as it stands goes on the undo history, the redo
// history is dropped, the document counts as modified, and a pass still reading the chain
// stops. Call it once per user command, before the first row or byte changes.
void document_checkpoint();
// The change begun by the last checkpoint was refused and changed nothing: the checkpoint
// is forgotten and the modified flag is as it was.
void document_drop_checkpoint();
// Back one step / forward one step. False when there is none.
bool document_undo();
bool document_redo();
bool document_can_undo();
bool document_can_redo();
int document_undo_count();
int document_redo_count();
// Changed since the last load or save. Undo back to the saved state clears it again.
bool document_modified();
// The version the chain now is: every change gives a new one, undo and redo give an earlier
// one back, and no two documents share one.
uint64_t document_version();
// The chain as it stands was written to `path`: it becomes the document's file.
void document_mark_saved(const char* path);

// The document as it stands counts as unmodified (an empty new document holds nothing to lose).
void document_mark_unmodified();

// A document is open (loaded, or made by document_open_untitled).
bool document_is_open();
// Open, but without a file of its own: Save asks where.
bool document_untitled();
// The document's file ("" when untitled or none).
const char* document_path();
// The name shown in the title and in questions: the file's name, or the untitled name; a
// word of a vocabulary is "WORD (FILE)".
std::string document_name();

// Replaces the whole chain's bytes as ONE undoable step: the list is rebuilt at once and
// the selected line and the scroll stay where the new chain has them. Refused with a
// message box, nothing changed, when no document is open or the bytes do not fit in
// 65,536. Returns whether the chain was replaced.
bool document_replace_bytes(const uint8_t* bytes, int length);
// Opens `bytes` as a new, unsaved document named `name` (shown in the title; Save asks
// where, proposing that name in the chooser's folder). Undo goes back to what was open
// before. Playback stops first. Refused as above when the bytes do not fit.
bool document_open_untitled(const uint8_t* bytes, int length, const char* name);
// The same for bytes of `chip`, which becomes the document's chip (undo gives the old one back).
bool document_open_untitled(const uint8_t* bytes, int length, const char* name, ChipId chip);

// The chip the document's bytes are read as: their frame layout, and the tables they
// play through. Every parse, encode and pass of the editor takes it. tms5220 until chosen;
// a Load keeps it.
ChipId document_chip();
// Reads the chain's bytes as `chip` from now on, as ONE undoable step: the rows are
// re-read in the new layout and a pass under way starts again through the new tables.
// The bytes do not change, and neither does whether the document counts as modified.
// With no document open only the choice changes. Returns whether the chip changed.
bool document_set_chip(ChipId chip);
// Moves the chain to `chip` as ONE undoable step: every frame re-quantized to its tables
// (nearest energy, period and coefficient) and written in its layout; the document's chip
// becomes `chip`. Refused with a message box, nothing changed, when no document is open
// or the moved chain would not fit in 65,536 bytes.
bool document_convert_chip(ChipId chip);

// Memory held by the undo and redo histories.
size_t document_history_bytes();

// Where the chain came from and goes back to on Save: file, format, word, bit order.
DocumentSource& document_source();
// The frames selected as a range (a drag in the sound view, Shift+arrows or Shift+click in
// the list); first -1: none, the list's line alone. Undo and redo leave it as it is.
FrameRange& document_frame_range();
// The line a range selected with Shift started from: it stays one end while Shift moves the
// other; -1 before any.
int32_t& document_range_anchor();
