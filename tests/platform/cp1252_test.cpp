// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/cp1252.h"

TEST(Cp1252, LiteralsAndConversions) {
    EXPECT_STREQ(CP1252("Plus aigü (10 kHz)"), "Plus aig\xfc (10 kHz)");
    EXPECT_STREQ(CP1252("Enregistrer la chaîne LPC"), "Enregistrer la cha\xeene LPC");
    EXPECT_EQ(cp1252_to_utf8("\xe9\x80\x9c"), "é€œ");
    EXPECT_EQ(utf8_to_cp1252("écrasé €"), "\xe9" "cras\xe9 \x80");
    // Characters outside the code page and broken sequences become '?'.
    EXPECT_EQ(utf8_to_cp1252("日本"), "??");
    EXPECT_EQ(utf8_to_cp1252("a\xc3"), "a?");
    EXPECT_EQ(utf8_to_cp1252("\xff" "b"), "?b");
    // Every byte survives a round trip.
    std::string all;
    for (int b = 1; b < 256; b++) all += static_cast<char>(b);
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
}
