#include "transform/frame_bytes.h"

#include "chain/chain_codec.h"

namespace {

// Bits go into each byte from its least significant bit up; a field's first bit is its
// most significant one.
struct BitWriter {
    std::vector<uint8_t>& bytes;
    int64_t bits = 0;
    void put(int value, int n) {
        for (int b = n - 1; b >= 0; b--, bits++) {
            if (bits % 8 == 0) bytes.push_back(0);
            if ((value >> b) & 1) bytes.back() |= static_cast<uint8_t>(1u << (bits % 8));
        }
    }
};

}  // namespace

bool frames_to_bytes(const std::vector<LpcFrame>& frames, std::vector<uint8_t>& bytes, ChipId chip) {
    bytes.clear();
    int64_t total = 0;
    for (const LpcFrame& f : frames) total += frame_bit_length(f, chip);
    if (frames.size() > static_cast<size_t>(CHAIN_CAPACITY) || total > CHAIN_FRAME_BITS_MAX) return false;
    bytes.reserve(static_cast<size_t>(total / 8 + 3));
    const int pitch_bits = chip_layout(chip).pitch_bits;
    BitWriter w{bytes};
    for (const LpcFrame& f : frames) {
        w.put(f.energy, 4);
        if (f.energy == SILENCE_ENERGY) continue;
        w.put(f.repeat, 1);
        w.put(f.pitch, pitch_bits);
        if (f.repeat != 0) continue;
        for (int i = 1; i <= 4; i++) w.put(f.k[i], K_BITS[i]);
        if (f.pitch == 0) continue;
        for (int i = 5; i <= 10; i++) w.put(f.k[i], K_BITS[i]);
    }
    w.put(CHAIN_ENDING, CHAIN_ENDING_BITS);
    // The final, incomplete byte is never stored: N bits make floor((N - 1) / 8) bytes.
    bytes.resize(static_cast<size_t>((w.bits - 1) / 8));
    return true;
}
