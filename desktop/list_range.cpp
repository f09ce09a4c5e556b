// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/list_range.h"

#include "editor/selection_play.h"

// Reports the selected frames as a range, leaving both outputs untouched on failure.
bool list_range(int* first, int* last) {
    int32_t a = 0, b = 0;
    if (!selected_frames(&a, &b) || a == b) return false;
    *first = a;
    *last = b;
    return true;
}
