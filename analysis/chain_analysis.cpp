// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/chain_analysis.h"

#include <algorithm>

// The spectrogram must be computed before build_spectrogram_levels, which copies its cells as
// level 0.
void analyse_derived(ChainAnalysis& a) {
    const std::vector<uint8_t>& s = a.sound.samples;
    auto count = static_cast<int64_t>(s.size());
    compute_spectrogram_u8(s.data(), count, a.sound.rate, CHAIN_SPECTRUM_HOP, a.spectrogram);
    build_wave_levels(s.data(), count, a.wave);
    build_spectrogram_levels(a.spectrogram, a.spectrum);
}

int64_t update_derived(ChainAnalysis& a, const std::vector<uint8_t>& old_samples) {
    const std::vector<uint8_t>& s = a.sound.samples;
    auto count = static_cast<int64_t>(s.size());
    auto old_count = static_cast<int64_t>(old_samples.size());
    // A new rate changes the window and the bin count, so no old column can be kept. Empty levels
    // mean nothing was built yet. Either way everything counts as changed, hence 0.
    if (a.spectrogram.rate != a.sound.rate || a.spectrum.levels.empty()) {
        analyse_derived(a);
        return 0;
    }
    // The changed span: from the first differing sample to the last, both counted from
    // their own end when the length changed.
    int64_t common = std::min(count, old_count);
    int64_t first = 0;
    while (first < common && s[first] == old_samples[first]) first++;
    if (first == count && count == old_count) return count;
    // Bounded by common - first, so the equal tail never overlaps the equal head when samples
    // repeat around the edit.
    int64_t tail = 0;
    while (tail < common - first && s[count - 1 - tail] == old_samples[old_count - 1 - tail]) tail++;
    int64_t last = count - tail;
    if (count != old_count) last = count;  // later columns moved in time

    Spectrogram& sp = a.spectrogram;
    int old_columns = sp.columns;
    update_spectrogram_u8(s.data(), count, first, last, sp);
    // Another column count changes the size of the levels, so they are rebuilt whole.
    if (sp.columns != old_columns) {
        build_spectrogram_levels(sp, a.spectrum);
    } else {
        int half = sp.window / 2;
        // The same column span update_spectrogram_u8 has just recomputed; a narrower one here
        // would leave stale columns in the reductions.
        int c0 = static_cast<int>(std::max<int64_t>(0, (first - sp.window + half - sp.hop / 2) / sp.hop));
        int c1 = static_cast<int>(std::min<int64_t>(sp.columns, (last + half - sp.hop / 2) / sp.hop + 1));
        update_spectrogram_levels(sp, c0, c1, a.spectrum);
    }
    update_wave_levels(s.data(), count, first, last, a.wave);
    return first;
}
