// SPDX-License-Identifier: GPL-3.0-or-later
// What opening a file checks before the chain becomes the document: a sound file instead
// of a chain, a chain stored with its bits reversed, a chain made for the other pitch
// width than the document's chip, and bytes left after the stop code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The kind of sound file `content` starts as ("WAV", "FLAC", ...), or nullptr.
const char* sound_file_kind(const std::string& content);
// Says that the file at `path` is a recording of `kind` and offers Importer un
// enregistrement on it (the shell's import dialog, with the file filled in). Every open asks
// about unsaved changes before it reads the file: the import does not ask again unless the
// document changes meanwhile.
void offer_recording_import(const std::string& path, const char* kind);
// The question for a chain that ends cleanly, in the document's chip's layout, only with
// its bits reversed. True when the user says to read it so; *asked tells whether the
// question was put.
bool ask_reversed(const std::vector<uint8_t>& bytes, bool* asked = nullptr);
// A chain that does not end cleanly in the document's chip's pitch width but does in the
// other: says so and offers that width's chip (TMS5220 for 6 bits, TMS5100 for 5), which
// becomes the document's chip when the user accepts. Tells whether the question was put.
bool ask_chip_for(const std::vector<uint8_t>& bytes);
// The ChainBuffer as it now stands, read as the document's chip: when more bytes follow its
// stop code than the padding an encoder leaves (two), and not all 0x00 or 0xFF, a box says
// how many are ignored.
void tell_bytes_after_stop(const std::string& label);
