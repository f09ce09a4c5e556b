// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardware/model_trace.h"

#include <algorithm>
#include <cstdlib>

#include "hardware/model_bytes.h"

namespace {

// The chip: the lead-in before the first parse, then each read parsed and its period played.
struct ChipPlayer {
    using Voice = ChipVoice;
    ChipId chip;
    int volume;

    std::vector<FrameRead> reads(const uint8_t* bytes, int64_t length) const { return chip_reads(chip, bytes, length); }

    // The 24 lead-in samples enter the render before any frame is recorded, so frame 0 starts at
    // sample 24. They get no marks, as they belong to no frame.
    Voice start(ModelRender& r) const {
        r.full_scale = CHIP_FULL_SCALE;
        ChipVoice voice;
        chip_voice_start(voice, chip);
        int8_t dac[CHIP_LEAD_IN_SAMPLES];
        const int played = chip_voice_lead_in(voice, ChipOutput{nullptr, dac, nullptr});
        append(r, dac, played);
        return voice;
    }

    void play(Voice& voice, const FrameRead& read, ModelRender& r, FrameMarks& marks) const {
        // On a 52xx the FIFO ran empty during this frame: speech ends after it.
        chip_voice_parse(voice, read.frame, read.fields, voice.fifo_chip && read.data_ended);
        // One full period is the most chip_voice_play returns with its default limit; a frame that
        // ends speech fills only 176 entries, and only the count played is appended.
        int8_t dac[CHIP_FRAME_SAMPLES];
        const int played = chip_voice_play(voice, ChipOutput{nullptr, dac, &marks});
        append(r, dac, played);
    }

    // Samples: 128 + d * volume / 4, kept within 0..255.
    void append(ModelRender& r, const int8_t* dac, int n) const {
        // The quotient truncates toward zero before 128 is added: code -5 at volume 3 gives -15 /
        // 4 = -3, so 125. Volumes above 4 can leave the byte range, hence the clamp: code 127 at
        // volume 8 gives 382, kept as 255.
        for (int i = 0; i < n; i++)
            r.samples.push_back(static_cast<uint8_t>(std::clamp(128 + dac[i] * volume / 4, 0, 255)));
    }
};

// The Arduino player: each frame applied on its first tick and played for 200.
struct TalkiePlayer {
    using Voice = TalkieVoice;
    bool avr;
    int volume;

    // The bytes are already in tms5220 layout here, whatever the chip, because ModelBytes converts
    // them. The loop tests after reading, so the list holds at least one frame and ends with the
    // stop frame. Fields and data_ended are constants, which leaves same_read only the frames to
    // tell apart.
    std::vector<FrameRead> reads(const uint8_t* bytes, int64_t length) const {
        std::vector<FrameRead> out;
        BitReader reader(bytes, std::max<int64_t>(length, 0));
        do {
            out.push_back(FrameRead{reader.read_frame(ChipId::tms5220), 13, false});
        } while (out.back().frame.energy != STOP_ENERGY);
        return out;
    }

    Voice start(ModelRender& r) const {
        r.full_scale = TALKIE_FULL_SCALE;
        TalkieVoice voice;
        talkie_voice_start(voice, avr);
        return voice;
    }

    void play(Voice& voice, const FrameRead& read, ModelRender& r, FrameMarks& marks) const {
        uint8_t s[TALKIE_FRAME_TICKS];
        talkie_voice_frame(voice, read.frame, nullptr, s, &marks);
        const int heard = std::clamp(volume, 0, 4);
        // Volume 4 leaves the samples as they are; lower ones shrink the distance from the
        // midpoint 128. A sample of 28 at volume 3 becomes 128 - 75 = 53. The marks were taken
        // before this and do not depend on the volume.
        if (heard != 4)
            for (uint8_t& v : s) v = static_cast<uint8_t>(128 + (v - 128) * heard / 4);
        r.samples.insert(r.samples.end(), s, s + TALKIE_FRAME_TICKS);
    }
};

// The editor's own synthesizer: the frames as the FIFO hands them over, a voice from a
// reset whose noise is seeded as a playback pass seeds it, exactly the samples playback
// queues. The clip report is the voice's: samples whose lattice output reached CLIP_LEVEL.
struct SynthPlayer {
    using Voice = SynthVoice;
    ChipId chip;
    int volume;
    unsigned seed;

    std::vector<FrameRead> reads(const uint8_t* bytes, int64_t length) const {
        std::vector<FrameRead> out;
        BitReader reader(bytes, length);
        do {
            out.push_back(FrameRead{reader.read_frame(chip), 13, false});
        } while (out.back().frame.energy != STOP_ENERGY);
        return out;
    }

