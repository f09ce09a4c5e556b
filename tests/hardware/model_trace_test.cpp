// SPDX-License-Identifier: GPL-3.0-or-later
// A trace brought up to date after an edit gives the render of the edited chain, bit for
// bit, on every model, while redoing only from the first changed frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "chain/bit_io.h"
#include "chain/chain_format.h"
#include "hardware/model_trace.h"
#include "tests/support/lpc_frames.h"
#include "tests/support/real_chains.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Frames = std::vector<LpcFrame>;

// The stop frame ends the loop and is not stored, so edits never touch it. A chain cut short still
// ends, because the reader completes it with 1-bits, which read as a stop.
Frames frames_of(const Bytes& bytes, ChipId chip) {
    Frames frames;
    BitReader reader(bytes.data(), static_cast<int64_t>(bytes.size()));
    for (LpcFrame f = reader.read_frame(chip); f.energy != STOP_ENERGY; f = reader.read_frame(chip)) frames.push_back(f);
    return frames;
}

// The speaking frames' indices: where a one-frame edit lands.
std::vector<size_t> speaking(const Frames& frames) {
    std::vector<size_t> at;
    for (size_t i = 0; i < frames.size(); i++)
        if (frames[i].energy > 0 && frames[i].energy < STOP_ENERGY) at.push_back(i);
    return at;
}

// What Modifier makes of a frame: its energy one step over, its k1 one step on.
void modify(LpcFrame& f) {
    // Energy 14 steps back to 13 because 15 would be the stop code and cut the chain there. The
    // energy therefore differs after every call, even on a silent frame, which goes from 0 to 1.
    f.energy = f.energy >= 14 ? 13 : f.energy + 1;
    // K_MAX[1] has all its low bits set, so the mask takes the top index round to 0 and keeps the
    // result in the table.
    f.k[1] = (f.k[1] + 1) & K_MAX[1];
}

// Compares every K, including those a repeated or unvoiced frame doesn't send.
bool frame_changed(const LpcFrame& a, const LpcFrame& b) {
    return a.energy != b.energy || a.repeat != b.repeat || a.pitch != b.pitch ||
           !std::equal(std::begin(a.k), std::end(a.k), std::begin(b.k));
}

// apply changes the frame list in place and may change its length; name labels failures and the
// printed report.
struct Edit {
    const char* name;
    std::function<void(Frames&)> apply;
};

// The edits cover the ways a trace can go stale: a change near the start, in the middle or at the
// end, later frames moved to lower or higher indices, and a change spread over the whole chain.
const Edit EDITS[] = {
    {"Modifier, first frame spoken", [](Frames& f) { modify(f[speaking(f).front()]); }},
    {"Modifier, middle frame", [](Frames& f) { modify(f[speaking(f)[speaking(f).size() / 2]]); }},
    {"Modifier, last frame", [](Frames& f) { modify(f.back()); }},
    {"Supprimer, middle frame", [](Frames& f) { f.erase(f.begin() + static_cast<std::ptrdiff_t>(f.size() / 2)); }},
    {"Supprimer, three frames", [](Frames& f) {
         // Needs at least four frames for the three to lie inside the list. With 10 frames, it
         // removes frames 3, 4 and 5.
         auto at = f.begin() + static_cast<std::ptrdiff_t>(f.size() / 3);
         f.erase(at, at + 3);
     }},
    {"Dupliquer, middle frame", [](Frames& f) {
         const size_t i = f.size() / 2;
         // insert accepts an element of the same vector, so f[i] is copied correctly even if the
         // storage moves. The copy lands at i + 1, which leaves frames 0 to i unchanged.
         f.insert(f.begin() + static_cast<std::ptrdiff_t>(i + 1), f[i]);
     }},
    {"Energie -, every frame", [](Frames& f) {
         // Silent frames stay at 0, while a frame at 1 turns silent and shrinks to its energy
         // field, which shifts the bits of all that follow.
         for (LpcFrame& x : f) x.energy = std::max(0, x.energy - 1);
     }},
};

