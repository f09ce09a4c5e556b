// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/chain_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "chain/chain_file_io.h"
#include "chain/chain_format.h"
#include "cli/atomic_output.h"
#include "cli/cli_io.h"
#include "formats/format_file.h"
#include "formats/format_registry.h"
#include "formats/frame_stream.h"

namespace {

// Messages call the input by this label, so that "-" never shows up in them as if it were a file.
std::string label_of(const std::string& file) { return file == "-" ? std::string("standard input") : file; }

// Joins the registry's names with "|", so the help texts and the error for an unknown format list
// whatever formats are registered.
std::string format_names() {
    std::string names;
    for (const ChainFormatEntry* e : format_entries()) names += std::string(names.empty() ? "" : "|") + e->name;
    return names;
}

// Follows the CLI11 validator convention: an empty string accepts the value, and anything else is
// the error shown. The parsed format is dropped here; the functions that need it look the name up
// again. cli_output_format also calls this just for its message.
std::string check_format(const std::string& text) {
    ChainFormat f;
    return format_from_name(text, &f) ? std::string() : "unknown format \"" + text + "\" (" + format_names() + ")";
}


// Standard input as format_file_read reads a file, but no further than one byte past
// FORMAT_FILE_MAX: a stream without end (/dev/zero) is not waited on. Beyond that limit
// only its first 65,536 bytes are kept, and *size is FORMAT_FILE_MAX + 1.
bool read_standard_input(std::string* content, int64_t* size, std::string* reason) {
    std::string data;
    std::vector<char> block(65536);
    // One byte more than allowed is enough to tell a stream that is too long from one of exactly
    // FORMAT_FILE_MAX bytes.
    const size_t limit = static_cast<size_t>(FORMAT_FILE_MAX) + 1;
    while (data.size() < limit) {
        // A pipe may hand over fewer bytes than asked for, so reading goes on until 0 marks the
        // end. The smaller of the two sizes keeps the last block from passing the limit.
        ssize_t n = ::read(STDIN_FILENO, block.data(), std::min(block.size(), limit - data.size()));
        if (n < 0) {
            // A signal that interrupts the call has consumed no input, so the read is simply
            // repeated.
            if (errno == EINTR) continue;
            *reason = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        data.append(block.data(), static_cast<size_t>(n));
    }
    *size = static_cast<int64_t>(data.size());
    // Cut down only after *size was taken, so that the caller still learns that the input was over
    // the limit.
    if (data.size() > static_cast<size_t>(FORMAT_FILE_MAX)) data.resize(65536);
    *content = std::move(data);
    return true;
}

// A chain's name as a file name: no "/", not hidden, not empty.
std::string file_name_of(const std::string& name) {
    // "a/b" becomes "a_b", ".." becomes "_.." and an empty name becomes "_", so the result stays
    // one entry inside the folder. Two chains can end up with the same name this way;
    // cli_write_outputs numbers such repeats.
    std::string n = name;
    for (char& c : n)
        if (c == '/') c = '_';
    if (n.empty() || n[0] == '.') n = "_" + n;
    return n;
}

// The bytes a chain is written with in `format`: in a format a player reads on past the
// chain's end, a chain without a stop code is completed with the 0xFF bytes playback
// sends after it, unless --as-is; either way a warning says so. `word` names the chain
// among several ("" for one chain alone).
std::vector<uint8_t> bytes_to_write(const ChainOutput& output, ChainFormat format, const std::vector<uint8_t>& bytes,
                                    const std::string& word, ChipId chip) {
    // Bytes pass through unchanged when the format is not one a player reads directly, or when the
    // stop code already lies inside the chain.
    if (!format_entry(format).player_reads || chain_summary(bytes, chip).stop_inside) return bytes;
    const std::string what = (output.out == "-" ? std::string("standard output") : output.out) +
                             (word.empty() ? std::string() : ": " + word);
    if (output.as_is) {
        cli_error("warning: " + what + ": the chain has no stop code; a player reading the array plays on past its "
                  "end into what follows it (written as it stands: --as-is)");
        return bytes;
    }
    // The count decides whether anything is reported: with 0 bytes added, the chain goes out as it
    // came and without a warning.
    int added = 0;
    std::vector<uint8_t> out = chain_with_stop_code(bytes, chip, &added);
    if (added == 0) return bytes;
    cli_error("warning: " + what + ": the chain has no stop code, and a player reading the array would play on past "
              "its end; " + std::to_string(added) + (added == 1 ? " byte" : " bytes") +
              " 0xFF added to complete the stop frame (--as-is writes the bytes as they stand)");
    return out;
}

}  // namespace

// The options are bound to the fields of input by reference and filled when the command line is
// parsed, so input must outlive this call. The chip field is not set here; the command has to fill
// it in before reading.
void add_chain_input(CLI::App* command, ChainInput& input, const std::string& help) {
    command->add_option("FILE", input.file, help)->required();
    command->add_option("--word", input.word, "The chain of a vocabulary to use, by name (see: words FILE)");
    command->add_option("--format", input.format, "Read FILE as this format: " + format_names())
        ->check(CLI::Validator(check_format, "FORMAT"));
    command->add_flag("--reverse-bits", input.reverse_bits, "Reverse the bit order of every byte read");
}

bool cli_read_vocabulary(const ChainInput& input, Vocabulary* vocabulary) {
    std::string content, reason;
    int64_t size = 0;
    std::string label = label_of(input.file);
    const bool piped = input.file == "-";
    // Both readers leave the same three results, so everything below treats a pipe and a file
    // alike.
    if (!(piped ? read_standard_input(&content, &size, &reason)
                : format_file_read(input.file, &content, &size, &reason))) {
        cli_error(label + ": " + reason);
        return false;
    }
    VocabularyRequest request(input.chip);
    request.label = label;
    request.name = input.file == "-" ? std::string("chain") : path_stem(input.file);
    // The full size of the input, which can be larger than content, since an input that is too
    // long is kept only in part.
    request.content_size = size;
    if (!input.format.empty()) {
        request.forced = true;
        // The result is not tested because the --format option has already passed the name through
        // check_format.
        format_from_name(input.format, &request.format);
    }
    std::string error;
    if (!read_vocabulary(content, request, vocabulary, &error)) {
        cli_error(error);
        return false;
    }
    // Only input that names its own chip can be refused here. Frame layouts differ between chips,
    // so reading on with the wrong one would give different frames from the same bits.
    if (vocabulary->names_chip && vocabulary->chip != input.chip) {
        cli_error(label + ": " + format_entry(vocabulary->format).reading + " of a " + chip_name(vocabulary->chip) +
                  " chain; read it with --chip " +
                  chip_name(vocabulary->chip));
        return false;
    }
    // The loop takes references because a warning may be replaced in place before it is printed.
    for (std::string& w : vocabulary->warnings) {
        // Standard input is read no further than the longest text, so its length past that is unknown.
        if (piped && size > FORMAT_FILE_MAX && w.rfind(label + " holds ", 0) == 0)
            w = label + " holds more than " + std::to_string(FORMAT_FILE_MAX) +
                " bytes; only the first 65536 are read, the rest is not read";
        cli_error("warning: " + w);
    }
    // Done after the format was read, so it changes the chain bytes and not the file's own text or
    // headers: a chain byte 0x01 becomes 0x80.
    if (input.reverse_bits)
        for (NamedChain& c : vocabulary->chains) c.bytes = bytes_bit_reversed(c.bytes);
    return true;
}

bool cli_pick_chain(const ChainInput& input, const Vocabulary& vocabulary, NamedChain* chain) {
    const std::string label = label_of(input.file);
    const size_t count = vocabulary.chains.size();
    const std::string listing = "brantholm-cli words " + (input.file == "-" ? std::string("FILE") : input.file);
    // Index 0 is right without --word, because that path goes on only when there is exactly one
    // chain.
    int index = 0;
    if (!input.word.empty()) {
        index = vocabulary_find(vocabulary, input.word);
        if (index < 0) {
            cli_error(label + ": no chain named \"" + input.word + "\" among its " + std::to_string(count) +
                      (count == 1 ? " chain" : " chains") + "; " + listing + " lists them");
            return false;
        }
    } else if (count != 1) {
        // A vocabulary with no chains also ends here, so index 0 below is never used on an empty
        // list.
        cli_error(label + " holds " + std::to_string(count) + " chains; pick one with --word NAME (" + listing +
                  " lists them)");
        return false;
    }
    *chain = vocabulary.chains[static_cast<size_t>(index)];
    // Not tested when the bits were already reversed, since the advice would be to use an option
    // that is in effect. It is a warning only: the chain is still returned as it stands.
    if (!input.reverse_bits && chain_looks_bit_reversed(chain->bytes, input.chip))
        cli_error("warning: " + label + (count > 1 ? ": " + chain->name : std::string()) +
                  " does not end at a stop code as it stands, but does with the bit order of every byte "
                  "reversed; --reverse-bits reads it so");
    return true;
}

bool cli_image_chip(const ChainInput& input, ChipId* chip) {
    // Standard input can be read only once; looking at it here would leave nothing for
    // cli_read_vocabulary.
    if (input.file == "-") return false;
    std::string content, reason, error;
    int64_t size = 0;
    // A file that cannot be read gives false without a message, because the command's own read of
    // the same file reports the reason. Plain text is turned away before any attempt to parse it.
    if (!format_file_read(input.file, &content, &size, &reason) || is_plain_text(content)) return false;
    // The request needs some chip to start from. It is never handed back as the answer, since
    // *chip is set only when the vocabulary tells its chip.
    VocabularyRequest request(ChipId::tms5220);
    request.label = input.file;
    request.content_size = size;
    if (!input.format.empty()) {
        request.forced = true;
        format_from_name(input.format, &request.format);
    }
    Vocabulary vocabulary;
    if (!read_vocabulary(content, request, &vocabulary, &error) || !vocabulary.tells_chip) return false;
    *chip = vocabulary.chip;
    return true;
}

bool cli_load_chain(const ChainInput& input) {
    Vocabulary vocabulary;
    NamedChain chain;
    // The shared buffer is touched only after both steps succeed, so a failed load leaves the
    // current chain and its path as they were.
    if (!cli_read_vocabulary(input, &vocabulary) || !cli_pick_chain(input, vocabulary, &chain)) return false;
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!chain.bytes.empty()) std::memcpy(chain_buffer.bytes, chain.bytes.data(), chain.bytes.size());
    chain_buffer.chain_length = static_cast<int32_t>(chain.bytes.size());
    // A path that does not fit along with its closing zero is replaced by "-" as a whole, because
    // a shortened path could name a different file.
    std::snprintf(chain_path, CHAIN_PATH_SIZE, "%s", input.file.size() < CHAIN_PATH_SIZE ? input.file.c_str() : "-");
    return true;
}

