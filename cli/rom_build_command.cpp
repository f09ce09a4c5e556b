// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/rom_build_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include <CLI/CLI.hpp>

#include "cli/atomic_output.h"
#include "cli/chain_input.h"
#include "cli/chip_option.h"
#include "cli/cli_io.h"
#include "formats/format_file.h"

namespace fs = std::filesystem;

namespace {

// Turns the words named on the command line into a speech ROM image file. cli_rom_words expands
// the arguments in order into one vector of Word entries, through read_file_words for a chain or
// vocabulary file and read_list for a list file. Once they are read, it drops a shared name prefix
// from the entries that are not marked `named` and hands over the bare sources. The build callback
// settles the layout first, because the layout decides in which chip's format the chains are read,
// then calls cli_rom_words, rom_build and cli_write_file, stopping at the first failure.
struct Word {
    RomSource source;
    bool named = false;  // a list file named it: its name is kept as it stands
};

// Appends the chains of one file to *out. The file is read in full before the first push, so a
// failed read adds nothing.
bool read_file_words(const std::string& path, ChipId chip, std::vector<Word>* out) {
    ChainInput input;
    input.file = path;
    input.chip = chip;
    Vocabulary v;
    if (!cli_read_vocabulary(input, &v)) return false;
    for (NamedChain& c : v.chains) out->push_back({{c.name, std::move(c.bytes), std::move(c.aliases)}, false});
    return true;
}

// "\r" counts as a blank because std::getline removes only the "\n" of a CRLF line. For " a b \r",
// a is 1 and b is 3, so substr(1, 3) gives "a b". A line of blanks gives npos, which must not
// reach substr.
std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// After a false return *out may still hold the words of earlier lines, so the caller has to give
// up on the whole vector.
bool read_list(const std::string& path, ChipId chip, std::vector<Word>* out) {
    std::string content, reason;
    int64_t size = 0;
    if (!format_file_read(path, &content, &size, &reason)) {
        cli_error(path + ": " + reason);
        return false;
    }
    std::istringstream lines(content);
    std::string line;
    // Blank and comment lines are counted too, so that the number in a message is the line's place
    // in the file.
    for (int number = 1; std::getline(lines, line); number++) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        // The separator needs its blanks, so a path such as "a=b.bin" stays whole. "HELLO = a.bin"
        // has eq 5: the name is the first 5 characters and the file starts at 8. The line is
        // already trimmed, so eq is at least 1 and the name before it is not empty.
        const size_t eq = line.find(" = ");
        const std::string name = eq == std::string::npos ? std::string() : trimmed(line.substr(0, eq));
        std::string file = trimmed(eq == std::string::npos ? line : line.substr(eq + 3));
        // A relative path starts from the list's folder: "b.bin" in "lists/a.list" becomes
        // "lists/b.bin", whatever the current directory is.
        if (fs::path(file).is_relative()) file = (fs::path(path).parent_path() / file).string();
        std::vector<Word> found;
        if (!read_file_words(file, chip, &found)) {
            cli_error(path + ": line " + std::to_string(number) + ": the words of " + file + " cannot be read");
            return false;
        }
        // An empty name means that the line had no " = ". The chains then keep their own names and
        // still take part in the prefix search.
        if (name.empty()) {
            for (Word& w : found) out->push_back(std::move(w));
            continue;
        }
        // NAME = FILE: the file's only chain, or its chain of that name.
        auto it = found.size() == 1 ? found.begin()
                                    : std::find_if(found.begin(), found.end(), [&](const Word& w) { return w.source.name == name; });
        // An empty file also ends here: with no chains found, the search returns end() and the
        // message says 0 chains.
        if (it == found.end()) {
            cli_error(path + ": line " + std::to_string(number) + ": " + file + " holds " + std::to_string(found.size()) +
                      " chains and none is named \"" + name + "\"");
            return false;
        }
        // The list's name replaces the chain's own, and `named` shields it from the prefix removal
        // in cli_rom_words.
        it->source.name = name;
        it->named = true;
        out->push_back(std::move(*it));
    }
    return true;
}

}  // namespace

