// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/chip_convert_command.h"

#include <cstring>

#include "chain/chain_format.h"
#include "cli/cli_io.h"
#include "synth/chip_convert.h"

// Converts a chain between chips by loading it into the shared chain_buffer, converting it there
// and copying the result back.
bool cli_convert_chip(std::vector<uint8_t>* bytes, ChipId from, ChipId to, const std::string& name) {
    if (from == to) return true;
    std::vector<uint8_t> chain = *bytes;
    // Bytes beyond the buffer's capacity are dropped before converting; with equal chips the chain
    // was returned untouched above.
    if (chain.size() > static_cast<size_t>(CHAIN_CAPACITY)) chain.resize(CHAIN_CAPACITY);
    if (!chain.empty()) std::memcpy(chain_buffer.bytes, chain.data(), chain.size());
    chain_buffer.chain_length = static_cast<int32_t>(chain.size());
    // Gives the buffer a path only if no chain is open; an open chain keeps its own.
    if (!chain_is_open()) std::strcpy(chain_path, "-");
    // Non-zero is the number of frames too many.
    if (int over = chain_convert_chip(from, to)) {
        cli_error(name + ": as " + chip_name(to) + " the chain does not fit in 65536 bytes (" +
                  std::to_string(over) + " frames too many); nothing was written");
        return false;
    }
    bytes->assign(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
    return true;
}
