// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/document_state.h"

#include <cstring>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "platform/window_services.h"
#include "editor/main_window.h"

namespace {

// Compares only as many characters as the number takes, so the fields behind it play no part in
// the answer.
bool own_number(const char* row, int index) {
    char number[FRAME_ROW_SIZE];
    int n = row_write_number(number, index + 1);
    return std::memcmp(row, number, static_cast<size_t>(n)) == 0;
}

// Grows the last run when this row continues it, else starts a new one. Leaving a row's own number
// out of the text lets neighbours with equal fields share a run: rows 4, 5 and 6 become first 4,
// count 3. Only the last run is looked at, so rows must come in ascending order.
void add_row(std::vector<RowRun>& runs, int index, const char* row) {
    bool numbered = own_number(row, index);
    std::string text = numbered ? std::string(row + COL_ENERGY) : std::string(row);
    if (!runs.empty()) {
        RowRun& last = runs.back();
        if (last.numbered && numbered && last.first + last.count == index && last.text == text) {
            last.count++;
            return;
        }
    }
    runs.push_back({index, 1, numbered, std::move(text)});
}

// The rows that parsing the current bytes would not give back.
std::vector<RowRun> rows_off_parse(ChipId chip) {
    std::vector<RowRun> runs;
    int count = frame_table.frame_count;
    // The rows as the table has them, while a parse of the bytes is compared with them.
    std::vector<FrameRow> kept(frame_table.rows, frame_table.rows + count + 1);
    // The parse below works on the live table and these globals. They are put back at the end, so
    // that taking a state leaves the editor as it was.
    ChainCursor cursor = chain_cursor;
    LpcFrame frame = lpc_frame;
    int32_t offset = append_offset;
    chain_parse_all(chip);
    // With another frame count the two tables no longer line up row by row, so every row is kept.
    bool all = frame_table.frame_count != count;
    // Runs to count inclusive: the end row is compared and kept too.
    for (int i = 0; i <= count; i++) {
        const char* row = kept[static_cast<size_t>(i)].text;
        if (all || std::strcmp(row, frame_table.rows[i].text) != 0) add_row(runs, i, row);
    }
    std::memcpy(frame_table.rows, kept.data(), sizeof(FrameRow) * (static_cast<size_t>(count) + 1));
    frame_table.frame_count = count;
    chain_cursor = cursor;
    lpc_frame = frame;
    append_offset = offset;
    return runs;
}

}  // namespace

// Leaves id at 0 and source unset; both are for the caller to fill in.
DocumentState state_capture(bool open, const std::string& file, const std::string& untitled_name, ChipId chip) {
    DocumentState s;
    s.bytes.assign(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
    s.frame_count = frame_table.frame_count;
    s.selection = static_cast<int32_t>(SendMessageA(list_box, LB_GETCURSEL, 0, 0));
    s.top = static_cast<int32_t>(SendMessageA(list_box, LB_GETTOPINDEX, 0, 0));
    s.open = open;
    s.chain_path = chain_path;
    s.file = file;
    s.untitled_name = untitled_name;
    s.id = 0;
    s.chip = chip;
    if (open && chain_is_open()) s.rows = rows_off_parse(chip);
    return s;
}

void state_restore(const DocumentState& s, bool with_path) {
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (!s.bytes.empty()) std::memcpy(chain_buffer.bytes, s.bytes.data(), s.bytes.size());
    chain_buffer.chain_length = static_cast<int32_t>(s.bytes.size());
    if (with_path) {
        std::strncpy(chain_path, s.chain_path.c_str(), CHAIN_PATH_SIZE - 1);
        // strncpy writes no terminator when the path fills the buffer.
        chain_path[CHAIN_PATH_SIZE - 1] = '\0';
    }
    if (!s.open || !chain_is_open()) {
        frame_table.frame_count = 0;
        return;
    }
    // The parse comes first, as it fills the whole table; the saved runs then overwrite the rows
    // it cannot give back.
    chain_parse_all(s.chip);
    for (const RowRun& run : s.rows) {
        for (int i = run.first; i < run.first + run.count; i++) {
            char* row = frame_table.rows[i].text;
            if (run.numbered) {
                // Each row gets its own number again: a run with first 4 and count 3 writes 5, 6
                // and 7. The text was cut at COL_ENERGY, so the number must end exactly there.
                int n = row_write_number(row, i + 1);
                std::memcpy(row + n, run.text.c_str(), run.text.size() + 1);
            } else {
                std::memcpy(row, run.text.c_str(), run.text.size() + 1);
            }
        }
    }
    // Set last, because the parse may have counted a different number of frames.
    frame_table.frame_count = s.frame_count;
}

// Counts capacities, not sizes, since the limit is on the memory held.
size_t state_bytes(const DocumentState& s) {
    size_t n = sizeof s + s.bytes.capacity() + s.rows.capacity() * sizeof(RowRun) + s.chain_path.capacity() +
               s.file.capacity() + s.untitled_name.capacity() + s.source.path.capacity() + s.source.word.capacity();
    for (const RowRun& run : s.rows) n += run.text.capacity();
    return n;
}
