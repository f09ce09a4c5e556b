// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/vocabulary.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "formats/format_file.h"
#include "formats/format_registry.h"
#include "formats/frame_stream.h"

namespace {

// Turns a file's bytes into named chains, and finds one of those chains by name. read_vocabulary
// resets the result, then follows the forced format or lets the content decide: plain text goes to
// the suggested text readers, other content to read_binary. Each successful path ends in
// take_text, which copies a reader's result, or in read_raw, which makes a single chain of the
// bytes. Those two append their warnings and notes to the shared Vocabulary, and messages about
// the choice of format are then inserted in front, so they must be added afterwards.
const char* reader_name(ChainFormat format) { return format_entry(format).reading; }

// The limit is spelled out in the message, so it does not follow a change of TEXT_CHAIN_MAX.
std::string cut_warning(const std::string& what, int64_t length) {
    return what + " holds " + std::to_string(length) + " bytes; only the first 65536 are read";
}

// Adds exactly one chain, even for empty content, and cannot fail. It leaves out->chip as
// read_vocabulary set it.
void read_raw(std::string_view content, const VocabularyRequest& request, Vocabulary* out) {
    NamedChain chain;
    size_t n = content.size() < static_cast<size_t>(TEXT_CHAIN_MAX) ? content.size() : TEXT_CHAIN_MAX;
    chain.bytes.assign(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(n));
    // The length comes from the whole file when the caller passed only its start. With
    // content_size 100000 the chain keeps the capped bytes but reports 100000, and that number
    // triggers the cut warning below.
    chain.source_length = request.content_size >= 0 ? request.content_size : static_cast<int64_t>(content.size());
    chain.name = request.name.empty() ? "chain" : request.name;
    if (chain.source_length > TEXT_CHAIN_MAX) {
        out->warnings.push_back(cut_warning(request.label, chain.source_length));
        out->notes.push_back({VocabularyNote::Cut, "", 0, chain.source_length});
    }
    out->format = ChainFormat::Raw;
    out->chains.push_back(std::move(chain));
}

// `shift` is the number of bytes skipped before the text the reader saw. The reader's offsets
// count from there, while the stored ones must count from the start of the file. The chains are
// moved out of `read`, which is spent afterwards.
void take_text(TextRead&& read, ChainFormat format, size_t shift, const VocabularyRequest& request, Vocabulary* out) {
    out->format = format;
    out->names_chip = read.names_chip;
    out->tells_chip = read.tells_chip;
    // A chip from the reader counts only when one of its two flags is set; otherwise the request's
    // layout stands.
    out->chip = read.names_chip || read.tells_chip ? read.chip : request.chip;
    for (std::string& note : read.notes) out->warnings.push_back(request.label + ": " + note);
    for (const LeftOut& l : read.left_out) out->notes.push_back({VocabularyNote::LeftOut, l.name, l.line, 0, l.not_bytes});
    int unnamed = 0;
    // Counted before any chain is named, because the first unnamed chain already needs to know
    // whether it is alone. With base "words", one unnamed chain becomes "words", while two become
    // "words_1" and "words_2"; named chains between them use up no number.
    for (const NamedChain& c : read.chains) unnamed += c.name.empty();
    int seen = 0;
    // Unnamed lists are named after the file, so that reading the file again finds them
    // under the same names.
    std::string base = !request.name.empty()  ? request.name
                       : !request.label.empty() ? path_stem(request.label)
                                                : std::string("chain");
    for (NamedChain& c : read.chains) {
        if (c.name.empty()) c.name = unnamed == 1 ? base : base + "_" + std::to_string(++seen);
        if (c.source_length > TEXT_CHAIN_MAX) {
            out->warnings.push_back(cut_warning(request.label + ": " + c.name, c.source_length));
            out->notes.push_back({VocabularyNote::Cut, c.name, c.line, c.source_length});
        }
        // A pair of zeros means the chain has no place in the source and must stay zero. An empty
        // array at 40..40 does have a place, so with a shift of 3 it moves to 43..43.
        if (c.values_begin != c.values_end || c.values_begin != 0) {
            c.values_begin += shift;
            c.values_end += shift;
        }
        // The size has a place only when its range is not empty, so an equal pair is left alone.
        if (c.size_begin != c.size_end) {
            c.size_begin += shift;
            c.size_end += shift;
        }
        out->chains.push_back(std::move(c));
    }
}

bool contains(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

// The start of a file cut anywhere: without a UTF-8 character cut at its end.
std::string_view text_start(std::string_view s) {
    size_t end = s.size();
    for (size_t k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(s[end - 1]) & 0x80); k++) end--;
    return s.substr(0, end);
}

// The entries of `kind` that detection tries on `content`, lowest rank first.
std::vector<const ChainFormatEntry*> suggested_entries(FormatKind kind, std::string_view content) {
    std::vector<const ChainFormatEntry*> out;
    for (const ChainFormatEntry* e : format_entries())
        if (e->kind == kind && e->read && e->suggested && e->suggested(content)) out.push_back(e);
    // The sort is stable, so entries of equal rank keep the order of the registry.
    std::stable_sort(out.begin(), out.end(),
                     [](const ChainFormatEntry* a, const ChainFormatEntry* b) { return a->rank < b->rank; });
    return out;
}

// The format a text's marks point to, when it cannot be read whole: the one whose marks
// decide, else the first detection would try.
ChainFormat closest_by_marks(std::string_view text) {
    std::vector<const ChainFormatEntry*> tries = suggested_entries(FormatKind::Text, text);
    // Entries come lowest rank first, so if several have deciding marks the lowest rank wins. With
    // no suggestion at all the bytes format is the answer.
    for (const ChainFormatEntry* e : tries)
        if (e->suggestion_decides) return e->id;
    return tries.empty() ? bytes_format_entry().id : tries.front()->id;
}

// The variant of `entry` whose marks `text` has, else `entry` itself.
const ChainFormatEntry& variant_read(const ChainFormatEntry& entry, std::string_view text) {
    // Variants are matched by address, so `entry` must be the registry's own object, not a copy.
    // The caller uses the result only for the format id; the text is not parsed again.
    for (const ChainFormatEntry* e : format_entries())
        if (e->variant_of == &entry && e->variant_marks && e->variant_marks(text)) return *e;
    return entry;
}

// Reads binary content: with the first binary format that recognises and reads it, else as
// raw bytes (with a warning when a binary format recognised it but could not read it).
void read_binary(std::string_view content, const VocabularyRequest& request, Vocabulary* out) {
    // Both outcomes return, so only the suggestion of lowest rank is tried. The code after the
    // loop runs when no binary format suggests itself.
    for (const ChainFormatEntry* e : suggested_entries(FormatKind::Binary, content)) {
        TextRead read = e->read(content, request.chip);
        if (read.ok) {
            take_text(std::move(read), e->id, 0, request, out);
            return;
        }
        read_raw(content, request, out);
        // Put in front so that the reason for reading raw bytes comes before a cut warning that
        // read_raw may have added.
        out->warnings.insert(out->warnings.begin(), request.label + " looks like " + e->reading + " but does not read as it (" +
                                                        read.fail_reason + "); it is read as raw bytes");
        return;
    }
    read_raw(content, request, out);
}

// Says that text was read from a file whose name calls it binary: bytes that all happen to
// be printable (hex digits) are a chain's bytes as well as a text.
void tell_reading(const VocabularyRequest& request, Vocabulary* out) {
    // Gets its value only when format_from_extension succeeds; the order of the tests below keeps
    // it from being read before that. out->format must already be set, so take_text has to run
    // first.
    ChainFormat named;
    if (!format_from_extension(request.label, &named) || format_entry(named).kind == FormatKind::Text ||
        format_entry(out->format).kind != FormatKind::Text)
        return;
    const ChainFormatEntry& by_name = format_entry(named);
    out->warnings.insert(out->warnings.begin(),
                         request.label + ": its name says " + by_name.reading + ", but it holds only text: read as " +
                             format_entry(out->format).reading + " (--format " + by_name.name +
                             " reads its bytes as they stand)");
    VocabularyNote note{VocabularyNote::ReadAs, format_entry(out->format).reading};
    note.format = out->format;
    note.named = named;
    out->notes.insert(out->notes.begin(), note);
}

}  // namespace