// *words is cleared only after the arguments have been read, so a false return leaves it as it
// was.
bool cli_rom_words(const std::vector<std::string>& args, ChipId chip, bool keep_names, std::vector<RomSource>* words) {
    std::vector<Word> all;
    for (const std::string& arg : args) {
        std::error_code ec;
        // With an error code, a path that does not exist gives false instead of an exception, and
        // goes on to the readers below.
        if (fs::is_directory(arg, ec)) {
            std::vector<std::string> files;
            for (const fs::directory_entry& e : fs::directory_iterator(arg, ec)) {
                ChainFormat f;
                // Subfolders are not entered, and files whose extension is not that of a chain
                // format are passed over.
                if (e.is_regular_file(ec) && format_from_extension(e.path().string(), &f)) files.push_back(e.path().string());
            }
            // Directory iteration has no fixed order; sorting gives the same word order on each
            // run.
            std::sort(files.begin(), files.end());
            if (files.empty()) {
                cli_error(arg + ": no chain files in this folder");
                return false;
            }
            for (const std::string& f : files)
                if (!read_file_words(f, chip, &all)) return false;
        } else if (fs::path(arg).extension() == ".list") {
            if (!read_list(arg, chip, &all)) return false;
        } else if (!read_file_words(arg, chip, &all)) {
            return false;
        }
    }
    // A prefix every word's own name shares, up to its first "_": "spt_HELLO" is "HELLO".
    std::vector<std::string> names;
    // Names given in a list neither count towards the prefix nor stand in its way.
    for (const Word& w : all)
        if (!w.named) names.push_back(w.source.name);
    const std::string prefix = keep_names ? std::string() : rom_common_prefix(names);
    const bool strip = !prefix.empty();
    words->clear();
    for (Word& w : all) {
        // Erasing by length relies on the prefix having been computed from these same unnamed
        // entries. Aliases keep theirs.
        if (strip && !w.named) w.source.name.erase(0, prefix.size());
        words->push_back(std::move(w.source));
    }
    return true;
}

void add_rom_build_command(CLI::App& rom) {
    struct Request {
        std::string layout = "ti99", size, out;
        std::vector<std::string> words;
        bool host_view = false, keep_names = false;
        ChipId chip = ChipId::tms5220;
    };
    // The options store into this object and the callback reads it during the parse, after this
    // function has returned; the callback's copy of the pointer keeps it alive.
    auto r = std::make_shared<Request>();
    CLI::App* build = rom.add_subcommand("build", "Make a speech ROM image from words: a vocabulary, a folder of chains or a .list file");
    build->add_option("--layout", r->layout, "Word table: ti99 (name tree), acorn (PHROM), indexed (TI), plain (none)")
        ->check(CLI::IsMember({"ti99", "acorn", "indexed", "plain"}));
    build->add_flag("--host-view", r->host_view, "Write every byte bit-reversed, as some TI-99 emulators load spchrom.bin");
    build->add_option("--size", r->size, "Image size: 4k, 16k, 32k, 48k or 64k (default 32k for ti99, else 16k)");
    build->add_flag("--keep-names", r->keep_names, "Keep the names as they are, with a prefix they share (spt_)");
    add_chip_option(build, &r->chip, "--chip", "Chip of a plain image's chains (the other layouts speak their own)");
    build->add_option("OUT", r->out, "Image file to write")->required();
    build->add_option("WORDS", r->words, "Vocabulary files, folders of chain files, or .list files")->required();
    build->callback([r] {
        RomBuildOptions options;
        // The result needs no test, since the IsMember check has already limited the name.
        rom_layout_from_name(r->layout, &options.layout);
        options.host_view = r->host_view;
        options.chip = r->chip;
        // Without --size, options.size keeps its default.
        if (!r->size.empty() && !rom_size_from_text(r->size, &options.size)) {
            cli_error("--size " + r->size + ": a VSM image is 4k or a multiple of 16k, at most 64k");
            throw CLI::RuntimeError(1);
        }
        // --chip counts only for a plain image; for another layout the chains are read in the
        // format of the chip that layout belongs to.
        const ChipId chip = options.layout == RomLayout::plain ? r->chip : rom_layout_chip(options.layout);
        std::vector<RomSource> words;
        if (!cli_rom_words(r->words, chip, r->keep_names, &words)) throw CLI::RuntimeError(1);
        SpeechRom image;
        std::vector<uint8_t> file;
        std::string error;
        if (!rom_build(words, options, &image, &file, &error)) {
            cli_error(r->out + ": not written: " + error);
            throw CLI::RuntimeError(1);
        }
        if (!cli_write_file(r->out, std::string(file.begin(), file.end()))) throw CLI::RuntimeError(1);
        const int32_t used = rom_bytes_used(image);
        std::fprintf(stderr, "%s: %s image of %zu words (%zu blocks of data), %d of %zu bytes used, %zu free\n",
                     r->out.c_str(), rom_layout_name(image.layout), image.words.size(), rom_blocks(image).size(), used,
                     file.size(), file.size() - static_cast<size_t>(used));
        // Success also leaves by exception, with status 0.
        throw CLI::RuntimeError(0);
    });
}
