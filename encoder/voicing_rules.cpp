// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/voicing_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double HYSTERESIS = 0.05;        // periodicity above/below the threshold to start/end voicing
constexpr double CLOSE_VOICING = 0.1;      // periodicity this near the threshold: both are tried
// A weakly periodic frame (periodicity down to this much below the threshold) is voiced
// when STEADY_NEIGHBOURS of the four frames around it are as periodic and their own lags
// within STEADY_PERIOD of its own (or of its octaves): a breathy voice keeps a steady
// pitch, the best lags of noise through a formant wander. (Three of four rather than both
// next frames: one stray lag no longer unvoices the three frames around it.)
constexpr double STEADY_MARGIN = 0.1;
constexpr double STEADY_PERIOD = 0.15;
constexpr int STEADY_NEIGHBOURS = 3;
constexpr size_t ONSET_STRETCH = 5;  // voiced frames in a row whose onset comes a frame earlier

// True when STEADY_NEIGHBOURS of frames f - 2 .. f + 2 have a lag within STEADY_PERIOD of
// frame f's (or of twice or half of it), each with a periodicity of at least `least`. The
// frames' own lags are compared, not the smoothed track's, which is steady by its making.
bool steady_pitch(const std::vector<PitchEstimate>& pitch, int f, double least) {
    const double period = pitch[static_cast<size_t>(f)].lag;
    if (period <= 0) return false;
    int steady = 0;
    for (int g : {f - 2, f - 1, f + 1, f + 2}) {
        if (g < 0 || g >= static_cast<int>(pitch.size())) continue;
        const PitchEstimate& q = pitch[static_cast<size_t>(g)];
        if (q.lag <= 0 || q.periodicity < least) continue;
        bool near = false;
        for (double ratio : {1.0, 2.0, 0.5}) near = near || std::fabs(q.lag / (period * ratio) - 1.0) < STEADY_PERIOD;
        steady += near;
    }
    return steady >= STEADY_NEIGHBOURS;
}

}  // namespace

bool frame_voiced(const std::vector<PitchEstimate>& pitch, int f, double unvoiced_threshold, bool was_voiced) {
    // Voicing with hysteresis: a voiced stretch starts a little above the threshold and
    // ends a little below it, so that a periodicity near it does not flap.
    const PitchEstimate& p = pitch[static_cast<size_t>(f)];
    const double threshold = unvoiced_threshold + (was_voiced ? -HYSTERESIS : HYSTERESIS);
    const double least = unvoiced_threshold - STEADY_MARGIN;
    return (p.voicing >= threshold && p.period > 0) || (p.periodicity >= least && steady_pitch(pitch, f, least));
}

bool voicing_close(const PitchEstimate& p, double threshold) {
    return std::fabs(p.voicing - threshold) < CLOSE_VOICING;
}

namespace {

enum class Voicing { silent, unvoiced, voiced };

Voicing voicing_of(const LpcFrame& fr) {
    if (fr.energy < 1 || fr.energy > 14) return Voicing::silent;
    return fr.pitch != 0 ? Voicing::voiced : Voicing::unvoiced;
}

// The first frame of a voiced run of at most VOICED_ISLAND frames, with an unvoiced frame on
// each side, that starts within [from, to]; v.size() when there is none.
size_t island_from(const std::vector<Voicing>& v, size_t from, size_t to) {
    for (size_t s = std::max<size_t>(from, 1); s <= to && s < v.size(); s++) {
        if (v[s - 1] != Voicing::unvoiced || v[s] != Voicing::voiced) continue;
        size_t end = s;
        while (end < v.size() && v[end] == Voicing::voiced) end++;
        if (end < v.size() && v[end] == Voicing::unvoiced && end - s <= VOICED_ISLAND) return s;
    }
    return v.size();
}

}  // namespace

