// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop adds to the dialog's own controls: names for screen readers, tooltips,
// a volume bar whose five levels can be told apart, the keys of the frame list, dropped
// files.
#pragma once

class QWidget;

// Once, when the window has opened.
void polish_window(QWidget* window);
// The volume display's accessible name follows the level ("Volume 2 sur 4").
void polish_refresh(QWidget* window);
