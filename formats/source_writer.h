// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of the source files chains are written in (C and Arduino arrays, Python
// lists), shared by those formats' writers.
#pragma once

#include <string>
#include <vector>

#include "chain/chip_variant.h"
#include "formats/text_read.h"

// "LPC speech data for the TMS5220, written by brantholm": the first comment of a file.
std::string source_signature(ChipId chip);
// The chains as arrays, each after a blank line and a comment that describes it (bytes,
// frames, seconds), named by its name made an identifier and unique among them: C arrays
// in PROGMEM, or Python lists.
std::string source_arrays(const std::vector<NamedChain>& chains, bool python, ChipId chip);
// A C file of `arrays` after `head`: PROGMEM from avr/pgmspace.h on an AVR, defined empty
// elsewhere, and an include guard named after the arrays' text.
std::string c_file(const std::string& head, const std::string& arrays);
