// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands: the dialog's Browse, Load, Append and Save, and the menu's Open,
// Append, Save and Save As, which choose and act in one step. All use the one chain_path,
// the file chosen last; the document's own file is the one it was loaded from or saved to.
#pragma once

#include <cstdint>

void browse_command();  // 601: a cancelled chooser changes nothing
void load_command();    // 602
void append_command();  // 603
void save_command();    // 4
// Edit 600 shows chain_path; it is written after every use of the chooser, never read.
void show_chain_path();
// From now on the path box shows chain_path again on every change of the document's file.
// Once, at start-up.
void path_box_listen();

void open_command();           // choose a file and load it
void append_file_command();    // choose a file and append it
void save_document_command();  // to the document's own file, after the question; untitled: Save As
bool save_as_command();        // the save chooser, then writes; true once written
// Nouveau: an empty untitled document (after the question when there are unsaved changes).
void new_document_command();
// Opens the file at `path` as Load does (the command line, a drop, the recent files);
// asks first when there are unsaved changes. Tells whether it was opened.
bool open_path(const char* path);
// With unsaved changes: "Enregistrer les modifications de NAME ?" with Enregistrer,
// Ne pas enregistrer and Annuler. True when the caller may go on (saved, or not wanted).
// `answered`: the document_version() for which the user already gave this answer in the same
// command (an open that found a recording and went on to its import); while the document is
// still that version the question is not put again.
bool confirm_discard(uint64_t answered = 0);
// The chooser's folder from the last run, when it is still there.
void remember_chain_folder_at_start();
