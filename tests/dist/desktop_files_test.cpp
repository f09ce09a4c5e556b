// SPDX-License-Identifier: GPL-3.0-or-later
#include <map>
#include <sstream>

#include "tests/dist/dist_test_util.h"

namespace {

// Checks the files that make the installed programs known to the desktop and to man, mostly by
// running the system's own tools on them and searching what those produce. The desktop entry must
// claim the same type that the package's MIME file defines, and this constant ties the two tests
// together. Databases are built from copies in the temporary folder, which leaves the installed
// tree as it was. The manual pages are compared with the help the programs print, so an option
// added to a program needs a place in its page.
const std::string MIME_TYPE = "application/x-lpc-chain";

// The keys of a desktop entry's main group.
std::map<std::string, std::string> desktop_keys(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::istringstream in(slurp(file));
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        // The first equals sign ends the key, so a value may contain others. Group headings and
        // empty lines have none and are passed over; testing for npos first also keeps line[0]
        // from being read on an empty line.
        if (eq != std::string::npos && line[0] != '#') keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

}  // namespace

TEST_F(Installed, DesktopEntryValidatesAndOpensChains) {
    if (!WITH_GUI) GTEST_SKIP() << "built without the editor";
    fs::path entry = usr / "share/applications/brantholm.desktop";
    Shell valid = sh("desktop-file-validate " + q(entry));
    EXPECT_EQ(valid.status, 0) << valid.out;
    EXPECT_EQ(valid.out, "");  // not even a hint

    // Looking up an absent key in the map adds it with an empty value, so a missing key fails the
    // checks below like an empty one.
    auto keys = desktop_keys(entry);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Categories"], "Audio;AudioVideo;");
    EXPECT_EQ(keys["MimeType"], MIME_TYPE + ";");
    for (const char* key : {"Name", "Name[fr]", "GenericName", "GenericName[fr]", "Comment", "Comment[fr]"})
        EXPECT_FALSE(keys[key].empty()) << key;
    // Catches a French entry that merely repeats the English text.
    EXPECT_NE(keys["Comment"], keys["Comment[fr]"]);
    EXPECT_NE(keys["GenericName[fr]"].find("chaînes LPC"), std::string::npos) << keys["GenericName[fr]"];
    // The command and the icon are the installed ones.
    std::string command = keys["Exec"].substr(0, keys["Exec"].find(' '));
    // Only the first word of Exec is the program: "brantholm %f" would give "brantholm". A command
    // without arguments has no space and is taken whole.
    EXPECT_TRUE(fs::exists(usr / "bin" / command)) << keys["Exec"];
    // Icon is a bare name that the desktop looks up in its themes, so the folder and the extension
    // are added here.
    EXPECT_TRUE(fs::exists(usr / "share/icons/hicolor/scalable/apps" / (keys["Icon"] + ".svg"))) << keys["Icon"];

    // The menu's own cache then names brantholm for chain files.
    fs::path apps = temp.path / "applications";
    // update-desktop-database writes mimeinfo.cache into the folder it is given, hence the copy.
    fs::copy(usr / "share/applications", apps);
    Shell cache = sh("update-desktop-database " + q(apps));
    EXPECT_EQ(cache.status, 0) << cache.out;
    EXPECT_NE(slurp(apps / "mimeinfo.cache").find(MIME_TYPE + "=brantholm.desktop;"), std::string::npos)
        << slurp(apps / "mimeinfo.cache");
}

TEST_F(Installed, ChainFileTypeIsKnownByItsGlob) {
    fs::path xml = usr / "share/mime/packages/brantholm.xml";
    // With --noout xmllint prints only its complaints, so a well-formed file gives status 0 and no
    // copy of itself.
    Shell lint = sh("xmllint --noout " + q(xml));
    EXPECT_EQ(lint.status, 0) << lint.out;

    // The database built from the package's file alone knows *.lpc and both comments.
    fs::path mime = temp.path / "mime";
    // update-mime-database reads its sources from a folder named packages inside the one it is
    // given.
    fs::create_directories(mime / "packages");
    fs::copy(xml, mime / "packages" / "brantholm.xml");
    // (Searched there, or it notes that it is not.)
    Shell update = sh("XDG_DATA_HOME=" + q(temp.path) + " XDG_DATA_DIRS=" + q(temp.path) + " update-mime-database " +
                      q(mime));
    EXPECT_EQ(update.status, 0) << update.out;
    EXPECT_EQ(update.out, "");
    EXPECT_NE(slurp(mime / "globs").find(MIME_TYPE + ":*.lpc\n"), std::string::npos) << slurp(mime / "globs");
    // The database keeps one file for each type under its media name; the slash in MIME_TYPE makes
    // this application/x-lpc-chain.xml inside the mime folder.
    std::string type = slurp(mime / (MIME_TYPE + ".xml"));
    EXPECT_NE(type.find("<comment>LPC speech chain</comment>"), std::string::npos) << type;
    EXPECT_NE(type.find("<comment xml:lang=\"fr\">Chaîne LPC</comment>"), std::string::npos) << type;
}

TEST_F(Installed, ManualPagesFollowThePrograms) {
    fs::path man1 = usr / "share/man/man1";
    auto page = [&](const char* name) {
        Shell text = sh("gzip -dc " + q(man1 / name));
        EXPECT_EQ(text.status, 0) << name << text.out;
        // -ww turns on all of groff's warnings and -z drops the formatted page, so whatever is
        // left in the output is a warning. The status of a pipe is that of its last command, which
        // is why the unpacking is checked by itself above.
        Shell lint = sh("gzip -dc " + q(man1 / name) + " | groff -man -ww -z");
        EXPECT_EQ(lint.status, 0) << name;
        EXPECT_EQ(lint.out, "") << name;  // no formatting warnings
        // The page as text, roff's escaped hyphens plain.
        std::string plain;
        for (size_t i = 0; i < text.out.size(); i++) {
            // Steps over the backslash so that only the hyphen is added: "\-\-rate" becomes
            // "--rate".
            if (text.out.compare(i, 2, "\\-") == 0) i++;
            plain += text.out[i];
        }
        return plain;
    };

    std::string cli_page = page("brantholm-cli.1.gz");
    EXPECT_NE(cli_page.find("\"brantholm-cli " BRANTHOLM_VERSION "\""), std::string::npos);
    // Every sub-command and every option its help names has a place in the page.
    fs::path cli = usr / "bin/brantholm-cli";
    std::istringstream help(sh(q(cli) + " --help").out);
    std::string line;
    bool in_commands = false;
    int commands = 0;
    while (std::getline(help, line)) {
        if (line == "Subcommands:") in_commands = true;
        // A command stands after exactly two spaces. A third space means the wrapped text of a
        // description, and the length test comes before line[2] is read.
        if (!in_commands || line.size() < 3 || line[2] == ' ' || line.compare(0, 2, "  ") != 0) continue;
        // Takes the word after the indent: "  play   Plays a chain" gives "play". With no space
        // after it, the rest of the line is taken.
        std::string command = line.substr(2, line.find(' ', 2) - 2);
        EXPECT_NE(cli_page.find(".SS " + command + "\n"), std::string::npos) << command;
        std::istringstream options(sh(q(cli) + " " + command + " --help").out);
        std::string option_line;
        while (std::getline(options, option_line)) {
            size_t dash = option_line.find("  --");
            // Only lines that begin with a long option count. The --help that each sub-command has
            // is left out of the comparison.
            if (dash != 0 || option_line.compare(0, 9, "  --help ") == 0) continue;
            std::string option = option_line.substr(2, option_line.find(' ', 2) - 2);
            EXPECT_NE(cli_page.find("\\fB" + option), std::string::npos) << command << " " << option;
        }
        commands++;
    }
    // If the layout of the help changed, the loop could match nothing and check nothing; this
    // minimum makes that fail.
    EXPECT_GE(commands, 6);

    // Returns instead of skipping, because the checks of the command-line page have already run.
    if (!WITH_GUI) return;
    std::string editor_page = page("brantholm.1.gz");
    EXPECT_NE(editor_page.find(".TH BRANTHOLM \"1\" "), std::string::npos);
    EXPECT_NE(editor_page.find("\"brantholm " BRANTHOLM_VERSION "\""), std::string::npos);
    EXPECT_NE(editor_page.find(".SH WINDOW\n"), std::string::npos);
    EXPECT_NE(editor_page.find("brantholm-cli (1)"), std::string::npos);
    // Every option of the editor's help, long and short.
    std::istringstream editor_help(sh(q(usr / "bin/brantholm") + " --help").out);
    int options = 0;
    while (std::getline(editor_help, line)) {
        if (line.compare(0, 3, "  -") != 0) continue;
        std::istringstream words(line);
        std::string word;
        // Reads the option names until the first word without a dash: "  -h,--help" would be one
        // word, while "  -h, --help Shows this" gives "-h" and "--help" and stops at "Shows".
        while (words >> word && word[0] == '-') {
            if (word.back() == ',') word.pop_back();
            // The closing \fR makes the match exact, so a short option is not found merely as the
            // start of a longer one.
            EXPECT_NE(editor_page.find("\\fB" + word + "\\fR"), std::string::npos) << word;
            options++;
        }
    }
    // Short and long forms are counted separately, so an option with both adds two.
    EXPECT_GE(options, 4);
}
