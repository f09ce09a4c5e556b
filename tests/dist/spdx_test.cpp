// SPDX-License-Identifier: GPL-3.0-or-later
// tools/spdx.sh on a small tree of every kind of file it meets.
#include <fstream>
#include <map>

#include "tests/dist/dist_test_util.h"

namespace {

const std::string SCRIPT = q(fs::path(BRANTHOLM_SOURCE_DIR) / "tools/spdx.sh");

class Spdx : public ::testing::Test {
  protected:
    TempDir temp;
    // Must stay below temp: members are initialised in the order of their declaration, and this
    // one reads temp.path.
    fs::path tree = temp.path / "tree";

    // Writes the bytes as given, making parent folders first. The stream is a temporary that
    // closes at the end of the statement, so the content is on disk before the script runs.
    void put(const std::string& name, const std::string& text) {
        fs::create_directories((tree / name).parent_path());
        std::ofstream(tree / name, std::ios::binary) << text;
    }
    std::string get(const std::string& name) { return slurp(tree / name); }
    Shell spdx(const std::string& mode) { return sh("sh " + SCRIPT + " " + mode + " " + q(tree)); }
};

// Holds no comment sign, so that each case can put "// " or "# " before it as its language needs.
const std::string ID3 = "SPDX-License-Identifier: GPL-3.0-or-later";

}  // namespace

TEST_F(Spdx, CheckListsTheSourceFilesWithoutAndFixGivesThemTheIdentifier) {
    // name -> (content, content after --fix)
    const std::map<std::string, std::pair<std::string, std::string>> files = {
        {"a.cpp", {"int a;\n", "// " + ID3 + "\nint a;\n"}},
        {"inc/b.h", {"#pragma once\n", "// " + ID3 + "\n#pragma once\n"}},
        {"c.c", {"int c;\n", "// " + ID3 + "\nint c;\n"}},
        {"tool.sh", {"#!/bin/sh\necho hi\n", "#!/bin/sh\n# " + ID3 + "\necho hi\n"}},
        {"gen.py", {"#!/usr/bin/env python3\nprint(1)\n", "#!/usr/bin/env python3\n# " + ID3 + "\nprint(1)\n"}},
        {"lib.py", {"x = 1\n", "# " + ID3 + "\nx = 1\n"}},
        {"CMakeLists.txt", {"project(x)\n", "# " + ID3 + "\nproject(x)\n"}},
        {"cmake/find.cmake", {"set(a 1)\n", "# " + ID3 + "\nset(a 1)\n"}},
        {".ci/run", {"#!/bin/sh\nexit 0\n", "#!/bin/sh\n# " + ID3 + "\nexit 0\n"}},
        // A generator that writes an identifier into its output.
        {"make.py", {"out.append(\"// " + ID3 + "\")\n", "# " + ID3 + "\nout.append(\"// " + ID3 + "\")\n"}},
    };
    for (const auto& [name, texts] : files) put(name, texts.first);
    // Gives the script an execute bit, so the check after --fix can tell whether rewriting the
    // file kept its permissions.
    fs::permissions(tree / "tool.sh", fs::perms::owner_all);
    // Already right: brantholm's own, and the licence of a file of another origin.
    const std::map<std::string, std::string> kept = {
        {"ok.cpp", "// " + ID3 + "\nint ok;\n"},
        {"ok.sh", "#!/bin/sh\n# " + ID3 + "\n"},
        {"tables.cpp", "// SPDX-License-Identifier: GPL-3.0-or-later AND BSD-3-Clause\nint t;\n"},
        // Not source files: data, documents, build output.
        {"tests/formats/data/vocabulary.h", "const unsigned char w[] = {1};\n"},
        {"fuzz/corpus/fuzz_formats/broken.c", "{0x01,\n"},
        {"README.md", "# x\n"},
        {"chips.json", "{}\n"},
        {"LICENSE", "GNU GENERAL PUBLIC LICENSE\n"},
        {"notes.txt", "text\n"},
        {"build/dev/gen.cpp", "int g;\n"},
        {"docs/picture.png", "\x89PNG"},
    };
    for (const auto& [name, text] : kept) put(name, text);

    Shell check = spdx("--check");
    EXPECT_EQ(check.status, 1) << check.out;
    // The newline ties the match to the end of an output line, but a longer path with the same
    // ending matches too. A kept file named "b.h" would therefore be found in "inc/b.h", so new
    // names must avoid such endings.
    for (const auto& [name, texts] : files) EXPECT_NE(check.out.find(name + "\n"), std::string::npos) << name;
    for (const auto& [name, text] : kept) EXPECT_EQ(check.out.find(name + "\n"), std::string::npos) << name;

    Shell fix = spdx("--fix");
    EXPECT_EQ(fix.status, 0) << fix.out;
    // Where a file starts with a "#!" line, the identifier is expected second, because the system
    // looks for the interpreter at the very start of the file.
    for (const auto& [name, texts] : files) EXPECT_EQ(get(name), texts.second) << name;
    for (const auto& [name, text] : kept) EXPECT_EQ(get(name), text) << name;
    EXPECT_EQ(fs::status(tree / "tool.sh").permissions() & fs::perms::owner_all, fs::perms::owner_all);

    check = spdx("--check");
    EXPECT_EQ(check.status, 0) << check.out;
    // A second --fix must change nothing; an identifier added twice would show in the comparison
    // below.
    fix = spdx("--fix");
    EXPECT_EQ(fix.status, 0) << fix.out;
    for (const auto& [name, texts] : files) EXPECT_EQ(get(name), texts.second) << name << " changed twice";
}

