// SPDX-License-Identifier: GPL-3.0-or-later
// The package's copyright file in Debian's machine-readable format (copyright-format 1.0).
#include <map>
#include <sstream>
#include <vector>

#include "tests/dist/dist_test_util.h"

namespace {

struct Field {
    std::string name;
    std::string value;               // the text after "Name:" on its first line
    std::vector<std::string> lines;  // the continuation lines, without their leading space
};
using Paragraph = std::vector<Field>;

// Compares names exactly, case included, and returns the first match when a field was given twice.
// A null result means the field is absent, which differs from a field present with an empty value.
// The pointer leads into the paragraph's own vector, so it holds only while that vector is
// unchanged.
const Field* find(const Paragraph& paragraph, const std::string& name) {
    for (const Field& f : paragraph)
        if (f.name == name) return &f;
    return nullptr;
}

// Strips spaces only, so a tab counts as text, and a string of nothing but spaces gives "". For "
// a b " the first other character is at 1 and the last at 3, so substr(1, 3) gives "a b".
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Paragraphs and fields of a control-file text; every fault of syntax goes into errors.
std::vector<Paragraph> parse_control(const std::string& text, std::vector<std::string>& errors) {
    std::vector<Paragraph> out;
    std::istringstream in(text);
    std::string line;
    bool in_paragraph = false;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        std::string where = "line " + std::to_string(number) + ": ";
        if (line.find('\t') != std::string::npos) errors.push_back(where + "tab");
        if (line.find('\r') != std::string::npos) errors.push_back(where + "carriage return");
        if (trim(line).empty()) {
            if (!line.empty() && in_paragraph) errors.push_back(where + "blank line of spaces inside a paragraph");
            // A blank line only closes the paragraph. The next field opens a new one, so several
            // blank lines in a row leave no empty paragraph in out.
            in_paragraph = false;
            continue;
        }
        if (line[0] == ' ') {
            // in_paragraph must be tested first: before the first field out is empty, and back()
            // on an empty vector is undefined.
            if (!in_paragraph || out.back().empty()) {
                errors.push_back(where + "continuation line without a field");
                continue;
            }
            // Only the one space that marks a continuation is removed, so deeper indentation
            // survives and the line " ." is stored as ".".
            out.back().back().lines.push_back(line.substr(1));
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            errors.push_back(where + "not a field: " + line);
            continue;
        }
        if (!in_paragraph) out.emplace_back();
        in_paragraph = true;
        std::string name = line.substr(0, colon);
        // The repeated field is reported but still added, so continuation lines after it go to the
        // repeat and not to the first one.
        if (find(out.back(), name) != nullptr) errors.push_back(where + "field given twice: " + name);
        out.back().push_back({name, trim(line.substr(colon + 1)), {}});
    }
    return out;
}

