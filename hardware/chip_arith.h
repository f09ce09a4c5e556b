// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's integer arithmetic, sample by sample: 15-bit wrapping, the multiplier, the
// interpolation step, the DAC, the noise register and the update schedule of a frame
// period. Every shift is arithmetic (it floors).
#pragma once

#include <array>
#include <cstdint>

inline constexpr int CHIP_WRAP_MIN = -16384;   // the lattice's 15-bit two's complement range
inline constexpr int CHIP_WRAP_MAX = 16383;
inline constexpr int CHIP_FULL_SCALE = 2048;   // |y| at which the DAC saturates
inline constexpr int CHIP_FRAME_SAMPLES = 200;  // one frame period: eight IPs of 25 samples
inline constexpr int CHIP_STOP_SAMPLES = 176;   // a last frame: from its parse to the end of IP 7
inline constexpr int CHIP_LEAD_IN_SAMPLES = 24;  // first speaking sample to the first parse
inline constexpr uint16_t CHIP_NOISE_RESET = 0x1FFF;
inline constexpr int CHIP_NOISE_STEPS = 20;    // noise register steps per speaking sample

// v reduced modulo 32768 into -16384..16383.
inline constexpr int32_t chip_wrap15(int32_t v) {
    return static_cast<int32_t>((static_cast<uint32_t>(v) + 16384u) & 0x7FFFu) - 16384;
}

// True when v lies outside -16384..16383 (reducing it changes it).
inline constexpr bool chip_outside15(int32_t v) {
    return static_cast<uint32_t>(v + 16384) > 32767u;
}

// The multiplier: a (a coefficient or the energy) taken as 10-bit two's complement, b as
// 15-bit; the product floored by 512. Result within -16384..16384.
inline constexpr int32_t chip_multiply(int32_t a, int32_t b) {
    int32_t a10 = static_cast<int32_t>((static_cast<uint32_t>(a) + 512u) & 0x3FFu) - 512;
    return (a10 * chip_wrap15(b)) >> 9;
}

// One interpolation step of a parameter c toward its target on a B sample: floor shift of
// the distance by `shift`, the distance taken as 0 when `hold`, the result 0 when `zero`.
inline constexpr int32_t chip_interpolate(int32_t c, int32_t target, int shift, bool hold, bool zero) {
    if (zero) return 0;
    return hold ? c : c + ((target - c) >> shift);
}

// The 8-bit DAC code of a wrapped output y: saturates at +-2048, then keeps the top 8 bits.
inline constexpr int32_t chip_dac(int32_t y) {
    return (y < -CHIP_FULL_SCALE ? -CHIP_FULL_SCALE : y > CHIP_FULL_SCALE - 1 ? CHIP_FULL_SCALE - 1 : y) >> 4;
}

// One step of the 13-bit noise register: shift left, bit 12 ^ bit 3 ^ bit 2 ^ bit 0 into bit 0.
inline constexpr uint16_t chip_noise_step(uint16_t r) {
    unsigned bit = ((r >> 12) ^ (r >> 3) ^ (r >> 2) ^ r) & 1u;
    return static_cast<uint16_t>(((r << 1) | bit) & 0x1FFFu);
}

// The noise register after one speaking sample (20 steps), for every register value.
inline constexpr std::array<uint16_t, 8192> CHIP_NOISE_AFTER_SAMPLE = [] {
    std::array<uint16_t, 8192> next{};
    for (unsigned r = 0; r < 8192; r++) {
        uint16_t v = static_cast<uint16_t>(r);
        for (int i = 0; i < CHIP_NOISE_STEPS; i++) v = chip_noise_step(v);
        next[r] = v;
    }
    return next;
}();

// What happens on sample t of a frame period (t = 0 is the parse). IP 1..7 are t = 1..175
// in blocks of 25, IP 0 is t = 176..199; in a block starting at t0 the B sample of
// parameter slot p (0 energy, 1 pitch, 2..11 K1..K10) is t0 + 2p + 1.
struct ChipSlot {
    int8_t param;  // slot updated on this sample, -1 on A samples, the PC 12 sample and t = 0
    int8_t shift;  // the IP's interpolation shift: 3,3,3,2,2,1,1 in IP 1..7, 0 in IP 0
};

inline constexpr std::array<ChipSlot, CHIP_FRAME_SAMPLES> CHIP_SCHEDULE = [] {
    constexpr int8_t SHIFTS[8] = {0, 3, 3, 3, 2, 2, 1, 1};  // by IP
    std::array<ChipSlot, CHIP_FRAME_SAMPLES> s{};
    for (int t = 0; t < CHIP_FRAME_SAMPLES; t++) {
        int ip = t == 0 ? 0 : t < CHIP_STOP_SAMPLES ? (t - 1) / 25 + 1 : 0;
        int t0 = t == 0 ? 0 : ip == 0 ? CHIP_STOP_SAMPLES : 25 * ip - 24;
        int offset = t - t0;
        bool b_sample = t != 0 && offset % 2 == 1 && offset <= 23;
        s[t] = {static_cast<int8_t>(b_sample ? (offset - 1) / 2 : -1), SHIFTS[ip]};
    }
    return s;
}();

inline constexpr int CHIP_IP7_END = CHIP_STOP_SAMPLES - 1;  // t = 175: the end-of-period latch
inline constexpr int CHIP_IP0_ENERGY = CHIP_STOP_SAMPLES + 1;  // t = 177: clears the pitch-zero latch
