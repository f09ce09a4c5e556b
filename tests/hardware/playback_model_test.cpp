// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardware/playback_model.h"

#include <gtest/gtest.h>

// Turns every model's name back into its enum value and checks that refused text leaves the
// caller's variable as it was; the joined list pins the order of the names.
TEST(PlaybackModel, NamesReadBackAndOtherTextIsRefused) {
    for (int i = 0; i < MODEL_COUNT; i++) {
        PlaybackModel m = PlaybackModel::brantholm;
        ASSERT_TRUE(model_from_name(model_name(static_cast<PlaybackModel>(i)), &m));
        EXPECT_EQ(static_cast<int>(m), i);
    }
    PlaybackModel m = PlaybackModel::talkie;
    for (const char* bad : {"", "Chip", "chip ", "tms5220", "talkie16"}) {
        EXPECT_FALSE(model_from_name(bad, &m)) << bad;
        EXPECT_EQ(m, PlaybackModel::talkie);
    }
    EXPECT_EQ(model_name_list("|"), "brantholm|chip|talkie|talkie32");
}
