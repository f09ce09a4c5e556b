// SPDX-License-Identifier: GPL-3.0-or-later
// The word picker: the chains of a vocabulary as a list (name, bytes, duration), each
// with a button that plays it, to choose the word the document takes.
#pragma once

#include "formats/vocabulary.h"

class QWidget;

// Shows the picker over `parent` (modal) and returns the chosen word's index, or -1 when
// the user cancels. The first word starts selected.
int pick_word_dialog(const Vocabulary& vocabulary, QWidget* parent);
