// SPDX-License-Identifier: GPL-3.0-or-later
#include "chain/frame_edits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/frame_table.h"

// Holds edited field values to a chip's ranges and shifts the energy of the whole frame table. The
// bounds all come from frame_field_max. The shift changes the rows' text first and encodes only
// once the rows are known to fit, so a refused shift has nothing but text to restore.
int frame_field_max(int field, ChipId chip) {
    if (field == FIELD_ENERGY) return EDIT_ENERGY_MAX;
    return (1 << chip_layout(chip).field_bits[field]) - 1;
}

int frame_field_bound(int field, int value, ChipId chip) {
    return std::clamp(value, 0, frame_field_max(field, chip));
}

LpcFrame frame_fields_bounded(const int32_t* values, ChipId chip) {
    LpcFrame f{};
    f.energy = frame_field_bound(FIELD_ENERGY, values[FIELD_ENERGY], chip);
    f.repeat = frame_field_bound(FIELD_REPEAT, values[FIELD_REPEAT], chip);
    f.pitch = frame_field_bound(FIELD_PITCH, values[FIELD_PITCH], chip);
    for (int i = 1; i <= 10; i++) {
        const int field = FIELD_K1 + i - 1;
        f.k[i] = frame_field_bound(field, values[field], chip);
    }
    return f;
}

int frame_rows_shift_energy(int d, ChipId chip) {
    const int count = frame_table.frame_count;
    // Each row's two energy characters as they were, to put back a change that does not fit.
    std::vector<char> before(static_cast<size_t>(count) * 2);
    char digits[12];
    for (int i = 0; i < count; i++) {
        char* row = frame_table.rows[i].text;
        // Clamping loses the old value: with d = 1 both 13 and 14 end as 14, so shifting back by
        // -d could not undo it.
        std::memcpy(&before[static_cast<size_t>(i) * 2], row + COL_ENERGY, 2);
        const int energy = row_read_field(row, COL_ENERGY);
        std::snprintf(digits, sizeof digits, "%02i", frame_field_bound(FIELD_ENERGY, energy + d, chip));
        std::memcpy(row + COL_ENERGY, digits, 2);
    }
    // Raising a silence row from energy 0 turns its 4 bits into a longer frame, so a shift can
    // lengthen the chain.
    if (int over = chain_rows_overflow(chip)) {
        for (int i = 0; i < count; i++)
            std::memcpy(frame_table.rows[i].text + COL_ENERGY, &before[static_cast<size_t>(i) * 2], 2);
        return over;
    }
    chain_encode_all(chip);
    return 0;
}
