// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's dialog template "bh5220" and its control identifiers.
#pragma once

#include "platform/window_services.h"

inline constexpr int ID_PLAY = 1;  // IDOK: also Enter
inline constexpr int ID_QUIT = 2;  // IDCANCEL: also Escape and the close box
inline constexpr int ID_SAVE = 4;
inline constexpr int ID_FIELD_UP = 398;    // 398 + f raises field f (0 energy, 1 repeat, 2 pitch, 3..12 k1..k10)
inline constexpr int ID_FIELD_DOWN = 498;  // 498 + f lowers it
inline constexpr int FIELD_COUNT = 13;
inline constexpr int ID_PATH = 600;
inline constexpr int ID_BROWSE = 601;
inline constexpr int ID_LOAD = 602;
inline constexpr int ID_APPEND = 603;
inline constexpr int ID_LOOP = 610;
inline constexpr int ID_HIGH_RATE = 611;
inline constexpr int ID_VOLUME_LABEL = 690;
inline constexpr int ID_VOLUME_DOWN = 691;
inline constexpr int ID_VOLUME_UP = 692;
inline constexpr int ID_VOLUME_BAR = 693;
inline constexpr int ID_FRAME_NUMBER = 700;
inline constexpr int ID_ENERGY = 701;
inline constexpr int ID_REPEAT = 702;
inline constexpr int ID_PITCH = 703;
inline constexpr int ID_K_BASE = 800;  // 800 + i is the edit of k i
inline constexpr int ID_MODIFY = 894;
inline constexpr int ID_DUPLICATE = 895;
inline constexpr int ID_DELETE = 896;
inline constexpr int ID_ENERGY_UP = 897;
inline constexpr int ID_ENERGY_DOWN = 898;
inline constexpr int ID_FRAME_LIST = 900;

// Commands without a control of their own (menu items, shortcuts), routed through the
// dialog procedure like the others.
inline constexpr int ID_OPEN = 1001;           // choose a file and load it
inline constexpr int ID_APPEND_FILE = 1002;    // choose a file and append it
inline constexpr int ID_SAVE_DOCUMENT = 1003;  // save to the document's own file
inline constexpr int ID_SAVE_AS = 1004;        // choose where, then save
inline constexpr int ID_UNDO = 1010;
inline constexpr int ID_REDO = 1011;
inline constexpr int ID_STOP = 1020;
inline constexpr int ID_PLAY_TOGGLE = 1021;  // Stop while sound plays, Play otherwise
inline constexpr int ID_PLAY_SELECTION = 1022;  // the selected frames only

extern const DialogTemplate bh5220;
