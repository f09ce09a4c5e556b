// SPDX-License-Identifier: GPL-3.0-or-later
// One small dialog per chain transform (menu Transformer): the transform's own fields, the
// frames it acts on (the whole chain or frames A to B, as the list numbers them), a
// preview through the synthesizer, and Apply, which makes the result the chain as one
// undoable step.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "transform/chain_transforms.h"

class QDialog;
class QWidget;

// Computes the transformed frames of `in` on `range` (which it may move, as speed does).
// False, with a message for the user, when there is nothing it can do.
using TransformFn = std::function<bool(const std::vector<LpcFrame>& in, FrameRange& range,
                                       std::vector<LpcFrame>& out, QString& message)>;

// The open chain's frames through `fn`, as one undoable step of the document. False, with
// a message, when no frame is open, the range is not in the chain, `fn` refuses or the
// result does not fit in a chain; the chain is then as it was.
bool apply_transform(const TransformFn& fn, FrameRange range, QString& message);

// The transform's result rendered as playback would and played beside the chain.
bool preview_transform(const TransformFn& fn, FrameRange range, QString& message);

// Opens the dialog, window-modal over the editor, and returns at once. `controls` (the
// transform's fields) become the dialog's. The dialog's object name is `name`. The range
// is the frames selected in the list or dragged in the view when there are some, else the
// whole chain; `on_range`, when given, hears the range as it opens and each time it changes.
QDialog* open_transform_dialog(const char* name, const QString& title, QWidget* controls, TransformFn fn,
                               std::function<void(FrameRange)> on_range = {});
