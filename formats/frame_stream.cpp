// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/frame_stream.h"

#include <cstdio>

#include "chain/bit_io.h"
#include "chain/chain_codec.h"

// Turns chain bytes into frames and back, and judges chains by where their stop code falls. The
// reader is the base: the summary, the clean-ending test and the stop-code completion all start
// from its frames, its `stopped` flag and its end bit. Bits past the last byte read as 1, so a
// chain cut short can still seem to stop, and the end bit must be held against the byte count
// before a stop is taken as real. The functions share no state; each works on its arguments and
// returns new values.
ChainFrames chain_frames_read(const uint8_t* bytes, int length, ChipId chip) {
    ChainFrames out;
    BitReader r(bytes, length);
    while (out.frames.size() < static_cast<size_t>(CHAIN_CAPACITY)) {
        const LpcFrame f = r.read_frame(chip);
        if (f.energy == STOP_ENERGY) {
            out.stopped = true;
            break;
        }
        out.frames.push_back(f);
    }
    out.stop_end_bit = r.bit();
    return out;
}

std::vector<uint8_t> chain_frames_write(const std::vector<LpcFrame>& frames, int* dropped, ChipId chip) {
    // The frames that leave room for the ending, and their bits.
    int64_t bits = 0;
    size_t kept = 0;
    for (; kept < frames.size(); kept++) {
        int length = frame_bit_length(frames[kept], chip);
        // The first frame that does not fit ends the chain, even if a shorter one follows, so what
        // is kept is an unbroken beginning and `dropped` counts all the rest.
        if (bits + length > CHAIN_FRAME_BITS_MAX) break;
        bits += length;
    }
    // Rounded up to whole bytes: 10 bits of frames and the 12-bit ending make 22 bits, (22 + 7) /
    // 8 = 3 bytes.
    std::vector<uint8_t> bytes(static_cast<size_t>((bits + CHAIN_ENDING_BITS + 7) / 8));
    BitWriter w(bytes.data(), static_cast<int64_t>(bytes.size()));
    for (size_t i = 0; i < kept; i++) w.write_frame(frames[i], chip);
    w.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
    if (dropped) *dropped = static_cast<int>(frames.size() - kept);
    bytes.resize(static_cast<size_t>(w.stored()));
    return bytes;
}

ChainSummary chain_summary(const std::vector<uint8_t>& bytes, ChipId chip) {
    ChainFrames read = chain_frames_read(bytes, chip);
    ChainSummary s;
    s.frames = static_cast<int>(read.frames.size());
    // For 39 frames, 40 buffers of 200 samples at 8000 a second last 1 second.
    s.seconds_8000 = (s.frames + 1) * 200.0 / 8000.0;
    const StopPlace stop = stop_place(read.stopped, read.stop_end_bit, static_cast<int64_t>(bytes.size()));
    s.stop_inside = stop.inside;
    s.bytes_after_stop = static_cast<int>(stop.after);
    return s;
}

bool chain_ends_cleanly(const std::vector<uint8_t>& bytes, ChipId chip) {
    ChainSummary s = chain_summary(bytes, chip);
    return s.stop_inside && s.bytes_after_stop <= 2;
}

std::vector<uint8_t> chain_with_stop_code(const std::vector<uint8_t>& bytes, ChipId chip, int* added) {
    ChainFrames read = chain_frames_read(bytes, chip);
    std::vector<uint8_t> out = bytes;
    if (read.stopped) {
        // With 10 bytes and a stop code ending at bit 84, (84 + 7) / 8 = 11 bytes are needed, so
        // one 0xFF is added. Its bits are the 1s the reader assumed there, so the longer chain
        // reads the same.
        const size_t needed = static_cast<size_t>((read.stop_end_bit + 7) / 8);
        if (needed > out.size()) out.resize(needed, 0xFF);
    }
    if (added) *added = static_cast<int>(out.size() - bytes.size());
    return out;
}

std::vector<uint8_t> bytes_bit_reversed(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++) {
        unsigned b = bytes[i], r = 0;
        // Bit 0 goes to bit 7, bit 1 to bit 6 and so on: 0x0A becomes 0x50.
        for (int bit = 0; bit < 8; bit++) r |= ((b >> bit) & 1u) << (7 - bit);
        out[i] = static_cast<uint8_t>(r);
    }
    return out;
}

bool chain_looks_bit_reversed(const std::vector<uint8_t>& bytes, ChipId chip) {
    // The chain as it stands is tried first, so one that ends cleanly both ways is not taken for
    // reversed.
    return !bytes.empty() && !chain_ends_cleanly(bytes, chip) && chain_ends_cleanly(bytes_bit_reversed(bytes), chip);
}

std::string frame_row_text(int index, const LpcFrame& f) {
    char row[128];
    // The frame number widens into the blanks before the energy, which stays at column 8.
    int n = std::snprintf(row, sizeof row, " %03i", index + 1);
    std::string text(row, static_cast<size_t>(n));
    // " 001" is padded by four blanks, " 1000" by three.
    if (text.size() < 8) text.append(8 - text.size(), ' ');
    auto field = [&](const char* format, int value) {
        int m = std::snprintf(row, sizeof row, format, value);
        text.append(row, static_cast<size_t>(m));
    };
    field("%02i     ", f.energy);
    // A silent frame carries only its energy; the blanks keep the marks in the columns of the
    // numbers.
    if (f.energy == 0) return text + "_    <>    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>";
    text += f.repeat != 0 ? "1" : "_";
    field("    %02i  ", f.pitch);
    if (f.repeat == 1) return text + "  <>  <>  <>  <>  <>  <>  <>  <>  <>  <>";
    for (int k = 1; k <= 4; k++) field("  %02i", f.k[k]);
    // An unvoiced frame stops at k4, so k5 to k10 are marks.
    if (f.pitch == 0) return text + "  <>  <>  <>  <>  <>  <>";
    for (int k = 5; k <= 10; k++) field("  %02i", f.k[k]);
    return text;
}
