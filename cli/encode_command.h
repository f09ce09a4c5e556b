// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "encoder/speech_encoder.h"

// Encodes the recording IN as a chain and writes it to OUT.
int cli_encode(const std::string& in, const std::string& out, const EncoderOptions& options);
