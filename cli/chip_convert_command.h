// SPDX-License-Identifier: GPL-3.0-or-later
// The chip conversion step of `convert --chip A --to-chip B`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chain/chip_variant.h"

// Re-quantizes the chain `bytes` from chip `from` to chip `to` (nearest energy, period and
// coefficient) and replaces `bytes` with the result. When the result would not fit in
// 65,536 bytes, prints a message naming the chain and returns false; `bytes` stays.
// Uses the ChainBuffer and the frame table as scratch.
bool cli_convert_chip(std::vector<uint8_t>* bytes, ChipId from, ChipId to, const std::string& name);