// Like add_chain_input, this binds the options to the fields by reference, so output must live
// until parsing is done.
void add_chain_output(CLI::App* command, ChainOutput& output, const std::string& help) {
    command->add_option("OUT", output.out, help)->required();
    command->add_option("--to", output.to, "Write this format: " + format_names())
        ->check(CLI::Validator(check_format, "FORMAT"));
    command->add_option("--name", output.name, "Array name in C, Arduino and Python output (default: the chain's name)");
    command->add_flag("--as-is", output.as_is,
                      "Write a chain without a stop code as it stands in C and Arduino output (else its stop frame is added)");
}

bool cli_output_format(const ChainOutput& output, ChainFormat* format) {
    if (!output.to.empty() && !format_from_name(output.to, format)) {
        cli_error(check_format(output.to));
        return false;
    }
    // Runs only without --to. If the extension decides, *format is already set by the call in the
    // condition; if not, raw bytes are the fallback.
    if (output.to.empty() && !format_from_extension(output.out, format)) *format = bytes_format_entry().id;
    // Tested after both ways of choosing, since an extension can lead to a read-only format just
    // as --to can.
    if (!format_writable(*format)) {
        cli_error(output.out + ": " + format_entry(*format).title_en + " files are not written from chains");
        return false;
    }
    return true;
}

