// SPDX-License-Identifier: GPL-3.0-or-later
// The formats chains are exchanged in, their names on the command line and the file
// extensions that stand for them.
#pragma once

#include <string>
#include <string_view>

// A format of the table (formats/format_list.h): Raw, Hex, C, Arduino, Python, Frames, ...
// What each one is, how it is recognised, read and written is its entry
// (formats/format_registry.h).
enum class ChainFormat {
#define BRANTHOLM_FORMAT(id, entry) id,
#include "formats/format_list.h"
#undef BRANTHOLM_FORMAT
};

// Every format, in the table's order (the choosers' order).
inline constexpr ChainFormat ALL_CHAIN_FORMATS[] = {
#define BRANTHOLM_FORMAT(id, entry) ChainFormat::id,
#include "formats/format_list.h"
#undef BRANTHOLM_FORMAT
};

// The entry's name: "bin", "hex", "c", "arduino", "python", "frames".
const char* format_name(ChainFormat format);
// A name as format_name gives it, or the entry's other name ("raw" is Raw), in any case.
// False for anything else.
bool format_from_name(std::string_view name, ChainFormat* format);
// The format a path's extension stands for (any case): .lpc .bin raw, .hex .txt hex,
// .c .h .cpp C, .ino Arduino, .py Python, .frames frame text, ... False for any other.
bool format_from_extension(std::string_view path, ChainFormat* format);
// The extension a file of this format is written with (its entry's first): ".lpc",
// ".hex", ".c", ".ino", ".py", ".frames".
const char* format_extension(ChainFormat format);
// What the format is called in the choosers and the editor's messages (UTF-8):
// "Chaîne LPC brute", "Texte hexadécimal", ...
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
