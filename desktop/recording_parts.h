// SPDX-License-Identifier: GPL-3.0-or-later
// Parts of the recording dialogs: the encoder's options as form fields, and a take from
// the microphone kept as a file.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "chain/chip_variant.h"
#include "encoder/speech_encoder.h"

class QFormLayout;
class QWidget;

// The name of `target` in the dialogs: "la puce", "Arduino (Talkie)", "la synthèse brantholm".
QString target_label(EncoderTarget target);

// The encoding's summary, counted on the frames made: "120 trames (80 voisées, 20 non
// voisées, 15 répétées, 5 silences)", then "intelligibilité estimée 0,81 sur la puce" when
// the estimate could be made.
QString encoding_summary(const std::vector<LpcFrame>& frames, double intelligibility, EncoderTarget target);

// What "Comparer" plays: the recording (8000 samples/s, -1..1), a pause, then the frames as
// `target` plays them, brought to the recording's loudness; 8-bit samples at 8000 samples/s.
std::vector<uint8_t> compare_sound(const std::vector<float>& speech, const std::vector<LpcFrame>& frames,
                                   EncoderTarget target, ChipId chip);

// The "Pour :" choice of the player a chain is made for ("la puce", "Arduino (Talkie)",
// "la synthèse brantholm"), remembered between runs: a combo box whose item data is the
// EncoderTarget, set to the last choice made in any dialog.
QComboBox* add_target_field(QWidget* parent, QFormLayout* form);
inline EncoderTarget target_of(const QComboBox* target) { return static_cast<EncoderTarget>(target->currentData().toInt()); }

// The encoder's options, the chip and the target, as fields of a form.
struct OptionFields {
    QSpinBox* pitch_offset;
    QSpinBox* gain;
    QDoubleSpinBox* threshold;
    QCheckBox* trim;
    QComboBox* chip;
    QComboBox* target;

    EncoderOptions options() const {
        const EncoderTarget player = target_of(target);
        EncoderOptions o(target_chip(player, chip_id()));  // the player reads the tms5220 layout
        o.pitch_offset = pitch_offset->value();
        o.gain = gain->value();
        o.unvoiced_threshold = threshold->value();
        o.trim = trim->isChecked();
        o.target = player;
        return o;
    }
    ChipId chip_id() const { return static_cast<ChipId>(chip->currentData().toInt()); }
    void set_enabled(bool on) const {
        for (QWidget* w : std::initializer_list<QWidget*>{pitch_offset, gain, threshold, trim, chip, target})
            w->setEnabled(on);
    }
};

// Adds the fields to `form`, with the encoder's defaults and the document's chip.
OptionFields add_option_fields(QWidget* parent, QFormLayout* form);

// The take (-1..1 at `rate`) as a 16-bit mono WAV file in the program's temporary folder,
// which goes when the program ends; "" when it cannot be written.
std::string save_take(const std::vector<float>& take, int rate);
