// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform/chain_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "formats/frame_stream.h"
#include "synth/chip_tables.h"
#include "transform/frame_params.h"

namespace {

// Gives a at f = 0 and b at f = 1; f is not clamped, so callers keep it in that range.
double lerp(double a, double b, double f) { return a + (b - a) * f; }

// The parameters at fraction f (0..1) of the way from frame a to frame b.
FrameParams blend(const FrameParams& a, const FrameParams& b, double f, ChipId chip) {
    const ChipTables& tables = chip_tables(chip);
    // At a whole frame position the frame is returned as it is, with no trip through the tables
    // that could change an index.
    if (f < 1e-9) return a;
    // Exactly halfway counts as nearer to b.
    const FrameParams& nearer = f < 0.5 ? a : b;
    // Voiced, unvoiced and silent frames are not mixed with each other: the nearer one is taken
    // whole.
    if (frame_kind(a) != frame_kind(b) || frame_kind(a) == FrameKind::Silence) return nearer;
    FrameParams p = nearer;
    // Equal indices stay as they are (some chips' tables hold an amplitude twice).
    if (a.energy != b.energy) p.energy = nearest_energy_index(lerp(tables.energy[a.energy], tables.energy[b.energy], f), chip);
    // Pitch is mixed as table values and then mapped to the nearest index, because neighbouring
    // indices need not be equally far apart.
    if (frame_kind(a) == FrameKind::Voiced && a.pitch != b.pitch)
        p.pitch = nearest_pitch_index(lerp(tables.pitch[a.pitch], tables.pitch[b.pitch], f), chip);
    // The coefficients count from 1 and are mixed directly, rounded to whole numbers.
    for (int i = 1; i <= 10; i++) p.k[i] = static_cast<int32_t>(std::lround(lerp(a.k[i], b.k[i], f)));
    return p;
}

}  // namespace

bool range_valid(const std::vector<LpcFrame>& frames, FrameRange range) {
    // Both ends are included. An empty chain has no valid range, since last would have to be at
    // least 0 and below 0.
    return range.first >= 0 && range.first <= range.last && range.last < static_cast<int>(frames.size());
}

std::vector<LpcFrame> transform_speed(const std::vector<LpcFrame>& frames, double factor, FrameRange* range,
                                      ChipId chip) {
    // The condition is written as a negation so that a NaN factor, which fails every comparison,
    // is refused too. On refusal the frames come back unchanged and the range is not touched.
    if (!range_valid(frames, *range) || !(factor >= SPEED_MIN && factor <= SPEED_MAX)) return frames;
    std::vector<FrameParams> params = frames_resolve(frames, chip);
    const int first = range->first, n = range->size();
    // 10 frames at factor 1.5 give 6.67, rounded to 7. At least one frame remains however short
    // the range is.
    const int n_out = std::max(1, static_cast<int>(std::lround(n / factor)));

    std::vector<FrameParams> out(params.begin(), params.begin() + first);
    out.reserve(params.size() - static_cast<size_t>(n) + static_cast<size_t>(n_out));
    for (int j = 0; j < n_out; j++) {
        // t is the position in the old range. When slowing down, the last steps can pass its end:
        // 10 frames at 0.5 give 20, and j = 19 would land on 9.5, so it is held at 9.
        double t = std::min(j * factor, static_cast<double>(n - 1));
        int i = static_cast<int>(std::floor(t));
        int next = std::min(i + 1, n - 1);
        out.push_back(blend(params[first + i], params[first + next], t - i, chip));
    }
    out.insert(out.end(), params.begin() + first + n, params.end());
    // The caller's range now covers the new frames: first 4 with 7 frames ends at 10.
    range->last = first + n_out - 1;
    return frames_emit(out, chip);
}

std::vector<LpcFrame> transform_pitch(const std::vector<LpcFrame>& frames, double semitones, FrameRange range,
                                      ChipId chip) {
    std::vector<LpcFrame> out = frames;
    if (!range_valid(frames, range) || !std::isfinite(semitones)) return out;
    // The table value is divided by this ratio, so 12 semitones up halves it and 12 down doubles
    // it.
    const double ratio = std::exp2(semitones / 12.0);
    for (int i = range.first; i <= range.last; i++) {
        LpcFrame& f = out[i];
        if (f.energy >= 1 && f.energy <= 14 && f.pitch != 0)
            f.pitch = nearest_pitch_index(chip_tables(chip).pitch[f.pitch] / ratio, chip);
    }
    return out;
}

std::vector<LpcFrame> transform_monotone(const std::vector<LpcFrame>& frames, int pitch, FrameRange range,
                                         ChipId chip) {
    std::vector<LpcFrame> out = frames;
    // Pitch 0 is refused because it marks a frame as unvoiced.
    if (!range_valid(frames, range) || pitch < 1 || pitch > chip_layout(chip).pitch_max) return out;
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
        // Staying within 1..14 keeps a speaking frame from turning into silence (0) or the stop
        // code (15). Frames that hit a limit lose their distance to the others: 13 raised by 3
        // gives 14, and lowering by 3 again gives 11.
        if (f.energy >= 1 && f.energy <= 14) f.energy = std::clamp(f.energy + steps, 1, 14);
    }
    return out;
}

std::vector<LpcFrame> chain_frames() {
    // frame_count leaves out the stop row, so the result holds no stop code from it.
    std::vector<LpcFrame> frames(static_cast<size_t>(frame_table.frame_count));
    for (size_t n = 0; n < frames.size(); n++) frame_read_row(frame_table.rows[n].text, frames[n]);
    return frames;
}

bool chain_set_frames(const std::vector<LpcFrame>& frames, std::string& error, ChipId chip) {
    // All checks come before the first write, so a refused call leaves the open chain as it was.
    if (!chain_is_open()) {
        error = "no chain is open";
        return false;
    }
    int64_t bits = 0;
    // Frames differ in length and the length depends on the chip, so the size is summed frame by
    // frame.
    for (const LpcFrame& f : frames) bits += frame_bit_length(f, chip);
    if (frames.size() > static_cast<size_t>(CHAIN_CAPACITY) || bits > CHAIN_FRAME_BITS_MAX) {
        char text[200];
        std::snprintf(text, sizeof text, "the result has %zu frames (%lld bytes); a chain holds at most 65536 bytes",
                      frames.size(), static_cast<long long>((bits + CHAIN_ENDING_BITS - 1) / 8));
        error = text;
        return false;
    }
    // The bytes through the one frame writer, then parsed, so that the rows read as a
    // loaded chain's do and the stop row follows.
    const std::vector<uint8_t> bytes = chain_frames_write(frames, nullptr, chip);
    // The copy has no bound of its own and relies on the limits checked above. Bytes and length
    // must both be in place before the parse, which rebuilds the rows from them.
    std::copy(bytes.begin(), bytes.end(), chain_buffer.bytes);
    chain_buffer.chain_length = static_cast<int32_t>(bytes.size());
    chain_parse_all(chip);
    return true;
}