TEST_F(Spdx, AnIdentifierOutOfPlaceOrUnknownIsReportedAndLeftToAPerson) {
    // The identifier is the right one but stands second, after an ordinary comment instead of a
    // "#!" line.
    const std::string below = "// A comment first.\n// " + ID3 + "\nint x;\n";
    const std::string unknown = "// SPDX-License-Identifier: MIT\nint y;\n";
    put("below.cpp", below);
    put("unknown.cpp", unknown);
    Shell check = spdx("--check");
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_NE(check.out.find("below.cpp\n"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("unknown.cpp\n"), std::string::npos) << check.out;
    Shell fix = spdx("--fix");
    // Still 1 after --fix, since both files remain faulty, and the comparisons below require them
    // unchanged to the byte.
    EXPECT_EQ(fix.status, 1) << fix.out;
    EXPECT_EQ(get("below.cpp"), below);
    EXPECT_EQ(get("unknown.cpp"), unknown);
}

// Needs no tree, hence no fixture: the script is called without any argument and must answer with
// its usage text.
TEST(SpdxUsage, AModeIsRequired) {
    Shell r = sh("sh " + SCRIPT);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("usage:"), std::string::npos) << r.out;
}

// In a git tree: the files git knows and new ones it does not ignore, never ignored ones.
TEST_F(Spdx, InAGitTreeTheFilesAreGits) {
    if (sh("git --version").status != 0) GTEST_SKIP() << "git is not installed";
    put(".gitignore", "/out/\n");
    put("tracked.cpp", "int t;\n");
    put("new.cpp", "int n;\n");
    put("out/generated.cpp", "int g;\n");
    // new.cpp is left out of the add on purpose, so it is untracked but not ignored. Nothing is
    // committed, so git needs no user name or address here.
    Shell init = sh("cd " + q(tree) + " && git init -q . && git add tracked.cpp .gitignore");
    ASSERT_EQ(init.status, 0) << init.out;
    Shell check = spdx("--check");
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_NE(check.out.find("tracked.cpp\n"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("new.cpp\n"), std::string::npos) << check.out;
    // Searched without the newline, so any mention of the ignored file fails the test, wherever it
    // stands in a line.
    EXPECT_EQ(check.out.find("generated.cpp"), std::string::npos) << check.out;
}
