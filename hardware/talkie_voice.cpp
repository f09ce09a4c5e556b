// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardware/talkie_voice.h"

#include <algorithm>
#include <cstdlib>

#include "chain/bit_io.h"
#include "hardware/talkie_tables.h"

namespace {

// v cut to signed 16 bits, two's complement.
inline int32_t cut16(int32_t v) {
    return static_cast<int16_t>(v);
}

// K1, K2 times a state, in 32 bits: exact on every board.
inline int32_t product_h(int32_t k, int32_t v) {
    // The shift rounds toward minus infinity, not zero: a product of -1 gives -1.
    return (k * v) >> 15;
}

// K3..K10 times a state in the board's int. On AVR the product keeps its low 16 bits;
// `wrapped` records that the cut changed it.
template <bool AVR> inline int32_t product_m(int32_t k, int32_t v, bool& wrapped) {
    int32_t p = k * v;
    if constexpr (AVR) {
        int32_t w = cut16(p);
        // Or-ed in, so one flag gathers all the products of a tick. With k = 100 and v = 400 the
        // product 40000 is cut to -25536, and the result is -200 where a 32-bit board gets 312.
        wrapped |= w != p;
        p = w;
    }
    return p >> 7;
}

inline int32_t excitation(TalkieVoice& v) {
    if (v.period != 0) {
        // The counter moves before the lookup and passes through 0..P, so a cycle lasts P + 1
        // ticks: P = 3 entered at 0 reads entries 1, 2, 3, 0. A counter left above a new, shorter
        // period goes back to 0 on the next tick.
        v.counter = v.counter < v.period ? v.counter + 1 : 0;
        return v.counter < TALKIE_CHIRP_SIZE ? (TALKIE_CHIRP[v.counter] * v.energy) >> 8 : 0;
    }
    // The bit shifted out decides whether the taps are applied, and the new low bit gives the
    // sign: from r = 1 the step gives 0xB800, whose low bit is 0, so the output is -E.
    v.noise = (v.noise & 1) ? (v.noise >> 1) ^ TALKIE_NOISE_TAPS : v.noise >> 1;
    return (v.noise & 1) ? v.energy : -v.energy;
}

// Runs the lattice in two passes. The first carries the excitation from a[10] down to a[0] using
// the states of the previous tick; the second makes the new states from those a values. The two
// cannot be merged without care for which b is still the old one.
template <bool AVR> inline int32_t tick(TalkieVoice& v, bool& wrapped) {
    const int32_t* k = v.k;
    int32_t* b = v.b;
    int32_t a[11];
    a[10] = excitation(v);
#pragma GCC unroll 8
    for (int i = 9; i >= 2; i--)
        a[i] = cut16(a[i + 1] - product_m<AVR>(k[i + 1], b[i], wrapped));
    a[1] = cut16(a[2] - product_h(k[2], b[1]));
    a[0] = cut16(a[1] - product_h(k[1], b[0]));
#pragma GCC unroll 7
    // Goes from the top stage down because b[i] needs the previous tick's b[i - 1]; going up would
    // push a new value through several stages in one tick. b[0] is replaced last for the same
    // reason.
    for (int i = 9; i >= 3; i--)
        b[i] = cut16(b[i - 1] + product_m<AVR>(k[i], a[i - 1], wrapped));
    b[2] = cut16(b[1] + product_h(k[2], a[1]));
    b[1] = cut16(b[0] + product_h(k[1], a[0]));
    b[0] = a[0];
    return a[0];
}

// E = 0 with the lattice at rest: every stage stays 0, only the excitation source moves.
bool at_rest(const TalkieVoice& v) {
    if (v.energy != 0) return false;
    for (int32_t b : v.b)
        if (b != 0) return false;
    return true;
}

template <bool AVR>
void play_frame(TalkieVoice& voice, int16_t* lattice, uint8_t* bytes, FrameMarks* marks) {
    // The shortcut must leave the voice as 200 full ticks would, so the period counter or noise
    // register still advances. The marks need no change, since a0 would be 0 throughout.
    if (at_rest(voice)) {
        for (int n = 0; n < TALKIE_FRAME_TICKS; n++)
            excitation(voice);
        if (lattice) std::fill(lattice, lattice + TALKIE_FRAME_TICKS, int16_t{0});
        if (bytes) std::fill(bytes, bytes + TALKIE_FRAME_TICKS, talkie_output_byte(0));
        return;
    }
    FrameMarks m;
    for (int n = 0; n < TALKIE_FRAME_TICKS; n++) {
        bool wrapped = false;
        int32_t a0 = tick<AVR>(voice, wrapped);
        // Adds at most 1 per tick, however many products were cut.
        m.overflowed += wrapped;
        m.wrapped += talkie_wraps(a0);
        int32_t size = std::abs(a0);
        if (size > m.peak) m.peak = size;
        if (lattice) lattice[n] = static_cast<int16_t>(a0);
        if (bytes) bytes[n] = talkie_output_byte(a0);
    }
    if (marks) {
        marks->wrapped += m.wrapped;
        marks->overflowed += m.overflowed;
        if (m.peak > marks->peak) marks->peak = m.peak;
    }
}

} // namespace

