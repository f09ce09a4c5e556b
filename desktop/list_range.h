// SPDX-License-Identifier: GPL-3.0-or-later
// The frames selected in the list or dragged in the sound view, as the dialogs take them.
#pragma once

// The range of frames (0-based, inclusive) selected in the list or dragged in the view,
// when it holds more than the list's one line; false otherwise.
bool list_range(int* first, int* last);
