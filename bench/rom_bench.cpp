// SPDX-License-Identifier: GPL-3.0-or-later
// Speech ROM images: listing a full 32 KB TI-99 image and rendering every one of its words
// through the chip model, in one process; building that image from its 373 words.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chain/bit_io.h"
#include "hardware/chip_voice.h"
#include "rom/rom_build.h"

namespace {

// 373 words of 9 to 13 voiced frames (60 to 85 bytes): a TI-99 image as full as the
// console's own.
std::vector<RomSource> console_words() {
    std::vector<RomSource> words;
    for (int w = 0; w < 373; w++) {
        std::vector<uint8_t> bytes(256);
        BitWriter out(bytes.data(), static_cast<int64_t>(bytes.size()));
        const int frames = 9 + w % 5;
        for (int i = 0; i < frames; i++) {
            LpcFrame f{};
            f.energy = 1 + (i + w) % 14;
            f.pitch = 1 + (i * 5 + w) % 63;
            for (int k = 1; k <= 10; k++) f.k[k] = (i * 7 + k + w) % (K_MAX[k] + 1);
            out.write_frame(f, ChipId::tms5200);
        }
        out.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
        bytes.resize(static_cast<size_t>(out.stored()));
        char name[16];
        std::snprintf(name, sizeof name, "W%03d", w);
        words.push_back({name, std::move(bytes), {}});
    }
    return words;
}

// The console's pair when the real images are there, else the image of console_words().
std::vector<uint8_t> image_32k() {
    if (const char* root = std::getenv("BRANTHOLM_REALDATA")) {
        std::ifstream in(std::filesystem::path(root) / "roms/ti99_cd2325a_cd2326a.bin", std::ios::binary);
        std::vector<uint8_t> real{std::istreambuf_iterator<char>(in), {}};
        if (real.size() == 32768) return real;
    }
    SpeechRom rom;
    std::vector<uint8_t> file;
    std::string error;
    rom_build(console_words(), RomBuildOptions{}, &rom, &file, &error);
    return file;
}

void BM_ListAndRenderEveryWordOf32K(benchmark::State& state) {
    const std::vector<uint8_t> file = image_32k();
    int64_t samples = 0;
    for (auto _ : state) {
        SpeechRom rom;
        std::string error;
        if (!rom_read(file.data(), static_cast<int64_t>(file.size()), true, ChipId::tms5220, &rom, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (const RomBlock& b : rom_blocks(rom))
            samples += static_cast<int64_t>(
                chip_render(rom.chip, rom.bytes.data() + b.address, b.length, 2).samples.size());
    }
    state.counters["samples"] = static_cast<double>(samples) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ListAndRenderEveryWordOf32K)->Unit(benchmark::kMillisecond);

void BM_BuildTi99From373Words(benchmark::State& state) {
    const std::vector<RomSource> words = console_words();
    for (auto _ : state) {
        SpeechRom rom;
        std::vector<uint8_t> file;
        std::string error;
        if (!rom_build(words, RomBuildOptions{}, &rom, &file, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(file.data());
    }
}
BENCHMARK(BM_BuildTi99From373Words)->Unit(benchmark::kMillisecond);

}  // namespace
