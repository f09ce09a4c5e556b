// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings into the document: Fichier > Importer un enregistrement… (any file libsndfile
// reads) and Fichier > Enregistrer au micro… (the default input device). Both dialogs take
// the encoder's options, encode off the window thread with a progress bar, and make the
// chain the document: new, unsaved, undoable; the recording is kept (recording_store.h).
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "chain/chip_variant.h"
#include "encoder/speech_encoder.h"

class QDialog;
class QMenu;

// The two items, added to the menu where they stand.
void add_recording_items(QMenu* menu);

// Open the dialogs, window-modal over the editor; they return at once. Object names
// "import_dialog" and "record_dialog". `answered`: the document_version() for which the
// question about unsaved changes was answered already (confirm_discard).
QDialog* open_import_dialog(uint64_t answered = 0);
QDialog* open_record_dialog();

// Encoded frames (for `chip`) as the new document `name`, the recording (8000 samples/s)
// kept beside it, after the question about unsaved changes (not put again for the version
// `answered`). False when the chain does not fit or the user cancels (the document is then as
// it was), with the reason in `error` unless a message box has already said it.
bool open_encoded_document(const std::vector<LpcFrame>& frames, ChipId chip, const std::string& name,
                           const std::string& path, std::vector<float> samples, QString& error,
                           uint64_t answered = 0);
