// SPDX-License-Identifier: GPL-3.0-or-later
// A check for real-valued options: a finite number within [low, high]. CLI::Range lets
// "nan" through (no comparison with it is true), so a real option is checked with this.
#pragma once

#include <cmath>
#include <string>

#include <CLI/CLI.hpp>

inline CLI::Validator finite_range(double low, double high) {
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            double value = 0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value))
                return "Value " + text + " is not a finite number";
            if (value < low || value > high)
                return "Value " + text + " not in range [" + CLI::detail::to_string(low) + " - " +
                       CLI::detail::to_string(high) + "]";
            return std::string();
        },
        "FLOAT in [" + CLI::detail::to_string(low) + " - " + CLI::detail::to_string(high) + "]");
}
