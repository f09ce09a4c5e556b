// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/recording_parts.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>

#include "desktop/settings.h"
#include "editor/document.h"

namespace {

const QString TARGET_KEY = QStringLiteral("encoder/target");

}  // namespace

QComboBox* add_target_field(QWidget* parent, QFormLayout* form) {
    auto* target = new QComboBox(parent);
    target->setObjectName(QStringLiteral("target"));
    target->addItem(QStringLiteral("la puce"), static_cast<int>(EncoderTarget::chip));
    target->addItem(QStringLiteral("Arduino (Talkie)"), static_cast<int>(EncoderTarget::talkie));
    target->addItem(QString::fromUtf8("la synthèse brantholm"), static_cast<int>(EncoderTarget::brantholm));
    EncoderTarget remembered = EncoderOptions(ChipId::tms5220).target;
    target_from_name(desktop_settings().value(TARGET_KEY).toString().toStdString(), &remembered);
    target->setCurrentIndex(target->findData(static_cast<int>(remembered)));
    QObject::connect(target, &QComboBox::currentIndexChanged, target, [target] {
        desktop_settings().setValue(TARGET_KEY, QString::fromLatin1(target_name(target_of(target))));
    });
    form->addRow(QStringLiteral("Pour :"), target);
    return target;
}

OptionFields add_option_fields(QWidget* parent, QFormLayout* form) {
    OptionFields f{};
    f.pitch_offset = new QSpinBox(parent);
    f.pitch_offset->setObjectName(QStringLiteral("pitch_offset"));
    f.pitch_offset->setRange(-32, 32);
    form->addRow(QStringLiteral("Décalage de hauteur :"), f.pitch_offset);
    f.gain = new QSpinBox(parent);
    f.gain->setObjectName(QStringLiteral("gain"));
    f.gain->setRange(-14, 14);
    form->addRow(QString::fromUtf8("Gain (pas d'énergie) :"), f.gain);
    f.threshold = new QDoubleSpinBox(parent);
    f.threshold->setObjectName(QStringLiteral("threshold"));
    f.threshold->setRange(0.0, 1.0);
    f.threshold->setSingleStep(0.05);
    f.threshold->setValue(EncoderOptions(ChipId::tms5220).unvoiced_threshold);
    form->addRow(QStringLiteral("Seuil de voisement :"), f.threshold);
    f.trim = new QCheckBox(QString::fromUtf8("Ôter le silence du début et de la fin"), parent);
    f.trim->setObjectName(QStringLiteral("trim"));
    form->addRow(f.trim);
    f.chip = new QComboBox(parent);
    f.chip->setObjectName(QStringLiteral("chip"));
    for (ChipId chip : CHIP_ORDER)
        f.chip->addItem(QString::fromLatin1(chip_layout(chip).label), static_cast<int>(chip));
    f.chip->setCurrentIndex(f.chip->findData(static_cast<int>(document_chip())));
    form->addRow(QStringLiteral("Puce :"), f.chip);
    f.target = add_target_field(parent, form);
    return f;
}


std::string save_take(const std::vector<float>& take, int rate) {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brantholm-XXXXXX"));
    static int takes = 0;
    if (!folder.isValid()) return {};
    std::string path = QFile::encodeName(folder.filePath(QStringLiteral("micro-%1.wav").arg(++takes))).toStdString();
    QByteArray w("RIFF");
    auto u32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; i++) w.append(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&w](uint16_t v) {
        w.append(static_cast<char>(v & 0xff));
        w.append(static_cast<char>(v >> 8));
    };
    const auto data = static_cast<uint32_t>(take.size() * 2);
    u32(36 + data);
    w.append("WAVEfmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    w.append("data");
    u32(data);
    for (float s : take) u16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(s, -1.0f, 32767.0f / 32768) * 32768)));
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::WriteOnly) || file.write(w) != w.size()) return {};
    return path;
}

