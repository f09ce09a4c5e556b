// SPDX-License-Identifier: GPL-3.0-or-later
// Lecture › Modèle de son: the player the chain is heard and marked through, remembered
// between runs; Transformer › Adoucir les trames qui saturent: the frames that clip or wrap
// on that player lowered, each by the fewest energy steps that make it clean there.
#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "chain/frame_table.h"
#include "desktop/menus.h"
#include "desktop/model_menu.h"
#include "desktop/settings.h"
#include "desktop/warning_box.h"
#include "transform/chain_transforms.h"
#include "transform/frame_bytes.h"
#include "transform/model_fit.h"
#include "transform/model_voice.h"
#include "editor/document.h"
#include "editor/model_playback.h"
#include "editor/playback_controls.h"

namespace {

constexpr const char* MODEL_KEY = "model";

// The menu's models, in its order.
const PlaybackModel MENU_MODELS[] = {PlaybackModel::brantholm, PlaybackModel::chip, PlaybackModel::talkie};
const char* const ITEM_NAMES[] = {"play.model.brantholm", "play.model.chip", "play.model.talkie"};

void choose_model(PlaybackModel model) {
    if (model == editor_model()) return;
    stop_playback();  // what sounds was rendered through the other model
    set_editor_model(model);
    desktop_settings().setValue(MODEL_KEY, QString::fromLatin1(model_name(model)));
}

}  // namespace

void add_model_menu(QMenu* menu) {
    // The model remembered from the last run.
    PlaybackModel remembered = PlaybackModel::brantholm;
    if (model_from_name(desktop_settings().value(MODEL_KEY).toString().toStdString(), &remembered) &&
        std::find(std::begin(MENU_MODELS), std::end(MENU_MODELS), remembered) != std::end(MENU_MODELS))
        set_editor_model(remembered);

    QMenu* models = menu->addMenu(QString::fromUtf8("&Modèle de son"));
    models->setObjectName(QStringLiteral("play.model"));
    auto* group = new QActionGroup(models);
    group->setExclusive(true);
    for (size_t i = 0; i < std::size(MENU_MODELS); i++) {
        const PlaybackModel model = MENU_MODELS[i];
        QAction* action = add_menu_item(models, {ITEM_NAMES[i], QString::fromUtf8(model_label(model)), {},
                                                 [model] { choose_model(model); }, {},
                                                 [model] { return editor_model() == model; }, {}, {}});
        group->addAction(action);
    }
}

namespace {

// "trame 12 : siffle encore, même avec elle et les 8 trames d'avant à l'énergie 1", the
// frame numbered as the list shows it (a no-break space before the 1).
QString left_text(const FrameLeft& left, const std::vector<LpcFrame>& frames) {
    const bool stop = left.frame >= static_cast<int>(frames.size());
    const bool speaks = !stop && frames[static_cast<size_t>(left.frame)].energy != SILENCE_ENERGY;
    QString text = stop ? QString::fromUtf8("trame de fin") : QString::fromUtf8("trame %1").arg(left.frame + 1);
    if (!stop && !speaks) text += QString::fromUtf8(" (silence)");
    text += left.marks.wrapped > 0 ? QString::fromUtf8(" : siffle encore") : QString::fromUtf8(" : sature encore");
    if (left.reach == 0) return speaks ? text + QString::fromUtf8(", même à l'énergie\u00a01") : text;
    const QString before = left.reach == 1 ? QString::fromUtf8("la trame d'avant")
                                           : QString::fromUtf8("les %1 trames d'avant").arg(left.reach);
    return text + QString::fromUtf8(", même avec ") + (speaks ? QString::fromUtf8("elle et ") : QString()) + before +
           QString::fromUtf8(" à l'énergie\u00a01");
}

// The frames still marked, at most ten of them named.
QString left_list(const std::vector<FrameLeft>& left, const std::vector<LpcFrame>& frames) {
    constexpr size_t NAMED = 10;
    QString list;
    for (size_t i = 0; i < left.size() && i < NAMED; i++) list += QStringLiteral("\n") + left_text(left[i], frames);
    if (left.size() > NAMED) list += QString::fromUtf8("\n… et %1 autres").arg(left.size() - NAMED);
    return list;
}

}  // namespace

bool soften_clipping_frames(QString& message) {
    if (!document_is_open() || frame_table.frame_count == 0) {
        message = QString::fromUtf8("La chaîne n'a aucune trame.");
        return false;
    }
    stop_playback();
    const QString model = QString::fromUtf8(model_label(editor_model()));
    // The chain as it stands, judged as the marks judge it.
    const std::vector<uint8_t> current(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
    const std::vector<FrameMarks> marks = bytes_model_marks(current, editor_model(), document_chip());
    if (std::all_of(marks.begin(), marks.end(), marks_clean)) {
        message = QString::fromUtf8("Aucune trame ne sature ni ne siffle (%1) : rien à adoucir.").arg(model);
        return false;
    }
    std::vector<LpcFrame> frames = chain_frames();
    const ModelFit fit = frames_fit_model(frames, editor_model(), document_chip());
    std::vector<uint8_t> bytes;
    if (!frames_to_bytes(frames, bytes, document_chip())) {
        message = QString::fromUtf8("Le résultat ne tiendrait pas dans une chaîne de 65 536 octets.");
        return false;
    }
    // The chain written again plays clean where it did not, even with no energy lowered,
    // when its own ending was what played dirty.
    const bool replaced = bytes != current && document_replace_bytes(bytes.data(), static_cast<int>(bytes.size()));
    if (fit.left.empty()) return replaced;
    message = (replaced ? QString::fromUtf8("Trames adoucies : %1. Restent marquées (%2) :").arg(fit.changed).arg(model)
                        : QString::fromUtf8("Aucune trame n'a pu être adoucie (%1) :").arg(model)) +
              left_list(fit.left, frames);
    return false;
}

void soften_command() {
    QString message;
    if (!soften_clipping_frames(message) && !message.isEmpty())
        warning_box(QString::fromUtf8("Adoucir les trames qui saturent"), message);
}