// A voice's periodicity lasts longer than 50 ms; noise through a formant (a whisper, a
// breath, a fricative's low band) correlates now and then for a frame or two. On the chip
// both voicing changes around such an island are inhibited, so one voiced frame is heard
// as 200 samples of buzz in the noise, 175 samples late. Measured on whispers made of human
// readings, made for the chip: 95.4 % of speaking frames unvoiced before, 99.1 % after
// (espeak-ng's whisper variant 90.8 % -> 99.2 %); on the human readings and commands STOI
// unchanged (tms5220 0.817 -> 0.818, tms5200 0.812 -> 0.812), 3 bytes per second fewer on
// tms5220. Not on the player: its synthetic set lost 0.008 STOI with it.
void unvoice_islands(std::vector<LpcFrame>& frames, std::vector<FrameAnalysis>& analysis) {
    const size_t n = frames.size();
    std::vector<Voicing> v(n);
    for (size_t f = 0; f < n; f++) v[f] = voicing_of(frames[f]);
    for (size_t f = island_from(v, 1, n); f < n; f = island_from(v, f, n)) {
        for (; f < n && v[f] == Voicing::voiced; f++) {
            frames[f].pitch = 0;
            frames[f].repeat = 0;
            for (int i = 1; i <= 10; i++) frames[f].k[i] = i <= 4 ? analysis[f].k[i] : 0;
            v[f] = Voicing::unvoiced;
        }
    }
    // The closed loop tries the other voicing where the decision was close: not where that
    // would make an island (a frame voiced between unvoiced ones, or a voiced run cut short).
    for (size_t f = 0; f < n; f++) {
        if (!analysis[f].voicing_close || v[f] == Voicing::silent) continue;
        const Voicing was = v[f];
        v[f] = was == Voicing::voiced ? Voicing::unvoiced : Voicing::voiced;
        if (island_from(v, f >= VOICED_ISLAND ? f - VOICED_ISLAND : 0, f + 1) < n) analysis[f].voicing_close = false;
        v[f] = was;
    }
}

// The chip starts a frame that follows silence with energy 0 throughout (interpolation is
// inhibited), and holds a voiced frame's targets for a whole frame when silence follows.
// So the silence frame before an onset takes the onset's parameters (its own sound stays
// silent, and the onset then starts at full level), and the silence frame after a voiced
// frame becomes a quiet repeat of it (the voice fades instead of holding for 25 ms).
//
// A voiced stretch of at least ONSET_STRETCH frames starts one frame earlier: the speaking
// unvoiced frame before it takes its first frame's voicing, pitch and k (keeping its own
// energy): the voice starting a frame before the frame the voicing decision (with its
// hysteresis) voices follows the band envelopes of an onset better. Only before a longer
// stretch, so that a stray voiced frame in a whisper does not grow. Measured on human readings and commands (pocketsphinx-testdata,
// each chain heard on its target): STOI on the chip 0.742 -> 0.760 (held-out recordings
// 0.766 -> 0.787), tms5200 0.744 -> 0.756, the player 0.736 -> 0.744; the synthetic set
// on the player 0.772 -> 0.781, elsewhere unchanged; whispers as unvoiced as before.
// Moving the end of a voiced stretch earlier as well cost 0.008 STOI on the chip.
void shape_transitions(std::vector<LpcFrame>& frames, std::vector<FrameAnalysis>& analysis) {
    for (size_t f = 1; f < frames.size(); f++) {
        if (frames[f - 1].energy == 0 && frames[f].energy > 0 && frames[f].repeat == 0) frames[f - 1] = frames[f];
    }
    for (size_t f = 1; f < frames.size(); f++) {
        const LpcFrame& before = frames[f - 1];
        if (before.energy > 0 && before.pitch > 0 && frames[f].energy == 0) {
            LpcFrame fade{};
            fade.energy = 1;
            fade.repeat = 1;
            fade.pitch = before.pitch;
            frames[f] = fade;
            f++;  // the frame after the fade may stay silent
        }
    }
    auto speaking = [](const LpcFrame& fr) { return fr.energy >= 1 && fr.energy <= 14; };
    for (size_t f = 1; f < frames.size(); f++) {
        LpcFrame& before = frames[f - 1];
        const LpcFrame& at = frames[f];
        if (!speaking(before) || !speaking(at) || before.pitch != 0 || at.pitch == 0) continue;
        size_t stretch = 0;
        while (f + stretch < frames.size() && speaking(frames[f + stretch]) && frames[f + stretch].pitch != 0) stretch++;
        if (stretch < ONSET_STRETCH) continue;
        const int energy = before.energy;
        before = at;
        before.energy = energy;
        if (before.repeat == 1) {
            // A repeat of the frame before the onset (not made by the open loop, which
            // repeats only within one voicing): the onset's own k.
            before.repeat = 0;
            for (int i = 1; i <= 10; i++) before.k[i] = analysis[f].k[i];
        }
        analysis[f - 1] = analysis[f];
    }
}