void talkie_voice_start(TalkieVoice& voice, bool avr) {
    voice = TalkieVoice{};
    voice.avr = avr;
}

void talkie_voice_set_frame(TalkieVoice& voice, const LpcFrame& frame) {
    const int32_t energy = frame.energy & 15;
    if (energy == SILENCE_ENERGY) {
        voice.energy = 0;
        return;
    }
    // Handled before the table lookup: TALKIE_ENERGY has 15 entries, so index 15 would read past
    // its end.
    if (energy == STOP_ENERGY) {
        voice.energy = 0;
        for (int i = 1; i <= 10; i++)
            voice.k[i] = 0;
        return;
    }
    voice.energy = TALKIE_ENERGY[energy];
    const int32_t pitch = frame.pitch & 63;
    voice.period = TALKIE_PITCH[pitch];
    // Energy and period are already set here, so a repeat frame can change loudness and pitch
    // while the filter stays.
    if (frame.repeat & 1) return;
    const int last = pitch == 0 ? 4 : 10;
    for (int i = 1; i <= last; i++)
        voice.k[i] = TALKIE_K[i][frame.k[i] & K_MAX[i]];
}

int32_t talkie_voice_tick(TalkieVoice& voice, int32_t* overflowed) {
    bool wrapped = false;
    int32_t a0 = voice.avr ? tick<true>(voice, wrapped) : tick<false>(voice, wrapped);
    if (overflowed) *overflowed += wrapped;
    return a0;
}

void talkie_voice_frame(TalkieVoice& voice, const LpcFrame& frame, int16_t* lattice, uint8_t* bytes,
                        FrameMarks* marks) {
    talkie_voice_set_frame(voice, frame);
    // The board is chosen once per frame, which keeps the test out of the tick loop.
    if (voice.avr)
        play_frame<true>(voice, lattice, bytes, marks);
    else
        play_frame<false>(voice, lattice, bytes, marks);
}

int64_t talkie_read_frame(const uint8_t* bytes, int64_t length, int64_t bit, LpcFrame& frame) {
    BitReader in(bytes, length, bit);
    frame = in.read_frame(ChipId::tms5220);
    return in.bit();
}

ModelRender talkie_play(TalkieVoice& voice, const uint8_t* bytes, int64_t length, int volume) {
    ModelRender out;
    out.full_scale = TALKIE_FULL_SCALE;
    // A negative length counts as no data: the first energy field then reads as all ones, and the
    // render is a single stop frame of 200 samples.
    if (length < 0) length = 0;
    if (volume < 0) volume = 0;
    if (volume > 4) volume = 4;
    int64_t bit = 0;
    LpcFrame frame;
    do {
        bit = talkie_read_frame(bytes, length, bit, frame);
        const size_t start = out.samples.size();
        out.frame_start.push_back(static_cast<int32_t>(start));
        out.samples.resize(start + TALKIE_FRAME_TICKS);
        // Taken after the resize, which may move the buffer; the pointer holds until the next
        // frame's resize.
        uint8_t* s = out.samples.data() + start;
        FrameMarks marks;
        talkie_voice_frame(voice, frame, nullptr, s, &marks);
        out.frames.push_back(marks);
        // Scaling is around the midpoint 128: at volume 2 a byte of 28 becomes 128 + (-100 * 2) /
        // 4 = 78, and 127 becomes 128 as the division drops the fraction. Step 4 would change
        // nothing and is skipped.
        if (volume != 4)
            for (int n = 0; n < TALKIE_FRAME_TICKS; n++)
                s[n] = static_cast<uint8_t>(128 + (s[n] - 128) * volume / 4);
    } while (frame.energy != STOP_ENERGY);
    return out;
}

ModelRender talkie_render(bool avr, const uint8_t* bytes, int64_t length, int volume) {
    return model_render({avr ? PlaybackModel::talkie : PlaybackModel::talkie32, ChipId::tms5220, volume}, bytes, length);
}
