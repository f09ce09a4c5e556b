// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "editor/format_files.h"

// The choosers' filters come from the table of formats: "Tous les fichiers" first, then
// every format in the table's order with its title and patterns (Windows-1252), and each
// filter index stands for its format in both directions.
TEST(FormatChoosers, TheFiltersListEveryFormatInTheTablesOrder) {
    const std::string expected(
        "Tous les fichiers (*)\0*\0"
        "Cha\xeene LPC brute (*.lpc *.bin)\0*.lpc;*.bin\0"
        "Texte hexad\xe9" "cimal (*.hex *.txt)\0*.hex;*.txt\0"
        "Tableau C/C++ (*.c *.h *.cpp)\0*.c;*.h;*.cpp\0"
        "Tableau Arduino PROGMEM (*.ino)\0*.ino\0"
        "Liste Python (*.py)\0*.py\0"
        "Texte de trames (*.frames)\0*.frames\0",
        sizeof "Tous les fichiers (*)\0*\0"
               "Cha\xeene LPC brute (*.lpc *.bin)\0*.lpc;*.bin\0"
               "Texte hexad\xe9" "cimal (*.hex *.txt)\0*.hex;*.txt\0"
               "Tableau C/C++ (*.c *.h *.cpp)\0*.c;*.h;*.cpp\0"
               "Tableau Arduino PROGMEM (*.ino)\0*.ino\0"
               "Liste Python (*.py)\0*.py\0"
               "Texte de trames (*.frames)\0*.frames\0" - 1);
    for (bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save" : "open");
        EXPECT_EQ(format_chooser_filters(saving), expected);
        ChainFormat format;
        EXPECT_FALSE(format_of_filter(1, &format, saving));  // "Tous les fichiers"
        for (size_t i = 0; i < std::size(ALL_CHAIN_FORMATS); i++) {
            int index = static_cast<int>(i) + 2;
            ASSERT_TRUE(format_of_filter(index, &format, saving));
            EXPECT_EQ(format, ALL_CHAIN_FORMATS[i]);
            EXPECT_EQ(filter_of_format(format, saving), index);
        }
        EXPECT_FALSE(format_of_filter(static_cast<int>(std::size(ALL_CHAIN_FORMATS)) + 2, &format, saving));
    }
}