struct Player {
    PlaybackModel model;
    ChipId chip;
};

const Player PLAYERS[] = {
    {PlaybackModel::chip, ChipId::tms5220},     {PlaybackModel::chip, ChipId::tms5200},
    {PlaybackModel::talkie, ChipId::tms5220},   {PlaybackModel::talkie32, ChipId::tms5220},
    {PlaybackModel::brantholm, ChipId::tms5220},
};

void expect_same(const ModelRender& got, const ModelRender& whole, const std::string& what) {
    // The sizes must be compared first, because mismatch reads as many samples from whole as got
    // holds.
    ASSERT_EQ(got.samples.size(), whole.samples.size()) << what;
    const auto differ = std::mismatch(got.samples.begin(), got.samples.end(), whole.samples.begin());
    // Reports the index of the first differing sample instead of printing both vectors. The ASSERT
    // macros leave only this function, so the tests check HasFatalFailure themselves.
    ASSERT_TRUE(differ.first == got.samples.end()) << what << ", sample " << (differ.first - got.samples.begin());
    ASSERT_TRUE(got.frame_start == whole.frame_start) << what;
    ASSERT_EQ(got.frames.size(), whole.frames.size()) << what;
    for (size_t j = 0; j < whole.frames.size(); j++) {
        const FrameMarks &a = got.frames[j], &b = whole.frames[j];
        ASSERT_TRUE(a.clipped == b.clipped && a.wrapped == b.wrapped && a.overflowed == b.overflowed && a.peak == b.peak)
            << what << ", marks of frame " << j;
    }
    ASSERT_EQ(got.full_scale, whole.full_scale) << what;
}

// Totals over the edits of one or more chains. The two arrays are indexed like EDITS.
struct Redone {
    long frames = 0, redone = 0, rejoined = 0, updates = 0;
    long edit_frames[std::size(EDITS)] = {}, edit_redone[std::size(EDITS)] = {};
};

// Every edit, then its undo, on one trace; each result against a whole render.
void edit_and_undo(const Bytes& chain, const Player& p, int keep_every, const std::string& name, Redone& count) {
    const ModelOptions options(p.model, p.chip, 3);
    const Frames frames = frames_of(chain, p.chip);
    // The Modifier edits take the first and middle speaking frame, which don't exist in a silent
    // chain.
    if (speaking(frames).empty()) return;
    // One trace serves all the steps, so each update starts from what the previous one left, as in
    // an editing session.
    ModelTrace trace;
    trace.keep_every = keep_every;
    // Updates the trace, then renders the same bytes from scratch and requires both results to be
    // equal.
    auto step = [&](const Bytes& bytes, const std::string& what) {
        model_trace_update(options, bytes.data(), static_cast<int64_t>(bytes.size()), trace);
        expect_same(trace.render, model_render(options, bytes.data(), static_cast<int64_t>(bytes.size())), what);
    };
    step(chain, name + " " + model_name(p.model));
    // A new trace has nothing to resume from, so the first update must redo every frame.
    ASSERT_EQ(trace.redone_frames, static_cast<int32_t>(trace.render.frames.size()));
    step(chain, name + " again");
    ASSERT_EQ(trace.redone_frames, 0) << "nothing changed, nothing redone";
    for (size_t e_at = 0; e_at < std::size(EDITS); e_at++) {
        const Edit& e = EDITS[e_at];
        Frames edited = frames;
        e.apply(edited);
        const Bytes changed = chain_bytes_of(edited, p.chip);
        const std::string what = name + " " + model_name(p.model) + " " + chip_name(p.chip) + ", " + e.name;
        step(changed, what);
        // Resumed from the last state kept before the first frame that changed.
        size_t first = 0;
        // Finds the first index where the lists differ. If one list is the start of the other, the
        // result is the shorter length, where one has its stop and the other a frame.
        while (first < std::min(frames.size(), edited.size()) && !(frame_changed(frames[first], edited[first])))
            first++;
        // Together these bounds put redone_from within keep_every frames up to first. With
        // keep_every 7 and first 16 it may be 10 to 16; with keep_every 1 it must be first itself.
        ASSERT_LE(trace.redone_from, static_cast<int32_t>(first)) << what;
        ASSERT_GT(trace.redone_from + keep_every, static_cast<int32_t>(first)) << what;
        const int32_t n = static_cast<int32_t>(trace.render.frames.size());
        count.frames += n;
        count.redone += trace.redone_frames;
        // Counts updates that stopped before the end: starting from frame 40 and redoing 25 of 100
        // frames ends at 65, so the remaining 35 were not redone.
        count.rejoined += trace.redone_from + trace.redone_frames < n;
        count.updates++;
        count.edit_frames[e_at] += n;
        count.edit_redone[e_at] += trace.redone_frames;
        // Returns the trace to the unedited chain, since the next edit's first changed frame is
        // worked out against it. The undo is checked for equality but left out of the counts.
        step(chain, what + ", undone");
    }
}

