// SPDX-License-Identifier: GPL-3.0-or-later
// A list of words to say, one a line: "NAME: text", or just the text, named after it.
#pragma once

#include <string>
#include <vector>

struct SpokenWord {
    std::string name;  // letters, digits and '_' only: a file name and an identifier
    std::string text;
    int line = 0;      // 1-based, in the list
};

// The entries of `contents`. Blank lines are skipped; a line is "NAME: text" when the part
// before its first ':' is one word of ASCII letters, digits and '_'. False with the line
// in the reason when a line has no text or two lines have the same name.
bool word_list_parse(const std::string& contents, std::vector<SpokenWord>& words, std::string& error);

// The name a text gets: ASCII letters and digits in lower case, accented Latin letters as
// their base letter, every other run of characters one '_'; "word" when nothing is left.
std::string word_name(const std::string& text);
