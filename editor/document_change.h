// SPDX-License-Identifier: GPL-3.0-or-later
// The document announces each change to whoever listens: the window's title and
// controls, the menus, the sound view. A change says what it touched, as a set of bits.
//
// Listeners run on the window thread, at once, in the order they started listening (the
// list first), after the change is complete (the bytes, the rows and the list as they now
// stand), except for the bits announced before a change.
#pragma once

#include <cstdint>
#include <functional>

namespace DocumentChange {
inline constexpr unsigned bytes = 1u << 0;     // the chain's bytes
inline constexpr unsigned rows = 1u << 1;      // the frame table's rows
inline constexpr unsigned selection = 1u << 2; // the selected line or the list's top line
inline constexpr unsigned chip = 1u << 3;      // the chip the bytes are read as
inline constexpr unsigned file = 1u
                                 << 4; // which document, its file and name, whether it is modified
inline constexpr unsigned all = bytes | rows | selection | chip | file;
// Announced before a change, alone, with nothing changed yet:
inline constexpr unsigned reading = 1u << 5; // the chain is about to change: a pass still reading it stops
inline constexpr unsigned halt = 1u << 6;    // whatever sounds stops (another document)
inline constexpr unsigned restart = 1u << 7; // the chip is about to change: a pass under way stops
// Announced with the change that followed a restart: the pass it stopped starts again
// through the chip as it now stands. Any other change forgets the stopped pass.
inline constexpr unsigned replay = 1u << 8;
} // namespace DocumentChange

// Where the list's selection lands once its rows are listed again.
struct ListPlace {
    int32_t selection = 0; // the selected line
    int32_t top = -1;      // the list's top line; -1: where listing the rows leaves it
    bool fields = true;    // the edit boxes show that line's fields at once (false: at the next tick)
    bool closed = false;   // the document holds no chain: the list is emptied
};

using DocumentListener = std::function<void(unsigned changed)>;

// Starts calling `listener` on every change; the number returned stops it.
int document_listen(DocumentListener listener);
// The same, told before every listener already listening (the list, whose rows the others read).
int document_listen_first(DocumentListener listener);
void document_unlisten(int id);
// Tells every listener that `changed` (DocumentChange bits) changed. No bits: nothing.
void document_announce(unsigned changed);
// The same for a change of the rows whose selection lands at `place`.
void document_announce(unsigned changed, ListPlace place);
// The place of the change being announced (line 0 and its fields when the change named none).
ListPlace document_list_place();
