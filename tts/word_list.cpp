// SPDX-License-Identifier: GPL-3.0-or-later
#include "tts/word_list.h"

#include <cctype>
#include <map>

namespace {

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// '\r' is among the trimmed characters so that lists with CRLF line ends parse like those with LF.
std::string trimmed(const std::string& s) {
    size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string::npos) return {};
    size_t to = s.find_last_not_of(" \t\r");
    return s.substr(from, to - from + 1);
}

// The base letter of the two-byte UTF-8 Latin letter `code` (U+00C0..U+017F), or empty.
const char* base_letter(unsigned code) {
    // Indexed by code - 0xC0. The two empty entries are the signs U+00D7 and U+00F7, which are not
    // letters and so separate words.
    static const char* const latin1[64] = {
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",   // U+00C0
        "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "ss",  // U+00D0
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",   // U+00E0
        "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "y",   // U+00F0
    };
    if (code >= 0xC0 && code <= 0xFF) return latin1[code - 0xC0];
    if (code == 0x152 || code == 0x153) return "oe";
    return "";
}

}  // namespace

std::string word_name(const std::string& text) {
    std::string name;
    // A separator is only remembered here and written before the next letters, so the name has no
    // leading, trailing or doubled '_' from gaps: "Hello, world!" gives "hello_world".
    bool gap = false;
    const auto add = [&](const std::string& letters) {
        if (gap && !name.empty()) name += '_';
        gap = false;
        name += letters;
    };
    for (size_t i = 0; i < text.size(); i++) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c)) {
            add(std::string(1, static_cast<char>(std::tolower(c))));
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // For É, bytes C3 89, this is (3 << 6) | 9 = 0xC9, which base_letter turns into "e".
            const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            const std::string letters = base_letter(code);
            if (letters.empty()) gap = true;
            else add(letters);
            // Steps over the second byte, which would otherwise be read as a gap of its own.
            i++;
        } else {
            // Each byte of a longer UTF-8 sequence also lands here, and the whole run still makes
            // one '_'.
            gap = true;
        }
    }
    return name.empty() ? "word" : name;
}

bool word_list_parse(const std::string& contents, std::vector<SpokenWord>& words, std::string& error) {
    words.clear();
    std::map<std::string, int> seen;
    int number = 0;
    for (size_t at = 0; at < contents.size();) {
        size_t end = contents.find('\n', at);
        if (end == std::string::npos) end = contents.size();
        const std::string line = contents.substr(at, end - at);
        at = end + 1;
        // Counted before blank lines are skipped, so the numbers in the messages match the list as
        // an editor shows it.
        number++;
        if (trimmed(line).empty()) continue;
        SpokenWord word;
        word.line = number;
        const size_t colon = line.find(':');
        const std::string head = colon == std::string::npos ? std::string() : trimmed(line.substr(0, colon));
        bool named = !head.empty();
        // One other character in the head makes the whole line text: "Dr. Smith: hello" has no
        // name of its own and becomes "dr_smith_hello".
        for (char c : head) named = named && name_char(c);
        if (named) {
            // A given name keeps its case, unlike one made by word_name.
            word.name = head;
            word.text = trimmed(line.substr(colon + 1));
            if (word.text.empty()) {
                error = "line " + std::to_string(number) + ": \"" + head + ":\" has no text";
                words.clear();
                return false;
            }
        } else {
            word.text = trimmed(line);
            word.name = word_name(word.text);
        }
        // emplace leaves an existing entry alone, so `it` gives the line that used the name first.
        // Derived names can clash too: "Hello!" and "hello" both become "hello".
        auto [it, added] = seen.emplace(word.name, number);
        if (!added) {
            error = "line " + std::to_string(number) + ": the name \"" + word.name + "\" is already used on line " +
                    std::to_string(it->second);
            // An error drops the entries already read, so the caller gets the whole list or
            // nothing.
            words.clear();
            return false;
        }
        words.push_back(word);
    }
    if (words.empty()) error = "the list has no words";
    return !words.empty();
}
