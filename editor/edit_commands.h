// SPDX-License-Identifier: GPL-3.0-or-later
// Frame editing: the field buttons change an edit box within its range; Modify writes the
// fields into the selected frame; Duplicate and Delete insert a copy of it or remove it;
// "Energie +1" and "Energie -1" shift every frame's energy. Every change to the rows is
// followed by a re-encode, so the bytes always match the list. An edit whose chain would
// no longer fit in 65,536 bytes is refused, and the chain stays as it was.
#pragma once

// Each field is held to its range on the document's chip (chain/frame_edits.h): energy
// 0..14 (an edited frame never becomes a stop code), repeat 0..1, pitch 0..63 (0..31 with a
// 5-bit pitch), k1 k2 0..31, k3..k7 0..15, k8..k10 0..7.
void read_energy_field();
void read_repeat_field();
void read_pitch_field();
void read_k_field(int i);
void show_energy_field();
void show_repeat_field();
void show_pitch_field();
void show_k_field(int i);

// Field f (0 energy, 1 repeat, 2 pitch, 3..12 k1..k10) of the edit boxes moves by d.
void field_button(int f, int d);
void modify_frame();        // 894
void shift_frames(int d);   // +1 Duplicate (895), -1 Delete (896)
void global_energy(int d);  // +1 (897), -1 (898)
