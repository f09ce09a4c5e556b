// SPDX-License-Identifier: GPL-3.0-or-later
// The document announces each change to whoever listens: the window's title and
// controls, the menus, the sound view. A change says what it touched, as a set of bits.
//
// Listeners run on the window thread, at once, in the order they started listening, after
// the change is complete (the bytes, the rows and the list as they now stand).
#pragma once

#include <functional>

namespace DocumentChange {
inline constexpr unsigned bytes = 1u << 0;     // the chain's bytes
inline constexpr unsigned rows = 1u << 1;      // the frame table's rows
inline constexpr unsigned selection = 1u << 2; // the selected line or the list's top line
inline constexpr unsigned chip = 1u << 3;      // the chip the bytes are read as
inline constexpr unsigned file = 1u
                                 << 4; // which document, its file and name, whether it is modified
inline constexpr unsigned all = bytes | rows | selection | chip | file;
} // namespace DocumentChange

using DocumentListener = std::function<void(unsigned changed)>;

// Starts calling `listener` on every change; the number returned stops it.
int document_listen(DocumentListener listener);
void document_unlisten(int id);
// Tells every listener that `changed` (DocumentChange bits) changed. No bits: nothing.
void document_announce(unsigned changed);
