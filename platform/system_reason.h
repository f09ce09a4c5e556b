// SPDX-License-Identifier: GPL-3.0-or-later
// The system's reasons for a failed file or device operation, as the C library words
// them in English ("Permission denied"), said in French in the texts the program shows.
#pragma once

#include <string>
#include <string_view>

// The French wording of the reason for `error` (an errno value), or "" when the table
// does not hold it.
std::string system_reason_fr(int error);

// `text` (UTF-8) with every English reason of the table that it holds replaced by its
// French wording; other text is left as it is.
std::string french_system_reasons(std::string_view text);
