// SPDX-License-Identifier: GPL-3.0-or-later
// Puts fuzz bytes into the ChainBuffer as the open chain; the rest of the buffer holds
// stale bytes of an earlier chain.
#pragma once

#include <cstdint>
#include <cstring>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"

inline int fuzz_load_chain(const uint8_t* data, size_t size) {
    size_t n = size < CHAIN_CAPACITY ? size : CHAIN_CAPACITY;
    std::memset(chain_buffer.bytes, 0x00, sizeof chain_buffer.bytes);
    if (n) std::memcpy(chain_buffer.bytes, data, n);
    chain_buffer.chain_length = static_cast<int32_t>(n);
    std::strcpy(chain_path, "fuzz.lpc");
    append_offset = 0;
    return static_cast<int>(n);
}

// Rows from column 8 on: the frame's fields without its number.
inline bool same_fields(const char* a, const char* b) { return std::strcmp(a + 8, b + 8) == 0; }
