// SPDX-License-Identifier: GPL-3.0-or-later
// Fichier > Dire un texte… (Ctrl+T): the dialog, then its chain as the document or after
// the selected frame, as one undoable step.
#pragma once

#include <string>
#include <vector>

#include "chain/chain_format.h"

// Opens the dialog over the main window and applies what OK chose.
void say_text_command();

// Frames in the document's chip's tables (the dialog encodes in them), as a new
// unsaved document named `name`, or, with `append` and a document open, inserted after the
// selected line (at the end when the end line or nothing is selected). False, after a box
// "Erreur", when the chain would not fit in 65,536 bytes; nothing changes then.
bool say_frames_into_document(const std::vector<LpcFrame>& frames, bool append, const std::string& name);
