// Closed-loop refinement: each frame's indices are changed one step at a time, its sound
// (and that of the next frame, which starts from its targets) is synthesized by the
// encoder's own voice of the synthesizer from the state the frames before it left, and a change
// is kept when it brings the sound's spectral envelopes, and its band envelopes over the
// last few hundred milliseconds, closer to the input's.
#pragma once

#include <functional>
#include <vector>

#include "chain/chain_format.h"
#include "synth/synth_voice.h"

// The voice the encoder hears its frames through, on `chip`: unvoiced frames take their
// pulses from a congruential generator seeded 0x5220, so that encoding is repeatable and
// touches no shared state (any thread).
SynthVoice encoder_voice(ChipId chip);

// What the open-loop analysis knows of a frame besides its indices.
struct FrameAnalysis {
    int k[11] = {};      // all ten coefficients' indices, whether voiced or not
    int pitch = 0;       // pitch index of the period found, 0 when none
    double periodicity = 0;
    bool voicing_close = false;  // the voicing decision was a near thing
    bool pitch_free = true;      // the pitch may be searched (no offset or override)
};

class ClosedLoop {
public:
    explicit ClosedLoop(const std::vector<float>& samples);

    // Error of `frame` as frame f, from `before`, followed by `next` (null: none): the sum
    // over blocks f and f + 1 of the RMS distance (dB) between the envelopes of the
    // synthesized and the input samples, each bin weighted by the input's level there,
    // plus how far the one-third-octave band envelopes of the sound over the last blocks
    // (those committed, then f and f + 1) are from following the input's (1 - correlation,
    // weighted).
    double error(const SynthVoice& before, const LpcFrame& frame, const LpcFrame* next, int f) const;

    // The frame f that the search settles on, never worse on error() than `start`.
    // `effect_k` are the indices in effect before it (for a repeated start).
    LpcFrame refine(const SynthVoice& before, const LpcFrame& start, const LpcFrame* next, int f,
                    const FrameAnalysis& analysis, const int* effect_k) const;

    int blocks() const { return static_cast<int>(input_db_.size()); }

    // Records the sound that frame `block` was committed with: its band envelopes count in
    // the error of the frames after it.
    void commit(int block, const float* synthesized);

private:
    void envelope(const float* x, double* db) const;
    double error(const SynthVoice& before, const LpcFrame& frame, const LpcFrame* next, int f, bool envelopes) const;
    // error() without the band-envelope term.
    double spectral_error(const SynthVoice& before, const LpcFrame& frame, const LpcFrame* next, int f) const;
    double block_distance(const float* heard, int block) const;
    // Mean over the bands of 1 - the correlation of the band envelopes (0..2).
    double envelope_mismatch(const float* heard, const float* heard_next, int f) const;

    std::vector<std::vector<double>> input_db_;
    std::vector<std::vector<double>> weight_;       // per input block and bin
    std::vector<std::vector<double>> input_bands_;  // per input block: band amplitudes
    std::vector<std::vector<double>> heard_bands_;  // per committed block: band amplitudes
};

// Refines every speaking frame in order, keeping repeated frames where they cost nothing,
// and lowers the energy of any frame whose samples reach the clip limit. `progress` (may
// be empty) receives 0..1 now and then.
void refine_closed_loop(std::vector<LpcFrame>& frames, const std::vector<float>& samples,
                        const std::vector<FrameAnalysis>& analysis, bool allow_repeat,
                        ChipId chip, const std::function<void(double)>& progress = {});

// True when synthesizing the frames in order (on `chip`) reaches the clip limit anywhere.
bool frames_clip(const std::vector<LpcFrame>& frames, ChipId chip);
