// SPDX-License-Identifier: GPL-3.0-or-later
// Closed-loop refinement: each frame's indices are changed one step at a time, its sound
// (and that of the next frame, which starts from its targets) is played by the encoder's
// copy of the target's voice (encoder/target_voice.h) from the state the frames before it
// left, and a change is kept when it brings the sound's spectral envelopes, and its band
// envelopes over the last few hundred milliseconds, closer to the input's. The candidates
// of one step are judged at once on a worker pool; the choice among them follows a fixed
// order, so the result does not depend on the number of threads.
#pragma once

#include <functional>
#include <vector>

#include "chain/chain_format.h"
#include "encoder/target_voice.h"
#include "encoder/worker_pool.h"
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
    static constexpr int BINS = 32;   // envelope bins, 0..4 kHz
    static constexpr int BANDS = 15;  // one-third-octave bands from 150 Hz
    static constexpr int WINDOW = 15;  // blocks the envelope term correlates (375 ms)
    // `samples` times `scale` (each product rounded to float) are on the target's input
    // scale; they are read, not copied, and must outlive the loop. `pool` (may be null: one
    // thread) judges the candidates of a step at once.
    explicit ClosedLoop(const std::vector<float>& samples, WorkerPool* pool = nullptr, double scale = 1.0);

    // Error of `frame` as frame f, from `before`, followed by `next` (null: none): the sum
    // over blocks f and f + 1 of the RMS distance (dB) between the envelopes of the
    // synthesized and the input samples, each bin weighted by the input's level there,
    // plus how far the one-third-octave band envelopes of the sound over the last blocks
    // (those committed, then f and f + 1) are from following the input's (1 - correlation,
    // weighted).
    double error(const TargetVoice& before, const LpcFrame& frame, const LpcFrame* next, int f) const;

    // The frame f that the search settles on, never worse on error() than `start`.
    // `effect_k` are the indices in effect before it (for a repeated start).
    LpcFrame refine(const TargetVoice& before, const LpcFrame& start, const LpcFrame* next, int f,
                    const FrameAnalysis& analysis, const int* effect_k) const;

    // error() of each candidate, in order, judged on the pool.
    std::vector<double> errors(const TargetVoice& before, const std::vector<LpcFrame>& candidates,
                               const LpcFrame* next, int f) const;

    int blocks() const { return blocks_; }

    // The band amplitudes of the last WINDOW - 1 blocks a sequence of frames made, oldest
    // first: the sound's side of the envelope term for the block after them.
    struct PathBands {
        double bands[WINDOW - 1][BANDS] = {};
        int count = 0;
        void push(const double* block);
    };
    // Error of block f heard as `heard` after the blocks `path` holds (those just before f):
    // its spectral distance plus the envelope term over the window that ends at f, weighted
    // as error() weighs it for a frame with `pitch` on `target`. `bands` receives block f's
    // band amplitudes.
    double path_error(const float* heard, int f, int pitch, EncoderTarget target, const PathBands& path,
                      double* bands) const;
    // Makes the input tables of block `block` ready, as commit() does for the blocks after
    // the one it records (not while the pool judges).
    void prepare_input(int block) { prepare(block); }

    // Records the sound that frame `block` was committed with (as heard, target_frame):
    // its band envelopes count in the error of the frames after it, up to the envelope
    // window's length. The input's tables of the two blocks after it are made ready.
    void commit(int block, const float* heard);

private:
    void envelope(const float* x, double* db) const;
    double error(const TargetVoice& before, const LpcFrame& frame, const LpcFrame* next, int f, bool envelopes) const;
    // error() without the band-envelope term.
    double spectral_error(const TargetVoice& before, const LpcFrame& frame, const LpcFrame* next, int f) const;
    double block_distance(const float* heard, int block) const;
    // Mean over the bands of 1 - the correlation of the band envelopes (0..2).
    double envelope_mismatch(const float* heard, const float* heard_next, int f) const;

    // What the error needs of one input block: its envelope (dB per bin), the weight of
    // each bin, its band amplitudes.
    struct InputBlock {
        int block = -1;  // the block these are of, -1: none yet
        double db[BINS], weight[BINS], bands[BANDS];
    };
    struct HeardBlock {
        int block = -1;
        double bands[BANDS];
    };
    // Slot b % RING holds block b's tables while the frames near it are refined: the error
    // reads the input's blocks f - 13 .. f + 1 and the sound's f - 13 .. f - 1. A block not
    // in its slot is computed again (the input's) or counts as silence (the sound's, as
    // before it is committed). The tables are filled only by the constructor and commit(),
    // never while the pool judges.
    static constexpr int RING = 32;
    void make_input(int block, InputBlock& into) const;
    void prepare(int block);
    // Block `block`'s input tables: its slot's, or `spare` filled.
    const InputBlock& input(int block, InputBlock& spare) const;

    WorkerPool* pool_ = nullptr;
    const std::vector<float>* samples_;
    double scale_ = 1.0;
    int blocks_ = 0;
    std::vector<InputBlock> input_;  // RING slots
    std::vector<HeardBlock> heard_;  // RING slots
};

struct RefineOptions {
    explicit RefineOptions(ChipId frames_chip) : chip(frames_chip) {}

    EncoderTarget target = EncoderTarget::chip;
    ChipId chip;
    bool allow_repeat = true;
    double allow_clip = 0.001;  // fraction of the samples that may clip on the target
    int threads = 0;            // 0: the machine's cores (WorkerPool)
    // The samples times this (each product rounded to float) are on the target's input
    // scale: the loop scales them as it reads them, with no copy.
    double input_scale = 1.0;
};

// Refines every speaking frame in order, keeping repeated frames where they cost nothing.
// After a frame is refined its energy comes down until it wraps nowhere on the target (it
// and the frame after it), and until its clipped samples fit in the budget: allow_clip of
// the samples so far, less those already spent. Then the energies of all the frames are
// chosen again jointly (choose_energies, encoder/energy_path.h). `progress` (may be empty) receives 0..1
// now and then.
void refine_closed_loop(std::vector<LpcFrame>& frames, const std::vector<float>& samples,
                        const std::vector<FrameAnalysis>& analysis, const RefineOptions& options,
                        const std::function<void(double)>& progress = {});

// True when a frame's marks show a wrap on its target (the player's overflowed products too).
inline bool marks_wrap(const FrameMarks& m) { return m.wrapped > 0 || m.overflowed > 0; }

// Lowers the energy of every frame that wraps (and with `clips`, that clips) when the
// frames are played in order on the target, until none does (a frame that still does at
// energy 1 becomes silence). Returns the frames changed.
int remove_wraps(std::vector<LpcFrame>& frames, EncoderTarget target, ChipId chip, bool clips = false);

// True when synthesizing the frames in order (on `chip`) reaches the clip limit anywhere.
bool frames_clip(const std::vector<LpcFrame>& frames, ChipId chip);
