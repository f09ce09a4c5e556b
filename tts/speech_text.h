// SPDX-License-Identifier: GPL-3.0-or-later
// Text as the speech library receives it: words only.
#pragma once

#include <string>

// `text` with every control character (C0, DEL, C1) and every byte that is not part of a
// well-formed UTF-8 sequence replaced by a space. The library takes some control
// characters as commands of its own (speed, volume, voice), so none of them reaches it.
std::string speech_plain_text(const std::string& text);