bool is_plain_text(std::string_view s) {
    if (s.empty()) return false;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || (c >= 0x20 && c < 0x7F)) {
            i++;
            continue;
        }
        // A UTF-8 sequence of two to four bytes.
        int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        // A sequence running past the end makes the whole input not plain text. For C3 A9 at index
        // 0, 0 + 1 is below the size 2 and passes; a lone C3 gives 1 >= 1 and fails.
        if (more < 0 || i + static_cast<size_t>(more) >= s.size()) return false;
        for (int k = 1; k <= more; k++)
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

bool read_vocabulary(std::string_view content, const VocabularyRequest& request, Vocabulary* out, std::string* error) {
    *out = Vocabulary{};
    out->chip = request.chip;
    // A negative content_size means the caller passed the complete file.
    bool whole = request.content_size < 0 || request.content_size <= static_cast<int64_t>(content.size());
    // A UTF-8 byte order mark is no part of a text.
    size_t shift = content.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // Text readers get `text`, while raw and binary reading get `content`, so a byte order mark
    // stays part of a raw chain.
    std::string_view text = content.substr(shift);
    if (request.forced) {
        const ChainFormatEntry& entry = format_entry(request.format);
        // A format without a reader falls back to raw bytes. This comes before the size test,
        // since raw reading can work from the start of a file alone.
        if (entry.kind == FormatKind::Bytes || !entry.read) {
            read_raw(content, request, out);
            return true;
        }
        if (!whole) {
            *error = request.label + ": too large to be read as " + reader_name(request.format);
            return false;
        }
        const bool binary = entry.kind == FormatKind::Binary;
        TextRead read = entry.read(binary ? content : text, request.chip);
        if (!read.ok) {
            *error = request.label + ": line " + std::to_string(read.fail_line) + ": " + read.fail_reason +
                     " (read as " + reader_name(request.format) + ")";
            return false;
        }
        take_text(std::move(read), request.format, binary ? 0 : shift, request, out);
        return true;
    }
    // No reader is given a partial file. Such content is either taken as raw bytes or, when it
    // looks like text with a line break, refused.
    if (!whole) {
        if (!is_plain_text(text_start(text)) || !contains(text, '\n')) {
            read_raw(content, request, out);
            return true;
        }
        const ChainFormat looks = closest_by_marks(text);
        *error = request.label + ": a text of " + std::to_string(request.content_size) + " bytes (it looks like " +
                 reader_name(looks) + "); text formats read at most " + std::to_string(FORMAT_FILE_MAX) + " bytes";
        VocabularyNote note{VocabularyNote::TooLarge, reader_name(looks)};
        note.length = request.content_size;
        note.format = looks;
        // Notes survive a refusal: the caller gets false, no chains, and this note in `out`.
        out->notes.push_back(note);
        return false;
    }
    // Empty content is not plain text either, so it goes this way too.
    if (!is_plain_text(text)) {
        read_binary(content, request, out);
        return true;
    }
    TextRead closest;
    const ChainFormatEntry* failed = nullptr;
    // The first reader that succeeds wins; failures are remembered only to name the closest
    // format.
    for (const ChainFormatEntry* e : suggested_entries(FormatKind::Text, text)) {
        TextRead read = e->read(text, request.chip);
        if (read.ok) {
            take_text(std::move(read), variant_read(*e, text).id, shift, request, out);
            tell_reading(request, out);
            return true;
        }
        // The closest format: the one whose marks decide (frame text with its marks), else
        // the reader that went furthest before failing.
        bool better = !failed || e->suggestion_decides ||
                      (!failed->suggestion_decides && read.fail_line > closest.fail_line);
        if (better) {
            closest = std::move(read);
            failed = e;
        }
    }
    // No text format suggested itself, so there is no closest format to name in a message.
    if (!failed) {
        read_raw(content, request, out);
        return true;
    }
    // One line feed anywhere is enough, even at the very end of a single line.
    if (contains(text, '\n')) {
        *error = request.label + ": line " + std::to_string(closest.fail_line) + ": " + closest.fail_reason +
                 " (read as " + failed->reading +
                 ", the closest format); text that no format reads is read as raw bytes only when asked";
        VocabularyNote note{VocabularyNote::Unread, failed->reading, closest.fail_line};
        note.format = failed->id;
        out->notes.push_back(note);
        return false;
    }
    // One line of printable bytes may be a chain as well as a text.
    read_raw(content, request, out);
    out->warnings.insert(out->warnings.begin(),
                         request.label + " is plain text that no text format reads (" + failed->reading +
                             ", line " + std::to_string(closest.fail_line) + ": " + closest.fail_reason +
                             "); it is read as raw bytes");
    VocabularyNote note{VocabularyNote::PlainText, failed->reading, closest.fail_line};
    note.format = failed->id;
    out->notes.insert(out->notes.begin(), note);
    return true;
}

