// SPDX-License-Identifier: GPL-3.0-or-later
// The chain formats, one line each, in the order the choosers list them. Each line names
// the format's ChainFormat value and its entry, defined in the format's own file (see
// formats/format_registry.h). No include guard: the includer defines BRANTHOLM_FORMAT.
BRANTHOLM_FORMAT(Raw, raw_bytes_format)
BRANTHOLM_FORMAT(Hex, hex_text_format)
BRANTHOLM_FORMAT(C, c_source_format)
BRANTHOLM_FORMAT(Arduino, arduino_source_format)
BRANTHOLM_FORMAT(Python, python_source_format)
BRANTHOLM_FORMAT(Frames, frame_text_format)
BRANTHOLM_FORMAT(SpeechRom, speech_rom_format)