std::vector<std::pair<std::string, Bytes>> demo_chains() {
    std::vector<std::pair<std::string, Bytes>> chains;
    for (const char* name : {"hello", "numbers"}) {
        std::ifstream in(std::string(BRANTHOLM_LPC) + "/" + name + ".lpc", std::ios::binary);
        chains.push_back({name, Bytes(std::istreambuf_iterator<char>(in), {})});
    }
    return chains;
}

}  // namespace

TEST(ModelTrace, EditsAndTheirUndoGiveTheWholeRenderOnEveryModel) {
    for (const auto& [name, chain] : demo_chains()) {
        // A missing demo gives an empty chain, for which edit_and_undo returns without testing
        // anything.
        ASSERT_GT(chain.size(), 10u) << name;
        for (const Player& p : PLAYERS)
            for (int keep_every : {1, 7}) {
                // edit_and_undo needs somewhere to count, but this test doesn't use the totals; it
                // checks equality alone.
                Redone count;
                edit_and_undo(chain, p, keep_every, name, count);
                if (HasFatalFailure()) return;
            }
    }
}

TEST(ModelTrace, RealChainsEditedGiveTheWholeRenderAndRedoLess) {
    std::vector<std::filesystem::path> files;
    if (!real_chain_files(files)) GTEST_SKIP() << "no real chains here";
    // Directory order isn't fixed, so sorting makes each run take the same files when the loop
    // below picks every third one.
    std::sort(files.begin(), files.end());
    for (const Player& p : PLAYERS) {
        // A fresh count for each player, so the limit at the end, under 80 % of frames redone,
        // applies to each one separately and a fast model can't hide a slow one.
        Redone count;
        for (size_t i = 0; i < files.size(); i += 3) {
            int length = 0;
            ASSERT_TRUE(real_chain_read(files[i], length)) << files[i];
            // Copied out because chain_buffer is shared and the next read overwrites it.
            const Bytes chain(chain_buffer.bytes, chain_buffer.bytes + length);
            edit_and_undo(chain, p, 4, files[i].stem().string(), count);
            if (HasFatalFailure()) return;
        }
        std::printf("%s %s: %ld updates, %.1f %% of the frames redone, %ld stopped before the end\n",
                    model_name(p.model), chip_name(p.chip), count.updates,
                    100.0 * static_cast<double>(count.redone) / static_cast<double>(count.frames), count.rejoined);
        // The share for each edit shows which kind costs the most, which the total above doesn't
        // reveal.
        for (size_t e = 0; e < std::size(EDITS); e++)
            std::printf("  %s: %.1f %%\n", EDITS[e].name,
                        100.0 * static_cast<double>(count.edit_redone[e]) / static_cast<double>(count.edit_frames[e]));
        // Every edit but Énergie starts past frame 0 and most end before the chain does.
        EXPECT_LT(count.redone * 10, count.frames * 8) << model_name(p.model);
    }
}
