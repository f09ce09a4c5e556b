// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/say_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "chain/chain_format.h"
#include "cli/chain_input.h"
#include "recording/target_intelligibility.h"
#include "cli/chip_option.h"
#include "cli/number_check.h"
#include "cli/cli_io.h"
#include "recording/speech_input.h"
#include "cli/target_option.h"
#include "formats/chain_formats.h"
#include "formats/vocabulary.h"
#include "tts/speech_voices.h"
#include "tts/text_to_chain.h"
#include "tts/word_list.h"

namespace {

namespace fs = std::filesystem;

// Speaks text through the speech library and encodes it as chains, for one text or for a list of
// words, and prints the voices to choose from. say() settles the chip, the output and the allowed
// option combinations, then hands over to say_one or say_all. Both use say_chain, which leaves its
// result as the open chain in the shared chain_buffer, so that chain has to be written or copied
// before the next call. The report lines gather in a string that goes to standard error only after
// the output has been written.
struct SayArguments {
    std::string text, from_file, all;
    ChainOutput output;  // OUT, --to, --name
    VoiceOptions voice;
    EncoderOptions encoding{ChipId::tms5220};  // --chip sets it
    bool no_repeat = false;
    ChipId chip = ChipId::tms5220;
};

// 1,048,576 bytes. The limit also ends the reading of a standard input that would go on without
// end.
constexpr size_t WORD_LIST_MAX = 1 << 20;

// Appends to `contents`; the path "-" stands for standard input. Returns false after a message.
bool read_list(const std::string& path, std::string& contents) {
    // A file is read only when it is a regular one: a FIFO without a writer is not waited on.
    std::FILE* file = stdin;
    if (path != "-") {
        int fd = -1;
        std::string reason;
        if (!open_regular_file(path, &fd, reason)) {
            cli_error(path + ": " + reason);
            return false;
        }
        // From here the stream owns the descriptor, and fclose closes both. Only when fdopen fails
        // does the descriptor have to be closed by hand.
        file = ::fdopen(fd, "rb");
        if (file == nullptr) {
            // errno is read before close, which may change it.
            cli_error(path + ": " + std::strerror(errno));
            ::close(fd);
            return false;
        }
    }
    char piece[4096];
    size_t n;
    // Reading stops once the limit is passed, so `contents` exceeds it by at most one piece. That
    // excess is what the check below goes by; a list of exactly the limit is accepted.
    while ((n = std::fread(piece, 1, sizeof piece, file)) > 0 && contents.size() <= WORD_LIST_MAX)
        contents.append(piece, n);
    // Must be asked before fclose, after which the stream may not be used.
    const bool failed = std::ferror(file) != 0;
    // Standard input was not opened here and stays open.
    if (file != stdin) std::fclose(file);
    if (failed || contents.size() > WORD_LIST_MAX) {
        cli_error(path + (failed ? ": cannot be read" : ": longer than 1 MB, not a word list"));
        return false;
    }
    return true;
}

// The chain for `text` as the open chain, with the lines on it added to *said (printed
// once the chain is written); false after a message.
bool say_chain(const std::string& text, const SayArguments& a, const std::string& what, std::string* said) {
    // `speech` is kept after encoding because the intelligibility estimate compares it with the
    // frames.
    std::vector<float> speech;
    std::vector<LpcFrame> frames;
    std::string error;
    EncodeStats stats;
    if (!text_to_speech(text, a.voice, speech, error)) {
        cli_error(what + error);
        return false;
    }
    frames = encode_speech(speech, a.encoding, &stats);
    // Makes the frames the open chain. The summary below and the copy that say_all takes from
    // chain_buffer depend on this step.
    if (!frames_to_chain(frames, error, a.chip)) {
        cli_error(what + error);
        return false;
    }
    // The counts of the chain as written, parsed back.
    const std::string line = cli_escaped(what);
    *said += line + cli_chain_summary(a.chip) + "\n" + line + target_summary(frames, a.encoding.target, a.chip) + "\n";
    // trimmed_front goes along because with --trim the frames may start later than the speech they
    // are compared with.
    const std::string heard = intelligibility_summary(
        target_intelligibility(speech, frames, a.encoding.target, a.chip, stats.trimmed_front), a.encoding.target);
    // An empty estimate adds no line.
    if (!heard.empty()) *said += line + heard + "\n";
    return true;
}

// What was said of the chains, once they are written.
int written(bool ok, const std::string& said) {
    // A failed write drops the report, so it does not speak of chains that were not written.
    if (!ok) return 1;
    std::fputs(said.c_str(), stderr);
    return 0;
}

// The chain is named after OUT's file name, or after its words when it goes to standard output.
int say_one(const SayArguments& a) {
    const std::string name = a.output.out == "-" ? word_name(a.text) : path_stem(a.output.out);
    std::string said;
    // A single text needs no place in front of its messages, hence the empty `what`.
    if (!say_chain(a.text, a, "", &said)) return 1;
    return written(cli_write_output_chain(a.output, name, a.chip), said);
}

// Every line is said and encoded before the first file is written, so that a line that
// fails leaves the folder as it was.
int say_all(const SayArguments& a) {
    std::string contents, error;
    std::vector<SpokenWord> words;
    if (!read_list(a.from_file, contents)) return 1;
    if (!word_list_parse(contents, words, error)) {
        cli_error(a.from_file + ": " + error);
        return 1;
    }
    std::vector<NamedChain> chains;
    std::string said;
    for (const SpokenWord& word : words) {
        if (!say_chain(word.text, a, a.from_file + ": line " + std::to_string(word.line) + " (" + word.name + "): ",
                       &said))
            return 1;
        NamedChain chain;
        chain.name = word.name;
        // The bytes are copied because the next say_chain replaces the open chain.
        chain.bytes.assign(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
        chain.line = word.line;
        chains.push_back(std::move(chain));
    }
    ChainOutput output = a.output;
    if (!a.all.empty()) {
        // --all: always a folder, whatever its name looks like.
        output.out = a.all;
        std::error_code ec;
        // True only when this call created the folder, so that a failed write does not remove one
        // that was there before.
        const bool made = !fs::exists(a.all, ec) && fs::create_directories(a.all, ec);
        // Catches both a folder that could not be created, where ec holds the reason, and an
        // existing file of that name, where ec is clear and the fixed text is used.
        if (!fs::is_directory(a.all)) {
            cli_error(a.all + ": " + (ec ? ec.message() : std::string("not a folder")));
            return 1;
        }
        if (cli_write_outputs(output, chains, a.chip)) return written(true, said);
        if (made) fs::remove(a.all, ec);  // only when still empty
        return 1;
    }
    return written(cli_write_outputs(output, chains, a.chip), said);
}

// Returns the exit status. The options are checked before any speech is made, so a wrong
// combination costs no encoding time and writes nothing.
int say(SayArguments& a) {
    a.encoding.repeat = !a.no_repeat;
    // The target can change the chip, so it is settled first and then copied to the encoder.
    // Encoding, packing and writing must agree on one layout.
    a.chip = target_chip(a.encoding.target, a.chip);  // talkie reads the tms5220 layout
    a.encoding.chip = a.chip;
    // A reference, so that the swap below also reaches the writers through a.output. `say
    // --from-file w.txt out.h` puts "out.h" into TEXT; the swap moves it to OUT and leaves the
    // text empty. With two words nothing is swapped, and the leftover text is refused further
    // down.
    std::string& out = a.output.out;
    // With --from-file the one word given is the output.
    if (!a.from_file.empty() && out.empty()) out.swap(a.text);
    ChainFormat format;
    // Comes after the swap because the format may depend on OUT's extension.
    if (!cli_output_format(a.output, &format)) return 1;
    if (!a.from_file.empty()) {
        if (!a.text.empty()) {
            cli_error("--from-file takes the words from the file, not \"" + a.text + "\"");
            return 1;
        }
        // Equal means both missing or both given; exactly one of --all and OUT must be set.
        if (a.all.empty() == out.empty()) {
            cli_error(out.empty() ? "--from-file needs --all OUTDIR, or OUT a C, Arduino or Python file"
                                  : "--all writes into OUTDIR; \"" + out + "\" is one too many");
            return 1;
        }
        // Every line of the list names its own chain.
        if (!a.output.name.empty()) {
            cli_error("--name names one chain; with --from-file each line names its own (NAME: text)");
            return 1;
        }
        // Before anything is said: a list into one file needs a format that holds several.
        if (!out.empty() && !format_holds_several(format)) {
            cli_error(out + ": a " + std::string(format_name(format)) +
                      " file holds one chain; give --all OUTDIR for one file per line, or a C, Arduino or Python file");
            return 1;
        }
        return say_all(a);
    }
    if (!a.all.empty()) {
        cli_error("--all needs --from-file WORDS");
        return 1;
    }
    // Positional words fill TEXT first, so a lone word leaves OUT empty and ends here as well.
    if (out.empty()) {
        cli_error("say needs TEXT and OUT");
        return 1;
    }
    return say_one(a);
}

int voices() {
    std::vector<SpeechVoice> list;
    std::vector<std::string> variants;
    std::string error;
    if (!speech_voices(list, variants, error)) {
        cli_error(error);
        return 1;
    }
    for (const SpeechVoice& v : list) {
        std::string languages;
        // The languages of a voice are joined by blanks. A text longer than the 24 columns is not
        // cut but pushes the name to the right.
        for (const std::string& l : v.languages) languages += (languages.empty() ? "" : " ") + l;
        std::printf("%-24s %s\n", languages.c_str(), v.name.c_str());
    }
    std::printf("\nvariants, added to a voice as +NAME (en+f3, fr+m2):\n");
    std::string line;
    for (const std::string& v : variants) {
        // The sum leaves out the blank that joins the names: a line of 70 characters still takes a
        // name of 6 and becomes 77 long.
        if (line.size() + v.size() > 76) {
            std::printf("%s\n", line.c_str());
            line.clear();
        }
        line += (line.empty() ? "  " : " ") + v;
    }
    // Prints the last line, which the loop leaves unprinted.
    if (!line.empty()) std::printf("%s\n", line.c_str());
    return 0;
}

}  // namespace

void add_say_command(CLI::App& app) {
    // Shared with the callback, which runs during the parse, when this function has already
    // returned.
    auto a = std::make_shared<SayArguments>();
    CLI::App* say_app = app.add_subcommand("say", "Say a text through the speech library and encode it as a chain");
    // Neither TEXT nor OUT is marked as required, because the --from-file form leaves out one or
    // both; say() checks them itself.
    say_app->add_option("TEXT", a->text, "The words to say");
    say_app->add_option("OUT", a->output.out,
                        "Chain file to write (format from --to or its extension), or - for standard output");
    say_app->add_option("--voice", a->voice.voice, "Voice: a language as `voices` lists it, +variant after it")
        ->default_val("en");
    say_app->add_option("--speed", a->voice.speed, "Words per minute")
        ->check(CLI::Range(SPEECH_SPEED_MIN, SPEECH_SPEED_MAX));
    say_app->add_option("--pitch", a->voice.pitch, "Base pitch, 0..100 (50 normal)")
        ->check(CLI::Range(0, SPEECH_PITCH_MAX));
    say_app->add_option("--pitch-range", a->voice.pitch_range, "Pitch range, 0 (monotone)..100 (50 normal)")
        ->check(CLI::Range(0, SPEECH_PITCH_MAX));
    say_app->add_option("--word-gap", a->voice.word_gap, "Pause added between words, in 10 ms")
        ->check(CLI::Range(0, SPEECH_WORD_GAP_MAX));
    say_app->add_option("--pitch-offset", a->encoding.pitch_offset, "Pitch index steps added to voiced frames");
    say_app->add_option("--pitch-override", a->encoding.pitch_override, "Every voiced frame takes this pitch index")
        ->check(CLI::Range(1, 63));
    say_app->add_option("--gain", a->encoding.gain, "Energy index steps added to speaking frames")
        ->check(CLI::Range(-14, 14));
    say_app->add_option("--unvoiced-threshold", a->encoding.unvoiced_threshold,
                        "Periodicity below which a frame is unvoiced (default 0.4)")
        ->check(finite_range(0.0, 1.0));
    // Stored as the negative; say() turns it into encoding.repeat.
    say_app->add_flag("--no-repeat", a->no_repeat, "Never use repeated frames");
    say_app->add_flag("--trim", a->encoding.trim, "Drop leading and trailing silence");
    add_chip_option(say_app, &a->chip, "--chip", "Chip the chain is made for");
    add_target_options(say_app, &a->encoding);
    say_app->add_option("--to", a->output.to, "Output format: bin, hex, c, arduino, python, frames");
    say_app->add_option("--name", a->output.name, "Array name in C, Arduino and Python output (default: OUT's name)");
    say_app->add_option("--from-file", a->from_file,
                        "Words to say, one a line (\"NAME: text\" or text): into --all OUTDIR, or into OUT when it is "
                        "a C, Arduino or Python file");
    say_app->add_option("--all", a->all, "With --from-file: the folder that gets one chain file per line");
    // say() changes the arguments it is given, swapping TEXT and OUT or replacing the chip, so it
    // works on the shared object and not on a constant one.
    say_app->callback([a] { throw CLI::RuntimeError(say(*a)); });
}

void add_voices_command(CLI::App& app) {
    CLI::App* voices_app = app.add_subcommand("voices", "List the speech library's voices and variants");
    voices_app->callback([] { throw CLI::RuntimeError(voices()); });
}
