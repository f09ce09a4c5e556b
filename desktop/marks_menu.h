// SPDX-License-Identifier: GPL-3.0-or-later
// Affichage › Trame marquée suivante (F8) and précédente (Shift+F8): the list goes to the
// next frame the playback model marks as clipping or wrapping; Aller à la trame… (Ctrl+G)
// asks for a frame's number and goes there.
#pragma once

class QMenu;

void add_marks_items(QMenu* menu);
void go_to_frame_command();
// Selects list line `line` (0-based; the end line too) and shows its fields.
void go_to_line(int line);
