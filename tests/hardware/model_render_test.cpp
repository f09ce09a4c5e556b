// SPDX-License-Identifier: GPL-3.0-or-later
// The brantholm model through model_render: playback's own samples, and the synthesizer's
// clip report read back from them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chain/bit_io.h"
#include "chain/chain_format.h"
#include "hardware/playback_model.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"
#include "tests/support/lpc_frames.h"

namespace {

// Reads the whole file in binary, so the chain bytes reach the models unchanged. A file that can't
// be opened gives an empty string rather than an error.
std::string demo(const char* name) {
    std::ifstream in(std::string(BRANTHOLM_LPC) + "/" + name + ".lpc", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Silence; a loud voiced frame that overloads the lattice; a repeat; two quiet frames.
const std::string LOUD = "\x70\x14\x7d\x95\x5b\x92\xdc\x56\x90\xa2\xaf\x72\x4b\x92\xc3\xca\xff";

// Playback's samples: every pass starts the noise at PLAYBACK_NOISE_SEED.
std::vector<uint8_t> played(const std::string& chain, int volume, ChipId chip) {
    // Playback takes its chain, path and volume from globals, so this sets them before
    // render_chain. The chain must fit chain_buffer.bytes, and the values stay set after the
    // return.
    std::memcpy(chain_buffer.bytes, chain.data(), chain.size());
    chain_buffer.chain_length = static_cast<int32_t>(chain.size());
    std::strcpy(chain_path, "model.lpc");
    volume_level = volume;
    std::vector<uint8_t> samples;
    render_chain(samples, chip);
    return samples;
}

// The default seed is the one playback starts from, which lets the samples be compared byte for
// byte with those of played().
ModelRender modelled(const std::string& chain, int volume, ChipId chip, unsigned seed = PLAYBACK_NOISE_SEED) {
    return model_render({PlaybackModel::brantholm, chip, volume, seed}, reinterpret_cast<const uint8_t*>(chain.data()),
                        static_cast<int64_t>(chain.size()));
}

}  // namespace

// Byte equality between model_render and render_chain for the same chain, chip and volume. The
// chain with trailing bytes passes an explicit length of 3, since its last byte is zero and would
// otherwise end the string early.
TEST(BrantholmModel, GivesTheSamplesRenderWritesOnEveryChipAndVolume) {
    const std::string hello = demo("hello"), numbers = demo("numbers");
    // An unreadable demo would come back empty and match trivially, so the test stops here first.
    ASSERT_FALSE(hello.empty());
    // Whole chains, one cut short of its stop code (1-bits complete it), nothing at all,
    // trailing bytes after the stop code.
    const std::vector<std::string> chains = {hello, numbers, numbers.substr(0, numbers.size() / 2), "", LOUD,
                                             LOUD + std::string("\x12\x34\x00", 3)};
    // Six chains, three chips and five volumes make 90 comparisons. ASSERT ends the test at the
    // first mismatch, so one fault doesn't print a whole series of sample dumps.
    for (size_t c = 0; c < chains.size(); c++)
        for (ChipId chip : {ChipId::tms5220, ChipId::tms5200, ChipId::tms5100})
            for (int volume = 0; volume <= 4; volume++) {
                std::vector<uint8_t> expected = played(chains[c], volume, chip);
                ModelRender r = modelled(chains[c], volume, chip);
                ASSERT_EQ(r.samples, expected) << "chain " << c << " " << chip_name(chip) << " volume " << volume;
                // This model has no lead-in: frame 0 starts at sample 0 and frame j at j *
                // FRAME_SAMPLES, with no samples left over. The chip model differs, as its tms5220
                // check vector starts its first frame at sample 24.
                ASSERT_EQ(r.frames.size() * FRAME_SAMPLES, r.samples.size());
                ASSERT_EQ(r.frame_start.size(), r.frames.size());
                for (size_t j = 0; j < r.frame_start.size(); j++)
                    ASSERT_EQ(r.frame_start[j], static_cast<int32_t>(j * FRAME_SAMPLES));
                // Full scale is the synthesizer's limit before volume is applied, so it is the
                // same for all five volumes.
                EXPECT_EQ(r.full_scale, CLIP_LEVEL);
            }
}

// Clipping has to be measured ahead of the volume step, and a model render has to leave the
// globals that playback uses as it found them.
TEST(BrantholmModel, ClipReportIsTheSameAtEveryVolumeAndKeepsThePlaybackState) {
    // Playback's state before: a volume, targets and filter memory of its own.
    volume_level = 3;
    // Arbitrary values that a render would overwrite if it ran on the shared state without putting
    // it back. They are checked again at the end of the test.
    synth_params.new_energy = 52;
    lattice_state.x[3] = 12345;
    lattice_state.pitch_counter = 7;

    // Every render in this test uses seed 5, so that volume is the only thing that differs between
    // them.
    ModelRender at4 = modelled(LOUD, 4, ChipId::tms5220, 5);
    int64_t clipped = 0;
    for (const FrameMarks& m : at4.frames) {
        clipped += m.clipped;
        // The synthesizer holds its output at the limit instead of wrapping, so no frame reports a
        // wrap and no peak goes past CLIP_LEVEL.
        EXPECT_EQ(m.wrapped, 0);
        EXPECT_LE(m.peak, CLIP_LEVEL);
        // A sample that sits at the limit counts as clipped, so the two marks must agree both
        // ways: a peak one below CLIP_LEVEL requires a clipped count of 0.
        EXPECT_EQ(m.peak == CLIP_LEVEL, m.clipped > 0);
    }
    EXPECT_GT(clipped, 100);  // the loud frames hold the lattice at its limit for many samples
    // Frame 0 is the silent one, so the loud frame after it must not have its clips booked one
    // frame early.
    EXPECT_EQ(at4.frames[0].clipped, 0);
    // The counts at volume 4 are the reference. Volume 0 is the hardest case, because its samples
    // no longer show where the lattice clipped.
    for (int volume = 0; volume <= 3; volume++) {
        ModelRender r = modelled(LOUD, volume, ChipId::tms5220, 5);
        ASSERT_EQ(r.frames.size(), at4.frames.size());
        for (size_t j = 0; j < r.frames.size(); j++)
            EXPECT_EQ(r.frames[j].clipped, at4.frames[j].clipped) << "volume " << volume << " frame " << j;
    }
    // 128 is the midpoint of the unsigned 8-bit samples, so volume 0 gives a flat line of the same
    // length.
    EXPECT_EQ(modelled(LOUD, 0, ChipId::tms5220, 5).samples, std::vector<uint8_t>(at4.samples.size(), 128));

    // These are the values set before the first render; six renders have run since then.
    EXPECT_EQ(volume_level.load(), 3);
    EXPECT_EQ(synth_params.new_energy, 52);
    EXPECT_EQ(lattice_state.x[3], 12345);
    EXPECT_EQ(lattice_state.pitch_counter, 7);
}

// model_frames and model_render must split a chain in the same way, or a frame index from one
// would point at the wrong marks in the other.
TEST(ModelFrames, OneFrameForEachFrameEveryModelPlays) {
    const std::string numbers = demo("numbers");
    const std::vector<std::string> chains = {numbers, numbers.substr(0, 101), "", LOUD};
    for (const std::string& chain : chains)
        for (int m = 0; m < MODEL_COUNT; m++)
            for (ChipId chip : {ChipId::tms5220, ChipId::tms5100}) {
                // The cast relies on the PlaybackModel values running from 0 to MODEL_COUNT - 1
                // without gaps.
                const PlaybackModel model = static_cast<PlaybackModel>(m);
                const auto* bytes = reinterpret_cast<const uint8_t*>(chain.data());
                const auto length = static_cast<int64_t>(chain.size());
                // Only model and chip are given here, so volume and seed keep their defaults; the
                // frame count doesn't depend on them.
                std::vector<LpcFrame> frames = model_frames({model, chip}, bytes, length);
                ModelRender r = model_render({model, chip}, bytes, length);
                ASSERT_EQ(frames.size(), r.frames.size()) << model_name(model) << " " << chip_name(chip);
            }
    // The made chain as every reader sees it: silence, voiced 14, repeat 13, voiced 1, repeat 1, stop.
    const auto* bytes = reinterpret_cast<const uint8_t*>(LOUD.data());
    for (int m = 0; m < MODEL_COUNT; m++) {
        std::vector<LpcFrame> frames =
            model_frames({static_cast<PlaybackModel>(m), ChipId::tms5220}, bytes, static_cast<int64_t>(LOUD.size()));
        // The stop frame is counted too: five played frames and the stop make six.
        ASSERT_EQ(frames.size(), 6u);
        const int energy[6] = {0, 14, 13, 1, 1, 15}, repeat[6] = {0, 0, 1, 0, 1, 0};
        for (int j = 0; j < 6; j++) {
            EXPECT_EQ(frames[j].energy, energy[j]) << j;
            // Silent and stop frames consist of the energy field alone and have no repeat bit, so
            // repeat is compared only for frames 1 to 4.
            if (j >= 1 && j <= 4) {
                EXPECT_EQ(frames[j].repeat, repeat[j]) << j;
            }
        }
        // Pitch, the first K and the last K are enough to check the field widths: a wrong width
        // anywhere between them would shift the bits read for k[10].
        EXPECT_EQ(frames[1].pitch, 20);
        EXPECT_EQ(frames[1].k[1], 11);
        EXPECT_EQ(frames[1].k[10], 6);
    }
}

TEST(ModelRender, TheTalkiePlayersPlayAChainOfA5BitPitchChipAsItsFramesInTheirLayout) {
    // Silence, voiced, repeated, unvoiced and voiced frames: every kind that carries a pitch.
    const std::vector<LpcFrame> frames = {
        make_frame(0, 0, 0),
        make_frame(13, 0, 25, {11, 29, 5, 3, 11, 4, 9, 1, 1, 6}),
        make_frame(12, 1, 27),
        make_frame(9, 0, 0, {20, 10, 8, 8}),
        make_frame(11, 0, 31, {17, 16, 6, 6, 8, 5, 7, 3, 3, 3}),
    };
    // The same frames in two layouts. The pitch indices 25, 27, 0 and 31 all fit in five bits, so
    // nothing is lost in the shorter one.
    const std::vector<uint8_t> five = chain_bytes_of(frames, ChipId::tms5100), six = chain_bytes_of(frames, ChipId::tms5220);
    for (PlaybackModel model : {PlaybackModel::talkie, PlaybackModel::talkie32}) {
        SCOPED_TRACE(model_name(model));
        // The six-bit chain on the tms5220 is the reference for both five-bit chips below.
        const ModelRender expected = model_render({model, ChipId::tms5220}, six.data(), static_cast<int64_t>(six.size()));
        // Both chips are given the same bytes, so they must share one layout as well as give the
        // same sound.
        for (ChipId chip : {ChipId::tms5100, ChipId::cd2802}) {
            const ModelRender r = model_render({model, chip, 4}, five.data(), static_cast<int64_t>(five.size()));
            EXPECT_EQ(r.samples, expected.samples) << chip_name(chip);
            EXPECT_EQ(r.frame_start, expected.frame_start);
            const std::vector<LpcFrame> read = model_frames({model, chip}, five.data(), static_cast<int64_t>(five.size()));
            // The five frames plus the stop frame that ends the list.
            ASSERT_EQ(read.size(), frames.size() + 1);
            // memcmp covers the whole struct, including fields the chain doesn't carry, such as
            // k[5] to k[10] of the unvoiced frame. The reader must leave those as make_frame does.
            for (size_t j = 0; j < frames.size(); j++)
                EXPECT_EQ(std::memcmp(&read[j], &frames[j], sizeof(LpcFrame)), 0) << j;
            EXPECT_EQ(read.back().energy, STOP_ENERGY);
        }
    }
    // The synthesizer and the chip read the chip's own layout and tables.
    const std::vector<LpcFrame> own = model_frames({PlaybackModel::chip, ChipId::tms5100}, five.data(),
                                                   static_cast<int64_t>(five.size()));
    ASSERT_EQ(own.size(), frames.size() + 1);
    // 31 is the highest five-bit index. Reading six bits for the pitch would have shifted every
    // field after the first pitch, so the last frame shows that the layout held throughout.
    EXPECT_EQ(own[4].pitch, 31);
}
