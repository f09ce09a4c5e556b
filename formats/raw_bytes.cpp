// SPDX-License-Identifier: GPL-3.0-or-later
// Raw bytes: the file is the chain, nothing before or after it.
#include "formats/format_registry.h"

const ChainFormatEntry raw_bytes_format = {
    .id = ChainFormat::Raw,
    .name = "bin",
    .alias = "raw",
    .extensions = ".lpc .bin",
    .title_fr = "Chaîne LPC brute",
    .title_en = "Raw LPC chain",
    .reading = "raw bytes",
    .kind = FormatKind::Bytes,
};
