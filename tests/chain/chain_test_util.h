// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "tests/support/lpc_frames.h"

// Puts `bytes` into the ChainBuffer as the open chain "test.lpc"; the rest of the
// buffer is filled with `stale` to show that nothing past chain_length is read.
inline void load_chain(const std::vector<uint8_t>& bytes, uint8_t stale = 0x00) {
    std::memset(chain_buffer.bytes, stale, sizeof chain_buffer.bytes);
    if (!bytes.empty()) std::memcpy(chain_buffer.bytes, bytes.data(), bytes.size());
    chain_buffer.chain_length = static_cast<int32_t>(bytes.size());
    std::strcpy(chain_path, "test.lpc");
    append_offset = 0;
    chain_cursor = ChainCursor{};
}

inline std::vector<uint8_t> chain_bytes() {
    return {chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length};
}

inline std::string hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < bytes.size(); i++) {
        std::snprintf(b, sizeof b, i ? " %02x" : "%02x", bytes[i]);
        s += b;
    }
    return s;
}

inline std::vector<std::string> rows(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; i++) out.emplace_back(frame_table.rows[i].text);
    return out;
}
