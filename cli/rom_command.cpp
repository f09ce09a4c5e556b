// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/rom_command.h"

#include <cstdio>
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/chip_option.h"
#include "cli/cli_io.h"
#include "cli/rom_build_command.h"
#include "formats/format_file.h"
#include "rom/speech_rom.h"

namespace {

// Prints what a speech ROM image holds, as a summary or as one line per block of data. Both
// commands load the image through read_rom, which refuses an unreadable or over-long file and
// passes on the problems found in the table as warnings. The listing works on the parsed
// SpeechRom, while the checksum is taken over the file's bytes, which read_rom hands back
// separately. add_rom_command ties both to the command line and adds the build sub-command beside
// them.
uint32_t crc32_of(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        // One bit of the reflected CRC-32 per round: 0u - (crc & 1u) is all ones when the low bit
        // is set and 0 otherwise, so the polynomial is applied without a branch. The start value
        // of all ones and the final inversion belong to the standard; an empty input gives 0.
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Returns false after a message. Problems in the table do not fail the read: they are printed as
// warnings and stay in rom->problems for the summary.
bool read_rom(const std::string& path, ChipId chip, SpeechRom* rom, std::vector<uint8_t>* file) {
    std::string content, reason;
    int64_t size = 0;
    if (!format_file_read(path, &content, &size, &reason)) {
        cli_error(path + ": " + reason);
        return false;
    }
    // A difference means that `content` does not hold the whole file, so the image is refused
    // instead of being parsed from a part of it.
    if (size != static_cast<int64_t>(content.size())) {
        cli_error(path + ": " + std::to_string(size) + " bytes, larger than the 65536 bytes a speech ROM table addresses");
        return false;
    }
    file->assign(content.begin(), content.end());
    std::string error;
    if (!rom_read(file->data(), size, true, chip, rom, &error)) {
        cli_error(path + ": " + error);
        return false;
    }
    for (const std::string& p : rom->problems) cli_error("warning: " + path + ": " + p);
    return true;
}

// At least four digits: 255 gives "0x00FF", and a larger value such as 65536 widens to "0x10000".
std::string hex(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

int cli_rom_info(const std::string& path, ChipId chip) {
    SpeechRom rom;
    std::vector<uint8_t> file;
    if (!read_rom(path, chip, &rom, &file)) return 1;
    const int32_t size = static_cast<int32_t>(rom.bytes.size());
    const int32_t used = rom_bytes_used(rom);
    std::printf("layout: %s (%s), %s\n", rom_layout_name(rom.layout), rom.label.c_str(),
                rom.host_view ? "host view (every byte bit-reversed)" : "chip order");
    std::printf("chip: %s%s\n", chip_name(rom.chip), rom.chip_known ? "" : " (the image does not tell; --chip reads it in another)");
    // Taken over the file as stored, also for a host view image, so it can be compared with the
    // checksum another tool gives for the file.
    std::printf("size: %d bytes, CRC32 %08x\n", size, crc32_of(file));
    std::printf("words: %zu names, %zu blocks of data\n", rom.words.size(), rom_blocks(rom).size());
    // table_end is one past the last byte, hence the - 1: 256 prints as 0x0000-0x00FF. An image
    // without a table has 0 here and gets no line.
    if (rom.table_end > 0) std::printf("table: %d bytes (0x0000-%s)\n", rom.table_end, hex(rom.table_end - 1).c_str());
    if (rom.data_end > rom.table_end)
        std::printf("data: %d bytes (%s-%s)\n", rom.data_end - rom.table_end, hex(rom.table_end).c_str(),
                    hex(rom.data_end - 1).c_str());
    std::printf("used: %d bytes, free: %d bytes\n", used, size - used);
    if (!rom.problems.empty()) std::printf("problems: %zu (listed above)\n", rom.problems.size());
    // A failed flush, such as on a full disk, turns into exit status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int cli_rom_list(const std::string& path, ChipId chip) {
    SpeechRom rom;
    std::vector<uint8_t> file;
    if (!read_rom(path, chip, &rom, &file)) return 1;
    const bool numbered = rom.layout == RomLayout::acorn || rom.layout == RomLayout::indexed;
    for (const RomBlock& b : rom_blocks(rom)) {
        int32_t frames = 0;
        // Called for the frame count alone; the length printed below comes from the block.
        rom_chain_end(rom.bytes.data(), static_cast<int32_t>(rom.bytes.size()), b.address, rom.chip, &frames);
        // A block can serve several words. The first gives the line its name, so b.words must not
        // be empty.
        const RomWord& first = rom.words[static_cast<size_t>(b.words[0])];
        std::string aliases;
        for (int32_t w : b.words) {
            const RomWord& word = rom.words[static_cast<size_t>(w)];
            // Other words that share the block are shown as aliases, next to the aliases that each
            // word brings itself.
            if (w != b.words[0]) aliases += (aliases.empty() ? "" : ", ") + word.name;
            for (const std::string& a : word.aliases) aliases += (aliases.empty() ? "" : ", ") + a;
        }
        std::string number = numbered ? "  " + std::to_string(first.entry) : std::string();
        // 25 ms per frame, with one added to the count: 39 frames print as 1.000 seconds.
        std::printf("%s  %5d  %7.3f%s  %s%s\n", hex(b.address).c_str(), b.length, (frames + 1) * 0.025, number.c_str(),
                    first.name.c_str(), aliases.empty() ? "" : ("  (" + aliases + ")").c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

void add_rom_command(CLI::App& app) {
    CLI::App* rom = app.add_subcommand("rom", "Speech ROM images (TI-99/4A, Acorn PHROM, TI indexed, no table)");
    rom->require_subcommand(1);
    struct Request {
        std::string image;
        ChipId chip = ChipId::tms5220;
    };
    // info and list can share one request because require_subcommand(1) lets a single sub-command
    // through. The callbacks hold the pointer, so it outlives this function.
    auto request = std::make_shared<Request>();
    CLI::App* info = rom->add_subcommand("info", "Print the layout, chip, words, space used and free, and checksum");
    CLI::App* list = rom->add_subcommand("list", "Print one line per block of data: address, length, seconds, name, aliases");
    for (CLI::App* c : {info, list}) {
        c->add_option("IMAGE", request->image, "Speech ROM image, chip order or host view")->required();
        add_chip_option(c, &request->chip, "--chip", "Chip an image without a table is read with");
    }
    info->callback([request] { throw CLI::RuntimeError(cli_rom_info(request->image, request->chip)); });
    list->callback([request] { throw CLI::RuntimeError(cli_rom_list(request->image, request->chip)); });
    add_rom_build_command(*rom);
}
