// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/sound_levels.h"

#include <algorithm>
#include <cstring>

namespace {

// The last block may be shorter than WAVE_BLOCK. A block with no samples, as for an empty sound,
// stores 128 for both values, the centre line.
void wave_block(const uint8_t* samples, int64_t count, int64_t block, uint8_t* minmax) {
    int64_t from = block * WAVE_BLOCK;
    int64_t to = std::min(count, from + WAVE_BLOCK);
    uint8_t lo = 128, hi = 128;
    if (from < to) lo = hi = samples[from];
    for (int64_t i = from + 1; i < to; i++) {
        lo = std::min(lo, samples[i]);
        hi = std::max(hi, samples[i]);
    }
    minmax[0] = lo;
    minmax[1] = hi;
}

// Level L entries [first, last) from level L - 1.
void wave_reduce(WaveLevels& w, size_t level, int64_t first, int64_t last) {
    // The caller has already appended and sized level L, so these references into `levels` are not
    // invalidated by growth.
    const std::vector<uint8_t>& below = w.levels[level - 1];
    std::vector<uint8_t>& here = w.levels[level];
    int64_t below_n = static_cast<int64_t>(below.size() / 2);
    for (int64_t i = first; i < last; i++) {
        // When the level below has an odd number of blocks, the last one is paired with itself:
        // with 5 below, entry 2 reads blocks 4 and 4 instead of 4 and 5.
        int64_t a = 2 * i, b = std::min(2 * i + 1, below_n - 1);
        here[2 * i] = std::min(below[2 * a], below[2 * b]);
        here[2 * i + 1] = std::max(below[2 * a + 1], below[2 * b + 1]);
    }
}

// Keeps the louder cell of each pair of columns, bin by bin, so a short peak still shows at a
// coarse zoom. An odd last column is paired with itself.
void spec_reduce(SpectrogramLevels& s, size_t level, int first, int last) {
    const std::vector<uint8_t>& below = s.levels[level - 1];
    std::vector<uint8_t>& here = s.levels[level];
    int below_n = s.columns[level - 1];
    size_t bins = static_cast<size_t>(s.bins);
    for (int i = first; i < last; i++) {
        const uint8_t* a = below.data() + static_cast<size_t>(2 * i) * bins;
        const uint8_t* b = below.data() + static_cast<size_t>(std::min(2 * i + 1, below_n - 1)) * bins;
        uint8_t* out = here.data() + static_cast<size_t>(i) * bins;
        for (size_t k = 0; k < bins; k++) out[k] = std::max(a[k], b[k]);
    }
}

}  // namespace

void build_wave_levels(const uint8_t* samples, int64_t count, WaveLevels& out) {
    out.count = count;
    out.levels.clear();
    // At least one block, so level 0 is never empty. 60 samples give (60 + 24) / 25 = 3 blocks,
    // and the levels above then hold 2 and 1.
    int64_t blocks = std::max<int64_t>(1, (count + WAVE_BLOCK - 1) / WAVE_BLOCK);
    out.levels.emplace_back(static_cast<size_t>(2 * blocks));
    for (int64_t b = 0; b < blocks; b++) wave_block(samples, count, b, out.levels[0].data() + 2 * b);
    while (blocks > 1) {
        blocks = (blocks + 1) / 2;
        out.levels.emplace_back(static_cast<size_t>(2 * blocks));
        wave_reduce(out, out.levels.size() - 1, 0, blocks);
    }
}

void update_wave_levels(const uint8_t* samples, int64_t count, int64_t first, int64_t last, WaveLevels& out) {
    int64_t blocks = std::max<int64_t>(1, (count + WAVE_BLOCK - 1) / WAVE_BLOCK);
    if (count != out.count || static_cast<int64_t>(out.levels[0].size() / 2) != blocks) {
        build_wave_levels(samples, count, out);
        return;
    }
    // The start rounds down and the end up, so partly changed blocks are included. Samples [60,
    // 130) touch blocks [2, 6), then [1, 3) on level 1 and [0, 2) on level 2, cut to that level's
    // size.
    int64_t lo = std::max<int64_t>(0, first / WAVE_BLOCK);
    int64_t hi = std::min(blocks, (last + WAVE_BLOCK - 1) / WAVE_BLOCK);
    for (int64_t b = lo; b < hi; b++) wave_block(samples, count, b, out.levels[0].data() + 2 * b);
    for (size_t level = 1; level < out.levels.size(); level++) {
        lo /= 2;
        hi = std::min(static_cast<int64_t>(out.levels[level].size() / 2), (hi + 1) / 2);
        // Levels go upward in order, as each reads the one just refreshed below it.
        wave_reduce(out, level, lo, hi);
    }
}

void build_spectrogram_levels(const Spectrogram& s, SpectrogramLevels& out) {
    out.bins = s.bins;
    out.levels.clear();
    out.columns.clear();
    // Level 0 is a copy of the cells, so a later change to the spectrogram does not show here
    // until update_spectrogram_levels copies it over.
    out.levels.push_back(s.cells);
    out.columns.push_back(s.columns);
    int n = s.columns;
    while (n > 1) {
        n = (n + 1) / 2;
        out.levels.emplace_back(static_cast<size_t>(n) * static_cast<size_t>(s.bins));
        out.columns.push_back(n);
        spec_reduce(out, out.levels.size() - 1, 0, n);
    }
}

void update_spectrogram_levels(const Spectrogram& s, int first, int last, SpectrogramLevels& out) {
    // The in-place path relies on every level keeping its size, so another column or bin count
    // means a full rebuild.
    if (out.columns.empty() || out.columns[0] != s.columns || out.bins != s.bins) {
        build_spectrogram_levels(s, out);
        return;
    }
    first = std::max(0, first);
    last = std::min(s.columns, last);
    size_t bins = static_cast<size_t>(s.bins);
    // An empty or reversed range must not reach memcpy, where a negative length would turn into a
    // huge one.
    if (first < last)
        std::memcpy(out.levels[0].data() + static_cast<size_t>(first) * bins, s.column(first),
                    static_cast<size_t>(last - first) * bins);
    for (size_t level = 1; level < out.levels.size(); level++) {
        first /= 2;
        last = std::min(out.columns[level], (last + 1) / 2);
        spec_reduce(out, level, first, last);
    }
}
