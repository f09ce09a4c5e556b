// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a chain from one chip of the family to another: every frame's parameters are
// re-quantized by value to the other chip's tables (nearest energy, nearest pitch
// period, nearest coefficient), so that it sounds as close as the other chip allows.
#pragma once

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

// The frame `frame` of chip `from` as chip `to` best says it. Its kind stays: silence,
// stop, repeated, unvoiced and voiced frames stay what they are (a speaking energy stays
// 1..14 and a voiced pitch stays above 0). Ties go to the lower index. Silence and stop
// frames come back as they are; so does every frame when `from` is `to`.
LpcFrame convert_frame(const LpcFrame& frame, ChipId from, ChipId to);

// Reads the open chain's bytes as `from`, converts every frame and writes the bytes as
// `to`; the rows then hold the converted frames. When the converted frames would not fit
// in 65,536 bytes with the ending, nothing changes (bytes and rows as they were) and the
// number of frames that did not fit is returned; 0 on success.
int chain_convert_chip(ChipId from, ChipId to);
