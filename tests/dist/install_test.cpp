// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "tests/dist/dist_test_util.h"

namespace {

// Width and height from a PNG's header chunk.
std::pair<int, int> png_size(const fs::path& file) {
    std::string bytes = slurp(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {-1, -1};
    auto be32 = [&](size_t at) {
        int v = 0;
        for (size_t i = 0; i < 4; i++) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

}  // namespace

TEST_F(Installed, EveryFileInItsPlace) {
    EXPECT_EQ(files_below(usr), expected_files());

    for (const auto& entry : fs::directory_iterator(fs::path(BRANTHOLM_SOURCE_DIR) / "lpc")) {
        if (entry.path().extension() != ".lpc") continue;
        EXPECT_EQ(slurp(usr / "share/brantholm/lpc" / entry.path().filename()), slurp(entry.path())) << entry.path();
    }
    for (const char* program : {"bin/brantholm", "bin/brantholm-cli"}) {
        if (!fs::exists(usr / program)) continue;
        EXPECT_TRUE((fs::status(usr / program).permissions() & fs::perms::others_exec) != fs::perms::none) << program;
        // No run path into the build: the system's libraries only.
        Shell dyn = sh("readelf -d " + q(usr / program));
        EXPECT_EQ(dyn.status, 0) << dyn.out;
        EXPECT_EQ(dyn.out.find("(RUNPATH)"), std::string::npos) << dyn.out;
        EXPECT_EQ(dyn.out.find("(RPATH)"), std::string::npos) << dyn.out;
    }
    if (!WITH_GUI) return;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(png_size(usr / "share/icons/hicolor" / dir / "apps/brantholm.png"), std::make_pair(size, size));
    }
}

TEST_F(Installed, CliRunsOnTheInstalledDemoChains) {
    fs::path cli = usr / "bin/brantholm-cli";
    fs::create_directories(temp.path / "elsewhere");
    std::string in_elsewhere = "cd " + q(temp.path / "elsewhere") + " && ";

    Shell version = sh(in_elsewhere + q(cli) + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "brantholm-cli " BRANTHOLM_VERSION "\n");

    // The program names itself in its usage lines, wherever it is installed.
    Shell help = sh(in_elsewhere + q(cli) + " info --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: brantholm-cli info "), std::string::npos) << help.out;

    int chains = 0;
    for (const auto& entry : fs::directory_iterator(usr / "share/brantholm/lpc")) {
        Shell info = sh(in_elsewhere + q(cli) + " info " + q(entry.path()));
        EXPECT_EQ(info.status, 0) << info.out;
        EXPECT_NE(info.out.find("stop code: in the file"), std::string::npos) << entry.path() << info.out;
        // The same report as the build's own program gives for the repository's file.
        fs::path source = fs::path(BRANTHOLM_SOURCE_DIR) / "lpc" / entry.path().filename();
        EXPECT_EQ(info.out, sh(q(BRANTHOLM_BUILD_DIR "/cli/brantholm-cli") + " info " + q(source)).out);
        chains++;
    }
    EXPECT_GE(chains, 1);
}

TEST_F(Installed, EditorAnswersItsOptionsAndKeepsItsWindowOpen) {
    if (!WITH_GUI) GTEST_SKIP() << "built without the editor";
    fs::path editor = usr / "bin/brantholm";
    Shell version = sh("cd " + q(temp.path) + " && " + q(editor) + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "brantholm " BRANTHOLM_VERSION "\n");
    Shell help = sh("cd " + q(temp.path) + " && " + q(editor) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: brantholm ", 0), 0u) << help.out;

    fs::path log = temp.path / "editor.log";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Away from any lpc folder, with no display and no sound card, on an installed chain.
        if (::chdir(temp.path.c_str()) != 0) ::_exit(126);
        std::freopen(log.c_str(), "w", stdout);
        std::freopen(log.c_str(), "a", stderr);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        std::string chain = (usr / "share/brantholm/lpc/hello.lpc").string();
        ::execl(editor.c_str(), editor.c_str(), chain.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A program that cannot find a library or a Qt plugin ends at once; the editor runs its
    // window until it is closed.
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 20 && ended == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended = ::waitpid(pid, &status, WNOHANG);
    }
    if (ended == 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_EQ(ended, 0) << "the editor ended with status " << status << ":\n" << slurp(log);
}

TEST_F(Installed, ChooserOpensInTheInstalledDemoChainsWhenNoLpcIsAtHand) {
    // The start-up folder rule of the editor, run from the installed bin folder.
    fs::path probe = usr / "bin/chain_folder_probe";
    fs::copy_file(CHAIN_FOLDER_PROBE, probe);
    fs::path demo = usr / "share/brantholm/lpc";
    fs::create_directories(temp.path / "work" / "lpc");
    fs::create_directories(temp.path / "empty");
    struct Case {
        fs::path cwd, folder;
    } cases[] = {
        {temp.path / "empty", demo},                               // nothing there: the installed chains
        {temp.path / "work", temp.path / "work" / "lpc"},          // an lpc folder at hand wins
        {temp.path / "work" / "bin", temp.path / "work" / "lpc"},  // as does the one beside a bin
        {usr / "bin", demo},                                       // <prefix>/lpc does not exist
    };
    fs::create_directories(temp.path / "work" / "bin");
    for (const Case& c : cases) {
        Shell r = sh("cd " + q(c.cwd) + " && " + q(probe));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.folder.string() + "\n") << c.cwd;
    }
    // The same rule from the build tree, where nothing is installed beside the program.
    EXPECT_EQ(sh("cd " + q(temp.path / "empty") + " && " + q(CHAIN_FOLDER_PROBE)).out,
              (temp.path / "empty" / "lpc").string() + "\n");
}
