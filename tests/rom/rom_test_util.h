// SPDX-License-Identifier: GPL-3.0-or-later
// Chains and images for the speech ROM tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chain/bit_io.h"
#include "rom/rom_build.h"
#include "tests/support/lpc_frames.h"

// A chain of `frames` voiced frames (pitch `pitch`, k from `seed`) in `chip`'s layout,
// ended with the 12-bit ending as the editor writes chains.
inline std::vector<uint8_t> test_chain(int frames, int seed, ChipId chip = ChipId::tms5220, int pitch = 20) {
    std::vector<uint8_t> bytes(65536);
    BitWriter out(bytes.data(), static_cast<int64_t>(bytes.size()));
    for (int i = 0; i < frames; i++) {
        const int s = seed + i;
        out.write_frame(make_frame(1 + s % 14, i > 0 && s % 3 == 0, pitch + s % 7,
                                   {s % 32, (s * 7) % 32, s % 16, (s * 3) % 16, s % 16, s % 16, s % 16, s % 8, s % 8, s % 8}),
                        chip);
    }
    out.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
    bytes.resize(static_cast<size_t>(out.stored()));
    return bytes;
}

// The file under $BRANTHOLM_REALDATA, empty when it is not there.
inline std::vector<uint8_t> real_file(const std::string& relative) {
    const char* root = std::getenv("BRANTHOLM_REALDATA");
    if (!root) return {};
    std::ifstream in(std::filesystem::path(root) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<uint8_t> rom_word_bytes(const SpeechRom& rom, const RomWord& w) {
    return {rom.bytes.begin() + w.address, rom.bytes.begin() + w.address + w.length};
}

inline bool read_image(const std::vector<uint8_t>& file, SpeechRom* rom, bool plain_too = false,
                       ChipId chip = ChipId::tms5220) {
    std::string error;
    return rom_read(file.data(), static_cast<int64_t>(file.size()), plain_too, chip, rom, &error);
}
