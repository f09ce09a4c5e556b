// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/sound_view_colours.h"

#include <algorithm>

#include "analysis/spectrogram.h"

namespace {

// The magma map sampled at eleven even steps.
constexpr QRgb MAGMA[] = {0x000004, 0x140e36, 0x3b0f70, 0x641a80, 0x8c2981, 0xb73779,
                          0xde4968, 0xf7705c, 0xfe9f6d, 0xfecf92, 0xfcfdbf};
// Ten intervals between the eleven colours, so that i + 1 in magma() stays inside the table.
constexpr int MAGMA_STEPS = sizeof MAGMA / sizeof MAGMA[0] - 1;

}  // namespace

QRgb magma(float t) {
    t = std::clamp(t, 0.0f, 1.0f) * MAGMA_STEPS;
    // At t = 1 the scaled value is 10; holding i at 9 gives f = 1 and so the last colour, without
    // reading past the table. For t = 0.25 the value 2.5 falls halfway between entries 2 and 3.
    int i = std::min(static_cast<int>(t), MAGMA_STEPS - 1);
    float f = t - static_cast<float>(i);
    QRgb a = MAGMA[i], b = MAGMA[i + 1];
    auto mix = [f](int x, int y) { return static_cast<int>(static_cast<float>(x) + (static_cast<float>(y - x)) * f + 0.5f); };
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

void spectrum_palette(float db_floor, float db_ceiling, QRgb* out) {
    // At least 1 dB, so that an equal floor and ceiling do not divide by zero.
    float span = std::max(1.0f, db_ceiling - db_floor);
    for (int v = 0; v < 256; v++) out[v] = magma((spectrum_cell_db(static_cast<uint8_t>(v)) - db_floor) / span);
}

QColor frame_kind_colour(FrameKind kind) {
    switch (kind) {
    case FrameKind::Silence: return QColor(0x44, 0x44, 0x4c);
    case FrameKind::Unvoiced: return QColor(0xe0, 0xa8, 0x30);
    case FrameKind::Voiced: return QColor(0x3c, 0xb0, 0x5a);
    case FrameKind::Repeat: return QColor(0x4a, 0x86, 0xd8);
    case FrameKind::Stop: return QColor(0xc8, 0x3c, 0x3c);
    }
    return Qt::gray;
}
