// SPDX-License-Identifier: GPL-3.0-or-later
// The frame text: a chain as one line per frame, the frame list's rows,
//   # brantholm frame text ...          header comment (any "#" line is a comment)
//   # name: HELLO                       the chain's name
//   # chip: tms5220                     the chip whose layout and tables the frames are for
//    001    09     _    40    12  25  07  08  09  10  11  03  04  05
//    002    15                          the stop line; nothing may follow it
// Fields, separated by blanks: frame number (not read back: frames follow in line order),
// energy, repeat ("_" or 0 for 0, 1), pitch, k1..k10. "<>" marks a field the frame does
// not carry; it reads as 0, as do fields left off at the end of a line. A text of more than
// 65,536 frames is refused.
#include <cctype>
#include <string>

#include "formats/format_registry.h"
#include "formats/frame_stream.h"

namespace {

// Recognises, reads and writes chains as text, one frame per line. Reading goes line by line
// through for_lines, whose callback returns false to stop; a line is trimmed, split into words,
// checked against the ranges of the current chip and collected as a frame, and the frames are
// encoded into bytes only after the last line. Writing goes the other way: the bytes are decoded
// and each frame becomes a row. Both directions must use the same chip layout, so the writer puts
// the chip line ahead of the rows and the reader refuses one that comes later.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') i++;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool number(std::string_view w, int* value) {
    // Six digits at most, so the value stays within 999999 and cannot overflow an int. Signs are
    // refused with the other non-digits, so a value is never negative and later checks need only
    // an upper bound.
    if (w.empty() || w.size() > 6) return false;
    int v = 0;
    for (char c : w) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// A chain's parse stops after this many frames: the ones after it could never play.
constexpr size_t FRAMES_MAX = 65536;

constexpr const char* FIELD_NAMES[14] = {"frame", "energy", "repeat", "pitch", "k1", "k2", "k3",
                                         "k4",    "k5",     "k6",     "k7",    "k8", "k9", "k10"};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

template <typename F>
void for_lines(std::string_view s, F f) {
    int line = 1;
    size_t i = 0;
    // `<=` gives the empty line after a final newline too, and one empty line for empty content.
    // Callers skip blank lines, so neither matters to them.
    while (i <= s.size()) {
        size_t end = s.find('\n', i);
        if (end == std::string_view::npos) end = s.size();
        if (!f(line, s.substr(i, end - i))) return;
        i = end + 1;
        line++;
    }
}

}  // namespace

// Accepts a text by its header, or by rows that all look like frames with at least one "<>" or "_"
// among them. The marks are required because plain columns of numbers would pass the row test
// alone.
bool looks_like_frame_text(std::string_view content) {
    bool header = false, first = true, marks = false, rows = true;
    for_lines(content, [&](int, std::string_view line) {
        std::string_view t = trim(line);
        if (t.empty()) return true;
        // Only the first line that is not blank can be the header. Once found it decides, even if
        // a bad row ends the scan, so the reader can then report that row.
        if (first && t.rfind("# brantholm frame text", 0) == 0) header = true;
        first = false;
        if (t[0] == '#') return true;
        std::vector<std::string_view> w = words(t);
        int v;
        if (w.size() < 2 || w.size() > 14 || !number(w[0], &v) || !number(w[1], &v)) rows = false;
        for (std::string_view x : w)
            if (x == "<>" || x == "_") marks = true;
        return rows;
    });
    return header || (rows && marks);
}

