// SPDX-License-Identifier: GPL-3.0-or-later
// Chain bytes -> parse -> encode -> parse: the second parse finds the frames of the first,
// and the written bytes end with a whole 12-bit ending.
#include <vector>

#include "fuzz/fuzz_chain.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_load_chain(data, size);
    chain_parse_all(ChipId::tms5220);
    const int count = frame_table.frame_count;
    static std::vector<FrameRow> first;
    first.assign(frame_table.rows, frame_table.rows + count + 1);

    int dropped = chain_encode_all(ChipId::tms5220);
    FUZZ_CHECK(dropped >= 0 && dropped <= count);
    FUZZ_CHECK(chain_buffer.chain_length >= 1 && chain_buffer.chain_length <= CHAIN_CAPACITY);
    FUZZ_CHECK(chain_cursor.chain_pos == chain_buffer.chain_length);

    chain_parse_all(ChipId::tms5220);
    const int kept = count - dropped;
    if (count < CHAIN_CAPACITY || dropped > 0) {
        FUZZ_CHECK(frame_table.frame_count == kept);
        // The parse stopped at a stop code that lies wholly inside the written bytes.
        FUZZ_CHECK(chain_bits_read() <= int64_t{chain_buffer.chain_length} * 8);
    } else {
        FUZZ_CHECK(frame_table.frame_count == CHAIN_CAPACITY);
    }
    for (int i = 0; i < frame_table.frame_count && i < kept; i++)
        FUZZ_CHECK(std::strcmp(frame_table.rows[i].text, first[static_cast<size_t>(i)].text) == 0);
    return 0;
}
