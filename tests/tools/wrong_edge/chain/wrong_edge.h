// SPDX-License-Identifier: GPL-3.0-or-later
// A chain header that includes the editor: the include graph check must refuse it.
#pragma once

#include "chain/chain_format.h"
#include "editor/document.h"
