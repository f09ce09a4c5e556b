// SPDX-License-Identifier: GPL-3.0-or-later
// Every test binary runs without a display and without a sound card.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIODELAY", "0", 0);
    setenv("BRANTHOLM_REALDATA", BRANTHOLM_REALDATA, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