    Voice start(ModelRender& r) const {
        r.full_scale = CLIP_LEVEL;
        SynthVoice voice(chip);
        voice.noise = VoiceNoise::seeded(seed);
        voice.reset();
        return voice;
    }

    void play(Voice& voice, const FrameRead& read, ModelRender& r, FrameMarks& marks) const {
        const int heard = std::clamp(volume, 0, 4);
        voice.set_targets(read.frame);
        int32_t u[FRAME_SAMPLES];
        marks.clipped = voice.frame(u);
        for (int i = 0; i < FRAME_SAMPLES; i++) {
            // The product is formed in 64 bits so that it cannot overflow before the division. At
            // volume 4, a value of 16384 gives 32 + 128 = 160.
            r.samples.push_back(static_cast<uint8_t>(int64_t{u[i]} * heard / 2048 + 128));
            // The peak is taken from the unscaled value, so it stays the same at every volume.
            marks.peak = std::max(marks.peak, std::abs(u[i]));
        }
    }
};

// The field count and data_ended count as part of a read because the chip's parse acts on them:
// equal indices with fewer fields read leave other registers unchanged, and data_ended can end
// speech.
bool same_read(const FrameRead& a, const FrameRead& b) {
    if (a.fields != b.fields || a.data_ended != b.data_ended) return false;
    const LpcFrame &f = a.frame, &g = b.frame;
    if (f.energy != g.energy || f.repeat != g.repeat || f.pitch != g.pitch) return false;
    for (int i = 0; i < 11; i++)
        if (f.k[i] != g.k[i]) return false;
    return true;
}

// Volume is already applied to the stored samples and the seed shapes the noise, so a change in
// either makes the old render useless, just as another model or chip does.
bool same_options(const ModelOptions& a, const ModelOptions& b) {
    return a.model == b.model && a.chip == b.chip && a.volume == b.volume && a.noise_seed == b.noise_seed;
}

// Renders the new reads while reusing the old render at both ends. It resumes from a kept voice at
// or before the first changed frame, plays on, and stops once the voice equals one kept by the old
// render before the matching frame of the unchanged tail; the rest is then copied with its
// positions shifted. This relies on a voice's equality covering everything that shapes its later
// output.
template <class Player>
void update(const Player& player, std::vector<FrameRead> reads, ModelTrace& trace, bool fresh) {
    using Kept = std::vector<KeptVoice<typename Player::Voice>>;
    // The variant must hold this player's voice type before std::get below. Clearing the reads
    // makes the old count 0, so no head or tail matches and every frame is played.
    if (fresh || !std::holds_alternative<Kept>(trace.kept)) {
        trace.render = ModelRender{};
        trace.reads.clear();
        trace.kept = Kept{};
    }
    const int32_t n = static_cast<int32_t>(reads.size());
    const int32_t n_old = static_cast<int32_t>(trace.reads.size());
    // At least 1, since it divides in the loop below.
    const int32_t every = std::max(1, trace.keep_every);

    // The frames that read as before: a head from the first, a tail from the last.
    int32_t head = 0, tail = 0;
    const int32_t common = std::min(n, n_old);
    while (head < common && same_read(reads[static_cast<size_t>(head)], trace.reads[static_cast<size_t>(head)])) head++;
    // The bound keeps a frame from counting in both head and tail. Going from A A S to A A A S,
    // the head takes 2 frames and leaves the tail at most 1, the S.
    while (tail < common - head &&
           same_read(reads[static_cast<size_t>(n - 1 - tail)], trace.reads[static_cast<size_t>(n_old - 1 - tail)]))
        tail++;
    if (head == n && n == n_old) {
        trace.reads = std::move(reads);
        trace.redone_from = n;
        trace.redone_frames = 0;
        return;
    }

    // These references point into the trace, so the new render is built apart and moved in only at
    // the end.
    Kept& old_kept = std::get<Kept>(trace.kept);
    const ModelRender& old = trace.render;
    ModelRender out;
    Kept kept;
    typename Player::Voice voice{player.start(out)};
    int32_t from = 0;
    // The last state kept at or before the first changed frame; the render before it stays.
    auto at = std::upper_bound(old_kept.begin(), old_kept.end(), head,
                               [](int32_t f, const auto& k) { return f < k.frame; });
    // With states kept at frames 0, 8 and 16 and a first change at frame 20, this resumes at 16
    // and plays the unchanged frames 16 to 19 again to rebuild the voice.
    if (at != old_kept.begin()) {
        const auto& resume = *(at - 1);
        from = resume.frame;
        voice = resume.voice;
        out.full_scale = old.full_scale;
        // Copying up to this sample brings the lead-in along, replacing the one player.start has
        // just written.
        const auto first_sample = static_cast<std::ptrdiff_t>(old.frame_start[static_cast<size_t>(from)]);
        out.samples.assign(old.samples.begin(), old.samples.begin() + first_sample);
        out.frame_start.assign(old.frame_start.begin(), old.frame_start.begin() + from);
        out.frames.assign(old.frames.begin(), old.frames.begin() + from);
        kept.assign(old_kept.begin(), at);
    } else {
        // A state before frame 0 is kept from the first render on, so later updates find one to
        // resume from.
        kept.push_back({0, voice});
    }

    // Frame j of the new reads is frame j - shift of the old ones in the tail.
    const int32_t shift = n - n_old;
    // In old numbering the tail starts at n - tail - shift. With one frame inserted, shift is 1
    // and new frame 30 is old frame 29.
    auto old_at = std::lower_bound(old_kept.begin(), old_kept.end(), std::max(0, n - tail - shift),
                                   [](const auto& k, int32_t f) { return k.frame < f; });
    int32_t j = from;
    for (; j < n; j++) {
        // The state is kept before frame j plays, as resuming there requires; the one at `from` is
        // already in the list.
        if (j > from && (j - from) % every == 0) kept.push_back({j, voice});
        // From a state the old render had before the same frame and the same frames on,
        // the rest is the old render's.
        if (j >= n - tail && j > from) {
            while (old_at != old_kept.end() && old_at->frame < j - shift) ++old_at;
            // Only frames where the old render kept a state can be compared, so playing may run on
            // past the change until the next one.
            if (old_at != old_kept.end() && old_at->frame == j - shift && old_at->voice == voice) break;
        }
        out.frame_start.push_back(static_cast<int32_t>(out.samples.size()));
        out.frames.emplace_back();
        player.play(voice, reads[static_cast<size_t>(j)], out, out.frames.back());
    }
    trace.redone_from = from;
    // Counts the frames played, including unchanged ones between the resume point and the change.
    trace.redone_frames = j - from;
    if (j < n) {
        const int32_t o = j - shift;
        // The old list holds an equal state for this frame, copied below, so the one just pushed
        // would be a duplicate.
        if (!kept.empty() && kept.back().frame == j) kept.pop_back();
        // The distance in samples that the copied tail moves: 200 when one full chip frame was
        // inserted, negative when frames were removed.
        const int32_t moved = static_cast<int32_t>(out.samples.size()) - old.frame_start[static_cast<size_t>(o)];
        out.samples.insert(out.samples.end(), old.samples.begin() + old.frame_start[static_cast<size_t>(o)],
                           old.samples.end());
        for (size_t i = static_cast<size_t>(o); i < old.frame_start.size(); i++)
            out.frame_start.push_back(old.frame_start[i] + moved);
        out.frames.insert(out.frames.end(), old.frames.begin() + o, old.frames.end());
        for (auto k = old_at; k != old_kept.end(); ++k) kept.push_back({k->frame + shift, k->voice});
    }
    trace.render = std::move(out);
    trace.reads = std::move(reads);
    trace.kept = std::move(kept);
}

}  // namespace

void model_trace_update(const ModelOptions& options, const uint8_t* data, int64_t size, ModelTrace& trace) {
    // The voice type alone cannot show a change of chip or between the two talkie models, so the
    // options are compared as well.
    const bool fresh = !trace.options || !same_options(*trace.options, options);
    trace.options = options;
    // This object must outlive the reads below, since its pointer may lead into its own converted
    // buffer.
    const ModelBytes in(options, data, size);
    switch (options.model) {
        case PlaybackModel::chip: {
            const ChipPlayer p{options.chip, options.volume};
            update(p, p.reads(in.bytes, in.length), trace, fresh);
            return;
        }
        case PlaybackModel::talkie:
        case PlaybackModel::talkie32: {
            const TalkiePlayer p{options.model == PlaybackModel::talkie, options.volume};
            update(p, p.reads(in.bytes, in.length), trace, fresh);
            return;
        }
        // Leaves the switch for the synthesizer below; the other cases return.
        case PlaybackModel::brantholm: break;
    }
    const SynthPlayer p{options.chip, options.volume, options.noise_seed};
    update(p, p.reads(in.bytes, in.length), trace, fresh);
}
