// SPDX-License-Identifier: GPL-3.0-or-later
// Chain A, then chain B appended after it: the frame table holds A's frames, then B's.
#include <vector>

#include "fuzz/fuzz_chain.h"
#include "fuzz/fuzz_check.h"

namespace {

std::vector<FrameRow> parse_alone(const uint8_t* data, size_t size, int* count) {
    fuzz_load_chain(data, size);
    chain_parse_all(ChipId::tms5220);
    *count = frame_table.frame_count;
    return {frame_table.rows, frame_table.rows + *count};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t split = 1 + static_cast<size_t>(data[0]) * (size - 1) / 256;
    const uint8_t* a = data + 1;
    size_t a_size = split - 1;
    const uint8_t* b = data + split;
    size_t b_size = size - split;
    // B as far as the buffer has room after A.
    size_t room = CHAIN_CAPACITY - (a_size < CHAIN_CAPACITY ? a_size : CHAIN_CAPACITY);
    size_t b_kept = b_size < room ? b_size : room;

    int a_count = 0, b_count = 0;
    std::vector<FrameRow> b_rows = parse_alone(b, b_kept, &b_count);
    std::vector<FrameRow> a_rows = parse_alone(a, a_size, &a_count);

    // As the editor does it: A loaded and parsed, B read after A's bytes, then parsed.
    int32_t old_length = chain_buffer.chain_length;
    if (b_kept) std::memcpy(chain_buffer.bytes + old_length, b, b_kept);
    append_offset = old_length;
    chain_buffer.chain_length = old_length + static_cast<int32_t>(b_kept);
    chain_parse_appended(ChipId::tms5220);

    int expected = a_count + b_count;
    if (expected > CHAIN_CAPACITY) expected = CHAIN_CAPACITY;
    FUZZ_CHECK(frame_table.frame_count == expected);
    for (int i = 0; i < a_count && i < expected; i++)
        FUZZ_CHECK(same_fields(frame_table.rows[i].text, a_rows[static_cast<size_t>(i)].text));
    for (int j = 0; a_count + j < expected; j++)
        FUZZ_CHECK(same_fields(frame_table.rows[a_count + j].text, b_rows[static_cast<size_t>(j)].text));
    // A stop row closes the table.
    FUZZ_CHECK(row_read_field(frame_table.rows[frame_table.frame_count].text, COL_ENERGY) == STOP_ENERGY);
    return 0;
}