// Builds one chain from the text. Inside the callback, `return ok = out.fail(...)` records the
// line and reason, stops the scan and marks the read as failed in one step; a plain `return true`
// goes on to the next line. After a failure no chain is added to the result.
TextRead read_frame_text(std::string_view content, ChipId chip) {
    TextRead out;
    out.chip = chip;
    NamedChain chain;
    std::vector<LpcFrame> frames;
    bool stopped = false;
    int stop_line = 0;
    bool ok = true;
    for_lines(content, [&](int line, std::string_view text) {
        std::string_view t = trim(text);
        if (t.empty()) return true;
        if (t[0] == '#') {
            std::string_view c = trim(t.substr(1));
            if (c.rfind("name:", 0) == 0) chain.name = std::string(trim(c.substr(5)));
            if (c.rfind("chip:", 0) == 0) {
                // The chip sets the pitch range and the layout of the encoding, so changing it
                // after a frame was checked would leave that frame judged by another chip's
                // limits.
                if (!frames.empty() || stopped) return ok = out.fail(line, "the chip line stands before the frames");
                std::string name(trim(c.substr(5)));
                if (!chip_from_name(name, &out.chip))
                    return ok = out.fail(line, "unknown chip \"" + name + "\" (" + chip_name_list("|") + ")");
                out.names_chip = true;
            }
            return true;
        }
        std::vector<std::string_view> w = words(t);
        if (w.size() > 14) return ok = out.fail(line, "more than 14 fields");
        // Blank and comment lines have returned by now, so they may still follow the stop line.
        if (stopped)
            return ok = out.fail(line, "a frame after the stop line (line " + std::to_string(stop_line) + ")");
        // Zeros stand for the fields a line leaves off and for the marks skipped below.
        int values[14] = {};
        for (size_t i = 0; i < w.size(); i++) {
            std::string_view x = w[i];
            // The marks count from the third field on: the frame number and energy must be digits,
            // so "001 <>" is refused.
            if (i >= 2 && x == "<>") continue;
            if (i == 2 && x == "_") continue;
            if (!number(x, &values[i]))
                return ok = out.fail(line, std::string(FIELD_NAMES[i]) + ": \"" + std::string(x.substr(0, 12)) +
                                               "\" is not a number");
        }
        if (w.size() < 2) return ok = out.fail(line, "a frame line holds its number and its energy at least");
        LpcFrame f{};
        f.energy = values[1];
        f.repeat = values[2];
        f.pitch = values[3];
        for (int k = 1; k <= 10; k++) f.k[k] = values[3 + k];
        auto range = [&](int i, int value, int max) {
            if (value <= max) return true;
            return ok = out.fail(line, std::string(FIELD_NAMES[i]) + " is " + std::to_string(value) +
                                           "; it runs from 0 to " + std::to_string(max));
        };
        // The stop line passes these checks too. An energy of 16 fails here, and the first field
        // out of range is the one reported.
        if (!range(1, f.energy, 15) || !range(2, f.repeat, 1) || !range(3, f.pitch, chip_layout(out.chip).pitch_max)) return false;
        for (int k = 1; k <= 10; k++)
            if (!range(3 + k, f.k[k], K_MAX[k])) return false;
        if (f.energy == STOP_ENERGY) {
            stopped = true;
            stop_line = line;
            return true;
        }
        // The fields the frame does not carry are not written.
        if (f.energy == 0) f = LpcFrame{};
        // A repeated frame uses the coefficients before it, so any typed on its line are cleared.
        // Silence was reset just above, its repeat flag included.
        if (f.repeat != 0)
            for (int& k : f.k) k = 0;
        // An unvoiced frame carries k1 to k4 only: with pitch 0, a typed k5 of 3 becomes 0.
        if (f.pitch == 0)
            for (int k = 5; k <= 10; k++) f.k[k] = 0;
        if (frames.empty()) chain.line = line;
        // Tested after the stop line is handled, so 65,536 frames followed by a stop line are
        // accepted and a further frame is refused.
        if (frames.size() >= FRAMES_MAX)
            return ok = out.fail(line, "frame " + std::to_string(frames.size() + 1) +
                                           ": a chain holds at most 65536 frames");
        frames.push_back(f);
        return true;
    });
    if (!ok) return out;
    int dropped = 0;
    // The frame limit does not ensure a fit: 65,536 bytes give 65,536 frames only 8 bits each,
    // less the ending. Frames that overrun are left out with a note, and the read still succeeds.
    chain.bytes = chain_frames_write(frames, &dropped, out.chip);
    chain.source_length = static_cast<int64_t>(chain.bytes.size());
    if (dropped > 0)
        out.notes.push_back(std::to_string(dropped) +
                            " frames do not fit before the ending in 65536 bytes and are left out");
    out.chains.push_back(std::move(chain));
    out.ok = true;
    return out;
}

namespace {

// The header, the name and chip lines, one row per frame before the stop code, and the
// stop row's number and energy.
std::string write_frame_text(const std::vector<NamedChain>& chains, ChipId chip) {
    // front() needs at least one chain; a format that holds a single chain is handed exactly one.
    const std::vector<uint8_t>& bytes = chains.front().bytes;
    const std::string& name = chains.front().name;
    // This line must begin with "# brantholm frame text", the words looks_like_frame_text tests
    // for.
    std::string out = std::string("# brantholm frame text: one line per frame of a ") + chip_layout(chip).label +
                      " LPC chain\n";
    out += "# fields: frame energy repeat pitch k1 k2 k3 k4 k5 k6 k7 k8 k9 k10"
           " (\"_\" is repeat 0, \"<>\" a field the frame does not carry)\n";
    if (!name.empty()) out += "# name: " + name + "\n";
    out += std::string("# chip: ") + chip_name(chip) + "\n";
    ChainFrames read = chain_frames_read(bytes, chip);
    for (size_t i = 0; i < read.frames.size(); i++) out += frame_row_text(static_cast<int>(i), read.frames[i]) + "\n";
    LpcFrame stop{};
    stop.energy = STOP_ENERGY;
    std::string end = frame_row_text(static_cast<int>(read.frames.size()), stop);
    // The first 10 characters are the number, padded to 8 columns, and the two digits of the
    // energy. The row is written even when decoding ended at the frame limit.
    out += end.substr(0, 10) + "\n";
    return out;
}

}  // namespace

// `frames_only` is set because the rows end at the stop code, so bytes after it are lost in this
// text. With no `write_back`, a changed chain is saved by writing the whole text anew, and
// comments typed into the old file are not kept.
const ChainFormatEntry frame_text_format = {
    .id = ChainFormat::Frames,
    .name = "frames",
    .extensions = ".frames",
    .title_fr = "Texte de trames",
    .title_en = "Frame text",
    .reading = "frame text",
    .kind = FormatKind::Text,
    .frames_only = true,
    .rank = 30,
    .suggested = looks_like_frame_text,
    .suggestion_decides = true,
    .read = read_frame_text,
    .write = write_frame_text,
};