// Three passes in falling order of strictness, so an exact name beats a match that ignores case,
// and aliases come last. Among equal exact names the first chain is returned.
int vocabulary_find(const Vocabulary& v, std::string_view name) {
    for (size_t i = 0; i < v.chains.size(); i++)
        if (v.chains[i].name == name) return static_cast<int>(i);
    int found = -1;
    for (size_t i = 0; i < v.chains.size(); i++) {
        const std::string& n = v.chains[i].name;
        if (n.size() != name.size()) continue;
        bool same = true;
        // The casts matter because std::tolower is undefined for negative char values other than
        // EOF.
        for (size_t k = 0; k < n.size() && same; k++)
            same = std::tolower(static_cast<unsigned char>(n[k])) == std::tolower(static_cast<unsigned char>(name[k]));
        if (!same) continue;
        // A second match makes the name ambiguous and ends the search without trying aliases. With
        // chains "Foo" and "foo", "FOO" gives -1, while "foo" was already found exactly at index
        // 1.
        if (found >= 0) return -1;
        found = static_cast<int>(i);
    }
    if (found >= 0) return found;
    for (size_t i = 0; i < v.chains.size(); i++)
        for (const std::string& a : v.chains[i].aliases)
            if (a == name) return static_cast<int>(i);
    return -1;
}
