// SPDX-License-Identifier: GPL-3.0-or-later
#include "chain/chip_variant.h"

#include <stdexcept>
#include <string>

#include "chain/chain_format.h"

namespace {

// Builds one row of field widths per chip at compile time and answers lookups by id or name from
// those rows. chip_index turns an id into a row index and refuses a bad one, so chip_layout never
// reads outside the table. The name list follows CHIP_ORDER, which is not the table's order.
constexpr ChipLayout layout(ChipId id, const char* name, const char* label, int pitch_bits) {
    // The braces leave the K widths 0 until the loop fills them.
    ChipLayout l{id, name, label, pitch_bits, (1 << pitch_bits) - 1, {4, 1, pitch_bits}};
    for (int i = 1; i <= 10; i++) l.field_bits[FIELD_K1 + i - 1] = K_BITS[i];
    return l;
}

// In the enumeration's order (chip_index).
constexpr ChipLayout LAYOUTS[CHIP_COUNT] = {
    layout(ChipId::tms5220, "tms5220", "TMS5220", 6),  layout(ChipId::tms5200, "tms5200", "TMS5200", 6),
    layout(ChipId::tms5100, "tms5100", "TMS5100", 5),  layout(ChipId::tms5110a, "tms5110a", "TMS5110A", 5),
    layout(ChipId::cd2801, "cd2801", "CD2801", 5),     layout(ChipId::cd2802, "cd2802", "CD2802", 5),
};

}  // namespace

const ChipId CHIP_ORDER[CHIP_COUNT] = {ChipId::tms5100, ChipId::tms5110a, ChipId::cd2801,
                                       ChipId::cd2802,  ChipId::tms5200,  ChipId::tms5220};

int chip_index(ChipId chip) {
    if (!chip_valid(chip))
        throw std::invalid_argument("no chip has the id " + std::to_string(static_cast<int32_t>(chip)));
    // Ids start at 1: tms5220 (1) is row 0 and cd2802 (6) is row 5.
    return static_cast<int32_t>(chip) - 1;
}

const ChipLayout& chip_layout(ChipId chip) { return LAYOUTS[chip_index(chip)]; }

bool chip_from_name(const std::string& name, ChipId* chip) {
    for (const ChipLayout& layout : LAYOUTS) {
        if (name == layout.name) {
            *chip = layout.id;
            return true;
        }
    }
    return false;
}

std::string chip_name_list(const char* separator) {
    std::string list;
    for (ChipId chip : CHIP_ORDER) {
        if (!list.empty()) list += separator;
        list += chip_name(chip);
    }
    return list;
}
