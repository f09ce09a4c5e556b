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
    fs::path deb = out / ("brantholm_" BRANTHOLM_VERSION "_" + arch + ".deb");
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
    EXPECT_EQ(field("Version"), BRANTHOLM_VERSION);
    EXPECT_EQ(field("Architecture"), arch);
    // Every library the programs link, by its Debian package.
    std::string depends = field("Depends");
    std::vector<std::string> libraries = {"libc6 ", "libstdc++6 ", "libsndfile1 ", "libsoxr0 ", "libespeak-ng1 "};
    if (WITH_GUI)
        libraries.insert(libraries.end(), {"libqt6core6 ", "libqt6gui6 ", "libqt6widgets6 ", "libsdl2-2.0-0 "});
    for (const std::string& library : libraries)
        EXPECT_NE((", " + depends).find(", " + library + "("), std::string::npos) << library << "in " << depends;
}
