// SPDX-License-Identifier: GPL-3.0-or-later
// The playback model's items: Lecture › Modèle de son, Transformer › Adoucir les trames
// qui saturent.
#pragma once

#include <QString>

class QMenu;

// The "Modèle de son" submenu at the end of `menu`; restores the model remembered.
void add_model_menu(QMenu* menu);
// Lowers the frames that clip or wrap on the editor's model (transform/model_fit.h), as one
// undoable step. False, with `message` set, when nothing needs it, nothing could change,
// or frames are still marked afterwards (the message names them and why).
bool soften_clipping_frames(QString& message);
// The menu item: soften_clipping_frames, its message in a box.
void soften_command();
