// SPDX-License-Identifier: GPL-3.0-or-later
// The sound view inside the editor's window, kept in step with the chain, the frame list
// and the sound: the chain is analysed again after every change (on a worker whose result
// is posted back), a click or a drag in the view selects in the list and a list selection
// is highlighted in the view, and a cursor follows the buffers the device hands back.
#pragma once

#include <QString>
#include <vector>

class QWidget;
class SoundView;

// Places the view in the window (which becomes resizable) and starts following; all of
// it goes with the window.
void sound_view_attach(QWidget* window);
SoundView* sound_view();

// One step of following (the view's own timer runs it): analyses a changed chain, follows
// the list's selection, moves the playback cursor.
void sound_view_follow();
// Waits until no analysis is under way and its result is shown (tests, export).
void sound_view_settle();

// Affichage > Comparer avec un enregistrement…: chooser, then sound_view_compare.
void sound_view_compare_command();
// Reads the recording and shows its spectrogram above the chain's; false (and a box)
// when it cannot be read.
bool sound_view_compare(const QString& path);
// Shows `samples` (mono, -1..1, at `rate`) as the recording compared with, under `name`;
// false when there is no view.
bool sound_view_compare_samples(const QString& name, std::vector<float> samples, int rate);
// The recording compared with is no longer shown (Retirer l'enregistrement, a new document).
void sound_view_drop_compare();
// Exporter l'image…: chooser, then sound_view_export.
void sound_view_export_command();
bool sound_view_export(const QString& path);
// Plays the recording compared with, on the editor's sound device.
void sound_view_play_recording();
