// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keys and pointer gestures that reach past one control: the view's
// zoom keys wherever the focus is, Shift with a click or an arrow extending the list's
// selection into a range; and the list header's explanations.
#pragma once

class QWidget;

void window_keys_attach(QWidget* window);
