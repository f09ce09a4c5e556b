// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/chip_convert.h"

#include <cstdlib>

#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "synth/chip_tables.h"

namespace {

// Index in first..last of the entry of `table` nearest to `value`; the lowest on a tie.
int nearest(const int32_t* table, int first, int last, int32_t value) {
    int best = first;
    for (int i = first + 1; i <= last; i++)
        if (std::abs(table[i] - value) < std::abs(table[best] - value)) best = i;
    return best;
}

}  // namespace

LpcFrame convert_frame(const LpcFrame& frame, ChipId from, ChipId to) {
    const ChipTables& a = chip_tables(from);
    const ChipTables& b = chip_tables(to);
    LpcFrame out = frame;
    // Tables may hold one value twice (the tms5100's energies): the same chip keeps its index.
    if (from == to) return out;
    // Energies outside 1..14 return here with their other fields untouched.
    if (frame.energy <= SILENCE_ENERGY || frame.energy >= STOP_ENERGY) return out;
    // The search range 1..14 keeps a speaking frame from turning into silence or a stop.
    out.energy = nearest(b.energy, 1, 14, a.energy[frame.energy]);
    const int from_max = chip_layout(from).pitch_max;
    const int to_max = chip_layout(to).pitch_max;
    if (frame.pitch > 0) {
        // A pitch index above the source chip's maximum is read as that maximum, which keeps the
        // lookup inside its range.
        int pitch = frame.pitch <= from_max ? frame.pitch : from_max;
        out.pitch = nearest(b.pitch, 1, to_max, a.pitch[pitch]);
    }
    // A repeated frame brings no coefficients of its own, so its k values stay as copied.
    if (frame.repeat != 0) return out;
    int last = frame.pitch > 0 ? 10 : 4;
    for (int i = 1; i <= last; i++) {
        // An index outside the coefficient's range is looked up as 0.
        int index = frame.k[i] >= 0 && frame.k[i] <= K_MAX[i] ? frame.k[i] : 0;
        out.k[i] = nearest(b.k[i], 0, K_MAX[i], a.k[i][index]);
    }
    return out;
}

// Works on the rows first and writes the bytes only once the converted rows are known to fit.
int chain_convert_chip(ChipId from, ChipId to) {
    if (!chain_is_open()) return 0;
    chain_parse_all(from);
    const int count = frame_table.frame_count;
    for (int i = 0; i < count; i++) {
        LpcFrame f;
        frame_read_row(frame_table.rows[i].text, f);
        // frame_format_row is given only the row number; the converted frame reaches it through
        // the global lpc_frame.
        lpc_frame = convert_frame(f, from, to);
        frame_format_row(i);
    }
    if (int over = chain_rows_overflow(to)) {
        // The bytes are still those of `from`, so parsing them again undoes the converted rows.
        chain_parse_all(from);
        return over;
    }
    chain_encode_all(to);
    // Reads the new bytes back so that rows and bytes agree.
    chain_parse_all(to);
    return 0;
}
