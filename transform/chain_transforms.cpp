#include "transform/chain_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "synth/coefficient_tables.h"
#include "transform/frame_params.h"

namespace {

double lerp(double a, double b, double f) { return a + (b - a) * f; }

// The parameters at fraction f (0..1) of the way from frame a to frame b.
FrameParams blend(const FrameParams& a, const FrameParams& b, double f) {
    if (f < 1e-9) return a;
    const FrameParams& nearer = f < 0.5 ? a : b;
    if (frame_kind(a) != frame_kind(b) || frame_kind(a) == FrameKind::Silence) return nearer;
    FrameParams p = nearer;
    p.energy = nearest_energy_index(lerp(energy_table[a.energy], energy_table[b.energy], f));
    if (frame_kind(a) == FrameKind::Voiced)
        p.pitch = nearest_pitch_index(lerp(pitch_table[a.pitch], pitch_table[b.pitch], f));
    for (int i = 1; i <= 10; i++) p.k[i] = static_cast<int32_t>(std::lround(lerp(a.k[i], b.k[i], f)));
    return p;
}

}  // namespace

bool range_valid(const std::vector<LpcFrame>& frames, FrameRange range) {
    return range.first >= 0 && range.first <= range.last && range.last < static_cast<int>(frames.size());
}

std::vector<LpcFrame> transform_speed(const std::vector<LpcFrame>& frames, double factor, FrameRange* range) {
    if (!range_valid(frames, *range) || !(factor >= SPEED_MIN && factor <= SPEED_MAX)) return frames;
    std::vector<FrameParams> params = frames_resolve(frames);
    const int first = range->first, n = range->size();
    const int n_out = std::max(1, static_cast<int>(std::lround(n / factor)));

    std::vector<FrameParams> out(params.begin(), params.begin() + first);
    out.reserve(params.size() - static_cast<size_t>(n) + static_cast<size_t>(n_out));
    for (int j = 0; j < n_out; j++) {
        double t = std::min(j * factor, static_cast<double>(n - 1));
        int i = static_cast<int>(std::floor(t));
        int next = std::min(i + 1, n - 1);
        out.push_back(blend(params[first + i], params[first + next], t - i));
    }
    out.insert(out.end(), params.begin() + first + n, params.end());
    range->last = first + n_out - 1;
    return frames_emit(out);
}

std::vector<LpcFrame> transform_pitch(const std::vector<LpcFrame>& frames, double semitones, FrameRange range) {
    std::vector<LpcFrame> out = frames;
    if (!range_valid(frames, range) || !std::isfinite(semitones)) return out;
    const double ratio = std::exp2(semitones / 12.0);
    for (int i = range.first; i <= range.last; i++) {
        LpcFrame& f = out[i];
        if (f.energy >= 1 && f.energy <= 14 && f.pitch != 0)
            f.pitch = nearest_pitch_index(pitch_table[f.pitch] / ratio);
    }
    return out;
}

std::vector<LpcFrame> transform_monotone(const std::vector<LpcFrame>& frames, int pitch, FrameRange range) {
    std::vector<LpcFrame> out = frames;
    if (!range_valid(frames, range) || pitch < 1 || pitch > 63) return out;
    for (int i = range.first; i <= range.last; i++) {
        LpcFrame& f = out[i];
        if (f.energy >= 1 && f.energy <= 14 && f.pitch != 0) f.pitch = pitch;
    }
    return out;
}

std::vector<LpcFrame> transform_gain(const std::vector<LpcFrame>& frames, int steps, FrameRange range) {
    std::vector<LpcFrame> out = frames;
    if (!range_valid(frames, range)) return out;
    for (int i = range.first; i <= range.last; i++) {
        LpcFrame& f = out[i];
        if (f.energy >= 1 && f.energy <= 14) f.energy = std::clamp(f.energy + steps, 1, 14);
    }
    return out;
}

std::vector<LpcFrame> chain_frames() {
    std::vector<LpcFrame> frames(static_cast<size_t>(frame_table.frame_count));
    for (size_t n = 0; n < frames.size(); n++) {
        const char* row = frame_table.rows[n].text;
        LpcFrame& f = frames[n];
        f.energy = row_read_field(row, COL_ENERGY);
        if (f.energy == 0) continue;
        f.repeat = row_read_field(row, COL_REPEAT) != 0 ? 1 : 0;
        f.pitch = row_read_field(row, COL_PITCH);
        if (f.repeat) continue;
        int last = f.pitch != 0 ? 10 : 4;
        for (int i = 1; i <= last; i++) f.k[i] = row_read_field(row, k_column(i));
    }
    return frames;
}

bool chain_set_frames(const std::vector<LpcFrame>& frames, std::string& error) {
    if (!chain_is_open()) {
        error = "no chain is open";
        return false;
    }
    int64_t bits = 0;
    for (const LpcFrame& f : frames) bits += frame_bit_length(f);
    if (frames.size() > static_cast<size_t>(CHAIN_CAPACITY) || bits > CHAIN_FRAME_BITS_MAX) {
        char text[200];
        std::snprintf(text, sizeof text, "the result has %zu frames (%lld bytes); a chain holds at most 65536 bytes",
                      frames.size(), static_cast<long long>((bits + CHAIN_ENDING_BITS - 1) / 8));
        error = text;
        return false;
    }
    for (size_t i = 0; i < frames.size(); i++) {
        lpc_frame = frames[i];
        frame_format_row(static_cast<int>(i));
    }
    frame_table.frame_count = static_cast<int32_t>(frames.size());
    chain_encode_all();
    // Parsed again, so that the rows read as a loaded chain's do and the stop row follows.
    chain_parse_all();
    return true;
}
