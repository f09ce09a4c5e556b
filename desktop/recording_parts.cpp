// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/recording_parts.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QTemporaryDir>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "desktop/settings.h"
#include "recording/speech_input.h"
#include "encoder/target_voice.h"
#include "editor/document.h"

namespace {

constexpr const char* TARGET_KEY = "encoder/target";

}  // namespace

QString target_label(EncoderTarget target) {
    switch (target) {
        case EncoderTarget::chip: return QStringLiteral("la puce");
        case EncoderTarget::talkie: return QStringLiteral("Arduino (Talkie)");
        case EncoderTarget::brantholm: return QString::fromUtf8("la synthèse brantholm");
    }
    return {};
}

QString encoding_summary(const std::vector<LpcFrame>& frames, double intelligibility, EncoderTarget target) {
    int voiced = 0, unvoiced = 0, repeated = 0, silence = 0;
    for (const LpcFrame& f : frames) {
        if (f.energy == 0) silence++;
        else if (f.repeat != 0) repeated++;
        else if (f.pitch == 0) unvoiced++;
        else voiced++;
    }
    QString text = QString::fromUtf8("%1 trames (%2 voisées, %3 non voisées, %4 répétées, %5 silences)")
                       .arg(frames.size())
                       .arg(voiced)
                       .arg(unvoiced)
                       .arg(repeated)
                       .arg(silence);
    if (intelligibility >= 0)
        text += QString::fromUtf8(" ; intelligibilité estimée %1 sur %2")
                    .arg(QLocale(QLocale::French).toString(intelligibility, 'f', 2), target_label(target));
    return text;
}

std::vector<uint8_t> compare_sound(const std::vector<float>& speech, const std::vector<LpcFrame>& frames,
                                   EncoderTarget target, ChipId chip) {
    constexpr size_t PAUSE = SPEECH_RATE * 2 / 5;  // 0.4 s between the two
    std::vector<float> heard = target_sound(frames, target, chip);
    auto rms = [](const std::vector<float>& x) {
        double sum = 0;
        for (float v : x) sum += double(v) * v;
        return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
    };
    float peak = 0;
    for (float v : heard) peak = std::max(peak, std::fabs(v));
    const double a = rms(speech), b = rms(heard);
    const double gain = b > 0 && peak > 0 ? std::min(a / b, 1.0 / peak) : 1.0;
    std::vector<uint8_t> out;
    out.reserve(speech.size() + PAUSE + heard.size());
    auto put = [&out](double v) { out.push_back(static_cast<uint8_t>(std::lround(128 + 127 * std::clamp(v, -1.0, 1.0)))); };
    for (float v : speech) put(v);
    out.insert(out.end(), PAUSE, 128);
    for (float v : heard) put(v * gain);
    return out;
}

QComboBox* add_target_field(QWidget* parent, QFormLayout* form) {
    auto* target = new QComboBox(parent);
    target->setObjectName(QStringLiteral("target"));
    for (EncoderTarget t : {EncoderTarget::chip, EncoderTarget::talkie, EncoderTarget::brantholm})
        target->addItem(target_label(t), static_cast<int>(t));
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
    // The run's takes: one folder, removed at exit, and how many were saved in it.
    static struct Takes {
        QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/brantholm-XXXXXX")};
        int count = 0;
    } takes;
    if (!takes.folder.isValid()) return {};
    std::string path =
        QFile::encodeName(takes.folder.filePath(QStringLiteral("micro-%1.wav").arg(++takes.count))).toStdString();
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

