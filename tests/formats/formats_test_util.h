// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/vocabulary.h"
#include "tests/support/temp_dir.h"

inline std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Copies of demo chains as the fixtures were made from them (lpc/ is remade whenever the
// encoder changes).
inline std::vector<uint8_t> demo_chain(const std::string& name) {
    return bytes_of(slurp(std::filesystem::path(BRANTHOLM_SOURCE) / "tests/formats/data/demo" / (name + ".lpc")));
}

// Reads `content` as the file "test.txt" would be read, the format from the content.
inline Vocabulary read_text(const std::string& content) {
    Vocabulary v;
    std::string error;
    VocabularyRequest request(ChipId::tms5220);
    request.label = "test.txt";
    request.name = "test";
    read_vocabulary(content, request, &v, &error);
    return v;
}

// Why `content` is refused, as the file "test.txt" ("" when it reads).
inline std::string read_error(const std::string& content) {
    Vocabulary v;
    std::string error;
    VocabularyRequest request(ChipId::tms5220);
    request.label = "test.txt";
    return read_vocabulary(content, request, &v, &error) ? std::string() : error;
}

// Whether g++ takes `code` as C++17 without a warning; true (and nothing checked) when there
// is no g++. `log` gets what it said.
inline bool cxx_accepts(const std::string& code, std::string* log) {
    if (std::system("command -v g++ >/dev/null 2>&1") != 0) return true;
    TempDir dir;
    std::ofstream(dir.path / "code.cpp", std::ios::binary) << code;
    std::string command = "cd '" + dir.path.string() + "' && g++ -std=c++17 -Wall -Werror -fsyntax-only code.cpp >log 2>&1";
    bool ok = std::system(command.c_str()) == 0;
    *log = slurp(dir.path / "log");
    return ok;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}