// Every fault of the machine-readable format found in a copyright file's text, with the
// source tree whose files its Files fields name.
std::vector<std::string> copyright_faults(const std::string& text, const fs::path& source_dir) {
    std::vector<std::string> errors;
    std::vector<Paragraph> paragraphs = parse_control(text, errors);
    // The header is read from paragraphs[0] below, so a text without any field has to stop here.
    // The parser's own messages are replaced by this single one.
    if (paragraphs.empty()) return {"no paragraph"};

    const Paragraph& header = paragraphs[0];
    const Field* format = find(header, "Format");
    // The whole address is compared, so another scheme or a missing final slash is a fault too.
    if (format == nullptr || format->value != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        errors.push_back("the header's Format is not copyright-format 1.0");
    if (find(header, "Upstream-Name") == nullptr) errors.push_back("the header has no Upstream-Name");

    std::map<std::string, bool> used;       // licence short names that Files paragraphs use
    std::map<std::string, bool> with_text;  // licence short names whose text is given
    bool first_files = true;
    for (size_t i = 1; i < paragraphs.size(); i++) {
        const Paragraph& p = paragraphs[i];
        std::string at = "paragraph " + std::to_string(i + 1) + ": ";
        const Field* files = find(p, "Files");
        const Field* licence = find(p, "License");
        if (licence == nullptr || licence->value.empty()) {
            errors.push_back(at + "no License short name");
            continue;
        }
        for (const std::string& line : licence->lines)
            if (trim(line).empty()) errors.push_back(at + "an empty line in a licence text is written \" .\"");
        // Text counts as given whether it stands in a licence paragraph of its own or directly
        // under a Files paragraph.
        if (!licence->lines.empty()) with_text[licence->value] = true;
        if (files == nullptr) {
            if (licence->lines.empty()) errors.push_back(at + "a licence paragraph without its text");
            continue;
        }
        // A licence expression ("GPL-3+ and BSD-3-clause") uses each of its names.
        std::string rest = licence->value;
        // Cuts one name off the front per turn. With "GPL-3+ and BSD-3-clause", cut is 6, "GPL-3+"
        // is marked, and rest continues at 6 + 5 = 11 as "BSD-3-clause". The last name has no "
        // and " after it, so the line below the loop marks it.
        for (size_t cut; (cut = rest.find(" and ")) != std::string::npos; rest = rest.substr(cut + 5))
            used[rest.substr(0, cut)] = true;
        used[rest] = true;
        const Field* copyright = find(p, "Copyright");
        if (copyright == nullptr || copyright->value.empty()) errors.push_back(at + "no Copyright");
        std::vector<std::string> patterns;
        std::istringstream words(files->value);
        for (std::string w; words >> w;) patterns.push_back(w);
        // A long file list may run over continuation lines; its words join those of the first
        // line, so the checks below see one list.
        for (const std::string& line : files->lines) {
            std::istringstream more(line);
            for (std::string w; more >> w;) patterns.push_back(w);
        }
        if (first_files && patterns != std::vector<std::string>{"*"})
            errors.push_back(at + "the first Files paragraph is not \"Files: *\"");
        first_files = false;
        // Later paragraphs name particular files: each must still be in the tree.
        for (const std::string& pattern : patterns) {
            // A pattern with a wildcard is not a path that exists() could look up, so it is
            // skipped rather than expanded.
            if (pattern == "*" || pattern.find_first_of("*?") != std::string::npos) continue;
            if (!fs::exists(source_dir / pattern)) errors.push_back(at + pattern + " is not in the sources");
        }
    }
    // Only the keys of the two maps matter. The two loops compare them both ways: a name used
    // without a text, then a text that no Files paragraph uses.
    for (const auto& [name, yes] : used) {
        (void)yes;
        if (!with_text.count(name)) errors.push_back("licence " + name + " has no text");
    }
    for (const auto& [name, yes] : with_text) {
        (void)yes;
        if (!used.count(name)) errors.push_back("licence " + name + " is given but no file uses it");
    }
    // A GPL's text points at the copy Debian keeps, which must exist under that name.
    for (const Paragraph& p : paragraphs) {
        const Field* licence = find(p, "License");
        if (licence == nullptr || licence->value.rfind("GPL-", 0) != 0) continue;
        // The file name is the short name up to its plus sign: "GPL-3+" gives ".../GPL-3". Without
        // a plus, find returns npos and the whole name is kept.
        std::string file = "/usr/share/common-licenses/" + licence->value.substr(0, licence->value.find('+'));
        bool points = false;
        for (const std::string& line : licence->lines) points = points || line.find(file) != std::string::npos;
        // A paragraph that gives just the short name has no text to search and passes. The path
        // must stand unbroken on one line, since the lines are searched one at a time.
        if (!licence->lines.empty() && !points) errors.push_back("licence " + licence->value + " does not name " + file);
    }
    return errors;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

const fs::path SOURCE = BRANTHOLM_SOURCE_DIR;

}  // namespace

TEST(Copyright, TheFileIsMachineReadableAndBrantholmIsGpl3OrLater) {
    std::string text = slurp(SOURCE / "dist/copyright");
    std::vector<std::string> faults = copyright_faults(text, SOURCE);
    EXPECT_TRUE(faults.empty()) << joined(faults);

    std::vector<std::string> ignored;
    std::vector<Paragraph> paragraphs = parse_control(text, ignored);
    // An ASSERT, because paragraphs[1], the first paragraph after the header, is read next and a
    // shorter list would be read past its end.
    ASSERT_GE(paragraphs.size(), 2u);
    const Field* licence = find(paragraphs[1], "License");
    ASSERT_NE(licence, nullptr);
    EXPECT_EQ(licence->value, "GPL-3+");
    // The generated chip tables carry figures of another origin: their paragraph names that
    // licence and its holders beside brantholm's own.
    bool tables = false;
    for (const Paragraph& p : paragraphs)
        if (const Field* files = find(p, "Files"); files != nullptr && files->value == "synth/chip_tables_data.cpp")
            tables = find(p, "License") != nullptr && find(p, "License")->value == "GPL-3+ and BSD-3-clause" &&
                     find(p, "Copyright")->lines.size() == 1 &&
                     find(p, "Copyright")->lines[0].find("Frank Palazzolo, Couriersud, Jonathan Gevaryahu") == 0;
    EXPECT_TRUE(tables);
}

// Each fault the check exists for, in a copy of the real file.
TEST(Copyright, EachFaultOfTheFormatIsFound) {
    const std::string good = slurp(SOURCE / "dist/copyright");
    // The unedited text must give no fault, or the cases below would pass whatever their edits
    // did.
    ASSERT_TRUE(copyright_faults(good, SOURCE).empty());
    // Replaces the first occurrence only. If the text to replace is gone from the real file, the
    // expectation fails here and names it, so an outdated case is not mistaken for a fault that
    // the check missed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
    };
    // One edit may cause several faults: renaming the licence paragraph to "BSD-3" leaves
    // "BSD-3-clause" without a text and "BSD-3" without a user.
    const Case cases[] = {
        {"old format", replaced("copyright-format/1.0/", "copyright-format/0.9/")},
        {"no upstream name", replaced("Upstream-Name: brantholm\n", "")},
        {"a file that is gone", replaced("Files: synth/chip_tables_data.cpp", "Files: synth/chip_tables.cpp.old")},
        {"a licence without text", replaced("License: BSD-3-clause\n Redistribution", "License: BSD-3\n Redistribution")},
        {"an empty line in a text", replaced("\n .\n", "\n \n")},
        {"a tab", replaced("Copyright: 2026", "Copyright:\t2026")},
        {"no copyright", replaced("Copyright: 2026 the brantholm developers\nLicense: GPL-3+", "License: GPL-3+")},
        {"no pointer to common-licenses", replaced("\"/usr/share/common-licenses/GPL-3\"", "the GPL")},
    };
    // Asks only that some fault is found, not which one; the case's name is printed when the list
    // is empty.
    for (const Case& c : cases) EXPECT_FALSE(copyright_faults(c.text, SOURCE).empty()) << c.what;
}

TEST_F(Installed, TheCopyrightFileIsInstalledAsItIs) {
    fs::path installed = usr / "share/doc/brantholm/copyright";
    ASSERT_TRUE(fs::exists(installed));
    EXPECT_EQ(slurp(installed), slurp(SOURCE / "dist/copyright"));
    // The owner's execute bit must be clear, as the file is a document and not a program.
    EXPECT_EQ(fs::status(installed).permissions() & fs::perms::owner_exec, fs::perms::none);
}