bool cli_write_output(const ChainOutput& output, const std::vector<uint8_t>& bytes, const std::string& name,
                      ChipId chip) {
    ChainFormat format;
    // Settled before anything is written, so a refused format leaves an existing OUT untouched.
    if (!cli_output_format(output, &format)) return false;
    const std::string& named = output.name.empty() ? name : output.name;
    return cli_write_file(output.out, write_chain(bytes_to_write(output, format, bytes, "", chip), format, named, chip));
}

bool cli_write_output_chain(const ChainOutput& output, const std::string& name, ChipId chip) {
    std::vector<uint8_t> bytes(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
    return cli_write_output(output, bytes, name, chip);
}

bool cli_write_outputs(const ChainOutput& output, const std::vector<NamedChain>& chains, ChipId chip) {
    namespace fs = std::filesystem;
    // The filesystem calls below report through this code instead of throwing.
    std::error_code ec;
    ChainFormat by_extension;
    bool has_extension = format_from_extension(output.out, &by_extension);
    // An existing folder counts as one even if its name ends like a file. A name that does not
    // exist yet is taken for a folder when its extension names no format. Standard output is never
    // a folder.
    bool folder = output.out != "-" && (fs::is_directory(output.out, ec) || !has_extension);
    ChainFormat format;
    // Comes before the folder is made, so that a refused format does not leave a new empty folder
    // behind.
    if (!cli_output_format(output, &format)) return false;
    if (!folder) {
        if (!format_holds_several(format)) {
            cli_error(output.out + ": a " + format_name(format) +
                      " file holds one chain; give a folder for one file per chain, or a C, Arduino or Python file");
            return false;
        }
        // A copy, because completing stop codes changes the bytes and the caller's chains are
        // const. Each chain keeps its own name in the file; --name is not used for several chains.
        std::vector<NamedChain> written = chains;
        for (NamedChain& c : written) c.bytes = bytes_to_write(output, format, c.bytes, chains.size() > 1 ? c.name : "", chip);
        return cli_write_file(output.out, write_vocabulary(written, format, chip));
    }
    // Remembers whether this call created the folder, so that a failed write removes only a folder
    // that was not there before.
    const bool made = !fs::exists(output.out, ec) && fs::create_directories(output.out, ec);
    // One test covers both a folder that could not be made and a path that exists as something
    // else. The second case may carry no system error, hence the fixed text.
    if (!fs::is_directory(output.out, ec)) {
        cli_error(output.out + ": " + (ec ? ec.message() : std::string("Not a directory")));
        return false;
    }
    // Every file, or none when one of them cannot be written.
    std::vector<OutputFile> files;
    std::set<std::string> used;
    for (const NamedChain& c : chains) {
        std::string base = file_name_of(c.name), file = base;
        // Numbers repeats from 2: three chains named "yes" give yes, yes_2 and yes_3. The final
        // names go into the set, so a later chain that is really named "yes_2" becomes yes_2_2
        // instead of replacing a file.
        for (int n = 2; used.count(file); n++) file = base + "_" + std::to_string(n);
        used.insert(file);
        std::string path = (fs::path(output.out) / (file + format_extension(format))).string();
        // Inside the file the chain keeps its original name; only the file name is cleaned and
        // numbered. Nothing reaches the disk yet, as the files are gathered for one write that
        // succeeds or fails as a whole.
        files.push_back({path, write_chain(bytes_to_write(output, format, c.bytes, c.name, chip), format, c.name, chip)});
    }
    if (cli_write_files(files)) return true;
    if (made) fs::remove(output.out, ec);  // only when still empty
    return false;
}
