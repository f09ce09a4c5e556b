// SPDX-License-Identifier: GPL-3.0-or-later
// Room for the sound view in the editor's window: the window becomes resizable; the
// template's controls keep their places, the frame list takes the extra height (the three
// buttons under it stay under it) and the view, beside the dialog's body, the extra width.
#pragma once

class QWidget;
class SoundView;

void sound_view_make_room(QWidget* window, SoundView* view);
