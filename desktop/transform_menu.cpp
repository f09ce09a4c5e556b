// SPDX-License-Identifier: GPL-3.0-or-later
// Transformer: speed, pitch, monotone and gain of the chain or of some of its frames, each
// through a small dialog (desktop/transform_dialog.h).
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QWidget>

#include <memory>

#include "chain/frame_table.h"
#include "desktop/decimal_box.h"
#include "desktop/menus.h"
#include "desktop/model_menu.h"
#include "desktop/transform_dialog.h"
#include "transform/chain_transforms.h"
#include "synth/chip_tables.h"
#include "transform/clip_check.h"
#include "transform/loudest_gain.h"
#include "editor/document.h"
#include "editor/model_playback.h"
#include "transform/model_fit.h"

namespace {

// Fills the transform menu and builds the fields of the speed, pitch, monotone and gain dialogs.
// Each open_ function gets a widget and layout from form(), adds its fields and hands them to
// open_transform_dialog with a function that computes the new frames. That function holds pointers
// to the fields and reads them when it runs, so it works with the values then shown. The gain
// dialog also listens to the range, because its search for the loudest gain depends on it.
// has_frames goes with every entry and needs an open document with at least one frame.
bool has_frames() { return document_is_open() && frame_table.frame_count > 0; }

// The widget is made without a parent and belongs to the caller until open_transform_dialog takes
// it over. The layout comes back through the pointer.
QWidget* form(QFormLayout** layout) {
    auto* widget = new QWidget;
    *layout = new QFormLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return widget;
}

void open_speed() {
    QFormLayout* layout;
    QWidget* controls = form(&layout);
    auto* factor = new DecimalBox(controls);
    factor->setObjectName(QStringLiteral("factor"));
    factor->setRange(SPEED_MIN, SPEED_MAX);
    factor->setSingleStep(0.05);
    factor->setDecimals(2);
    factor->setValue(1.0);
    layout->addRow(QString::fromUtf8("Vitesse (×) :"), factor);
    open_transform_dialog("speed_dialog", QStringLiteral("Vitesse"), controls,
                          [factor](const std::vector<LpcFrame>& in, FrameRange& range, std::vector<LpcFrame>& out,
                                   QString&) {
                              // The range goes by address because a change of speed can alter the
                              // number of frames, and the caller needs the range that results.
                              out = transform_speed(in, factor->value(), &range, document_chip());
                              return true;
                          });
}

void open_pitch() {
    QFormLayout* layout;
    QWidget* controls = form(&layout);
    auto* semitones = new QSpinBox(controls);
    semitones->setObjectName(QStringLiteral("semitones"));
    // Two octaves down or up, at 12 semitones each.
    semitones->setRange(-24, 24);
    semitones->setValue(0);
    layout->addRow(QStringLiteral("Demi-tons :"), semitones);
    open_transform_dialog("pitch_dialog", QStringLiteral("Hauteur"), controls,
                          [semitones](const std::vector<LpcFrame>& in, FrameRange& range, std::vector<LpcFrame>& out,
                                      QString&) {
                              out = transform_pitch(in, semitones->value(), range, document_chip());
                              return true;
                          });
}

void open_monotone() {
    QFormLayout* layout;
    QWidget* controls = form(&layout);
    auto* pitch = new QSpinBox(controls);
    pitch->setObjectName(QStringLiteral("pitch"));
    pitch->setRange(1, chip_layout(document_chip()).pitch_max);
    auto* hertz = new QLabel(controls);
    hertz->setObjectName(QStringLiteral("hertz"));
    // The chip's pitch values are periods in samples at its 8 kHz rate.
    const ChipTables* tables = &chip_tables(document_chip());
    // Connected before the first setValue, so that call also fills the label. The index stays
    // within the box's range, 1 to the chip's pitch_max.
    QObject::connect(pitch, &QSpinBox::valueChanged, hertz, [hertz, tables](int index) {
        const int period = tables->pitch[index];
        // Adding 0.5 before the cast rounds to the nearest: a period of 60 samples gives 133 Hz. A
        // period of 0 leaves the label empty and avoids a division by zero.
        hertz->setText(period > 0 ? QString::fromUtf8("%1 Hz").arg(static_cast<int>(8000.0 / period + 0.5))
                                  : QString());
    });
    // Starts in the middle of the range, for example at 31 when the maximum is 63.
    pitch->setValue(pitch->maximum() / 2);
    auto* row = new QHBoxLayout;
    row->addWidget(pitch);
    row->addWidget(hertz);
    row->addStretch();
    layout->addRow(QStringLiteral("Hauteur (index) :"), row);
    open_transform_dialog("monotone_dialog", QStringLiteral("Voix monotone"), controls,
                          [pitch](const std::vector<LpcFrame>& in, FrameRange& range, std::vector<LpcFrame>& out,
                                  QString&) {
                              out = transform_monotone(in, pitch->value(), range, document_chip());
                              return true;
                          });
}

// The loudest gain for the range as the chosen model plays it: on the synthesizer, where
// no frame clips; on the chip or the player, where none clips or wraps.
LoudestGain model_loudest_gain(const std::vector<LpcFrame>& frames, FrameRange range) {
    // The model is asked for at each search, so the result follows the current choice. brantholm
    // is passed on as nullopt, which stands for the synthesizer.
    const PlaybackModel model = editor_model();
    return loudest_gain_on(frames, range, model == PlaybackModel::brantholm ? std::nullopt : std::optional(model),
                           document_chip());
}

void open_gain() {
    QFormLayout* layout;
    QWidget* controls = form(&layout);
    auto* steps = new QSpinBox(controls);
    steps->setObjectName(QStringLiteral("steps"));
    steps->setRange(-14, 14);
    steps->setValue(0);
    layout->addRow(QString::fromUtf8("Pas d'énergie :"), steps);
    auto* loudest = new QCheckBox(QStringLiteral("Le plus fort sans saturer"), controls);
    loudest->setObjectName(QStringLiteral("loudest"));
    // While the box is ticked the user cannot edit the steps, but setValue still works, so the
    // field can show the gain found.
    QObject::connect(loudest, &QCheckBox::toggled, steps, &QSpinBox::setDisabled);
    layout->addRow(loudest);
    auto* found = new QLabel(controls);
    found->setObjectName(QStringLiteral("found"));
    layout->addRow(found);
    // The gain the search finds, said as soon as it is asked for and for the range shown.
    auto shown = std::make_shared<FrameRange>();
    // Runs when the box is toggled and when the range changes. Both copies of this lambda and the
    // range callback hold the same shared FrameRange, so a range stored by the callback is the one
    // searched here.
    auto tell = [steps, loudest, found, shown] {
        if (!loudest->isChecked()) {
            found->clear();
            return;
        }
        std::vector<LpcFrame> frames = chain_frames();
        // With a range that does not fit the chain, the label and the steps stay as they were.
        if (!range_valid(frames, *shown)) return;
        LoudestGain gain = model_loudest_gain(frames, *shown);
        if (!gain.found) {
            found->setText(QString::fromUtf8("Ces trames saturent même aux énergies les plus basses."));
            return;
        }
        steps->setValue(gain.steps);
        // Only a positive gain needs a sign added, as a negative number brings its own: +3, 0, -2.
        found->setText(QString::fromUtf8("Gain trouvé : %1%2 pas d'énergie.")
                           .arg(gain.steps > 0 ? QStringLiteral("+") : QString())
                           .arg(gain.steps));
    };
    QObject::connect(loudest, &QCheckBox::toggled, found, tell);
    open_transform_dialog("gain_dialog", QStringLiteral("Gain"), controls,
                          [steps, loudest](const std::vector<LpcFrame>& in, FrameRange& range,
                                           std::vector<LpcFrame>& out, QString& message) {
                              int gain = steps->value();
                              if (loudest->isChecked()) {
                                  // Searched again on the frames and range given, as these or the
                                  // model may differ from those of the last search by tell().
                                  LoudestGain found = model_loudest_gain(in, range);
                                  if (!found.found) {
                                      message = QString::fromUtf8(
                                          "Ces trames saturent même aux énergies les plus basses.");
                                      // Refuses before `out` is written; the message goes to the
                                      // user through the caller.
                                      return false;
                                  }
                                  gain = found.steps;
                                  // Shows the gain really used, in case it differs from the one
                                  // displayed before.
                                  steps->setValue(gain);
                              }
                              out = transform_gain(in, gain, range);
                              return true;
                          },
                          [shown, tell](FrameRange range) {
                              *shown = range;
                              // Comes after the range is stored, since tell() reads it from there.
                              // With the box unticked it only clears the label.
                              tell();
                          });
}

}  // namespace

// The letter after each & is the entry's keyboard mnemonic, and the five differ: V, H, M, G and A.
// A new entry needs another letter to stay reachable with one key.
void build_transform_menu(QMenu* menu) {
    add_menu_item(menu, {"transform.speed", QString::fromUtf8("&Vitesse…"), {}, open_speed, has_frames, {}, {}, {}});
    add_menu_item(menu, {"transform.pitch", QString::fromUtf8("&Hauteur…"), {}, open_pitch, has_frames, {}, {}, {}});
    add_menu_item(menu,
                  {"transform.monotone", QString::fromUtf8("Voix &monotone…"), {}, open_monotone, has_frames, {}, {}, {}});
    add_menu_item(menu, {"transform.gain", QString::fromUtf8("&Gain…"), {}, open_gain, has_frames, {}, {}, {}});
    // This entry goes straight to soften_command, with no fields built here.
    add_menu_item(menu, {"transform.soften", QString::fromUtf8("&Adoucir les trames qui saturent"), {}, soften_command,
                         has_frames, {}, {}, {}});
}
