// SPDX-License-Identifier: GPL-3.0-or-later
// The formats chains are exchanged in, their names on the command line and the file
// extensions that stand for them.
#pragma once

#include <string>
#include <string_view>

enum class ChainFormat {
    Raw,      // the chain's bytes, nothing else
    Hex,      // bytes as 1-2 hex digits: "a1 08 8e", "0xA1,0x08", "$A1"
    C,        // C/C++ byte arrays, one chain per array
    Arduino,  // C arrays in program memory (PROGMEM); read as C
    Python,   // lists and tuples of numbers, named by their assignment
    Frames,   // the frame text: one line per frame, as the frame list shows it
};

inline constexpr ChainFormat ALL_CHAIN_FORMATS[] = {ChainFormat::Raw, ChainFormat::Hex,
                                                    ChainFormat::C,   ChainFormat::Arduino,
                                                    ChainFormat::Python, ChainFormat::Frames};

// "bin", "hex", "c", "arduino", "python", "frames".
const char* format_name(ChainFormat format);
// A name as format_name gives it (any case); "raw" is also Raw. False for anything else.
bool format_from_name(std::string_view name, ChainFormat* format);
// The format a path's extension stands for (any case): .lpc .bin raw, .hex .txt hex,
// .c .h .cpp C, .ino Arduino, .py Python, .frames frame text. False for any other.
bool format_from_extension(std::string_view path, ChainFormat* format);
// The extension a file of this format is written with: ".lpc", ".hex", ".c", ".ino",
// ".py", ".frames".
const char* format_extension(ChainFormat format);
// What the format is called in messages and choosers: "octets bruts", ...
const char* format_title(ChainFormat format);
// Whether one file of the format can hold several chains (C, Arduino, Python).
bool format_holds_several(ChainFormat format);

// `name` made a valid C and Python identifier: characters other than letters, digits and
// "_" become "_", a leading digit gets a "_" before it, an empty name becomes "chain"; a
// keyword of C, C++ or Python, a name the C, AVR or Arduino headers define ("HIGH",
// "PROGMEM", "uint8_t"), and names beginning "__" or "_" and a capital get a "_" after them.
std::string chain_identifier(std::string_view name);
// The last component of a path without its extension: "/a/spHELLO.lpc" -> "spHELLO".
std::string path_stem(std::string_view path);
