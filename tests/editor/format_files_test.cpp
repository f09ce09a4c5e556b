// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "editor/format_files.h"
#include "formats/format_registry.h"

// The choosers' filters come from the table of formats: "Tous les fichiers" first, then
// every format in the table's order with its title and patterns (Windows-1252), and each
// filter index stands for its format in both directions.
TEST(FormatChoosers, TheFiltersListEveryFormatInTheTablesOrder) {
    // Saving lists the formats files are written in; opening adds speech ROM images, which
    // are read and written back a word at a time but made by their own command.
    const std::string saved(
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
    const std::string opened = saved + std::string("Image de ROM de parole (*.vsm *.rom *.phr)\0*.vsm;*.rom;*.phr\0",
                                                   sizeof "Image de ROM de parole (*.vsm *.rom *.phr)\0*.vsm;*.rom;*.phr\0" - 1);
    for (bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save" : "open");
        EXPECT_EQ(format_chooser_filters(saving), saving ? saved : opened);
        ChainFormat format;
        EXPECT_FALSE(format_of_filter(1, &format, saving));  // "Tous les fichiers"
        int index = 2;
        for (ChainFormat f : ALL_CHAIN_FORMATS) {
            if (saving && !format_writable(f)) continue;
            ASSERT_TRUE(format_of_filter(index, &format, saving));
            EXPECT_EQ(format, f);
            EXPECT_EQ(filter_of_format(f, saving), index);
            index++;
        }
        EXPECT_EQ(index, saving ? 8 : 9);
        EXPECT_FALSE(format_of_filter(index, &format, saving));
    }
}
