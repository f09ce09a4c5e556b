// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <sstream>

#include "tests/dist/dist_test_util.h"

// cpack -G DEB from the build, beside an install of the same build.
TEST_F(Installed, PackageHoldsEveryInstalledFileAndItsLibraries) {
    fs::path out = temp.path / "package";
    Shell pack = sh(q(CPACK_COMMAND_PATH) + " -G DEB --config " + q(BRANTHOLM_BUILD_DIR "/CPackConfig.cmake") + " -B " +
                  q(out));
    ASSERT_EQ(pack.status, 0) << pack.out;
    std::string arch = sh("dpkg --print-architecture").out;
    arch.erase(arch.find_last_not_of('\n') + 1);
    // The package's version is brantholm's and a Debian revision, as the latest entry of
    // its changelog gives it.
    std::string debian_version =
        sh("dpkg-parsechangelog -S Version -l " + q(BRANTHOLM_SOURCE_DIR "/dist/changelog.Debian")).out;
    debian_version.erase(debian_version.find_last_not_of('\n') + 1);
    // MAJOR.MINOR.PATCH, numbers without leading zeros (so not a date such as 2010.06.12).
    auto semantic = [](const std::string& v) {
        size_t at = 0;
        for (int part = 0; part < 3; part++) {
            size_t end = std::min(v.find_first_not_of("0123456789", at), v.size());
            if (end == at || (v[at] == '0' && end - at > 1)) return false;
            if (end != v.size() && (part == 2 || v[end] != '.')) return false;
            if (end == v.size() && part < 2) return false;
            at = end + 1;
        }
        return true;
    };
    EXPECT_TRUE(semantic(BRANTHOLM_VERSION)) << BRANTHOLM_VERSION;
    EXPECT_FALSE(semantic("2010.06.12"));
    ASSERT_EQ(debian_version.rfind(BRANTHOLM_VERSION "-", 0), 0u) << debian_version;
    fs::path deb = out / ("brantholm_" + debian_version + "_" + arch + ".deb");
    ASSERT_TRUE(fs::exists(deb)) << pack.out;

    // The package's files are the install's, under /usr.
    Shell contents = sh("dpkg-deb -c " + q(deb));
    ASSERT_EQ(contents.status, 0) << contents.out;
    std::set<std::string> packaged;
    std::istringstream lines(contents.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == 'd') continue;
        std::string path = line.substr(line.rfind(" ./") + 3);
        packaged.insert(path);
    }
    std::set<std::string> installed;
    for (const std::string& file : files_below(root)) installed.insert(file);
    EXPECT_EQ(packaged, installed);

    auto field = [&](const char* name) {
        std::string value = sh("dpkg-deb -f " + q(deb) + " " + name).out;
        return value.substr(0, value.find_last_not_of('\n') + 1);
    };
    EXPECT_EQ(field("Package"), "brantholm");
    EXPECT_EQ(field("Version"), debian_version);
    EXPECT_EQ(field("Architecture"), arch);
    // Every library the programs link, by its Debian package.
    std::string depends = field("Depends");
    std::vector<std::string> libraries = {"libc6 ", "libstdc++6 ", "libsndfile1 ", "libsoxr0 ", "libespeak-ng1 "};
    if (WITH_GUI)
        libraries.insert(libraries.end(), {"libqt6core6 ", "libqt6gui6 ", "libqt6widgets6 ", "libsdl2-2.0-0 "});
    for (const std::string& library : libraries)
        EXPECT_NE((", " + depends).find(", " + library + "("), std::string::npos) << library << "in " << depends;
}

// The changelogs in /usr/share/doc/brantholm are CHANGELOG.md and dist/changelog.Debian,
// compressed without a name or a time stamp (the same sources make the same package).
TEST_F(Installed, DocumentationHoldsBothChangelogs) {
    fs::path doc = usr / "share/doc/brantholm";
    for (auto [packaged, source] : {std::pair{"changelog.gz", "CHANGELOG.md"},
                                    std::pair{"changelog.Debian.gz", "dist/changelog.Debian"}}) {
        Shell text = sh("gzip -dc " + q(doc / packaged));
        ASSERT_EQ(text.status, 0) << packaged << ": " << text.out;
        EXPECT_EQ(text.out, slurp(fs::path(BRANTHOLM_SOURCE_DIR) / source)) << packaged;
        std::string header = slurp(doc / packaged).substr(0, 10);
        ASSERT_EQ(header.size(), 10u);
        EXPECT_EQ(header[3] & 0x08, 0) << packaged << " keeps a file name";
        EXPECT_EQ(header.substr(4, 4), std::string(4, '\0')) << packaged << " keeps a time stamp";
    }
}
