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
#include "editor/document.h"
#include "editor/model_playback.h"
#include "editor/playback_controls.h"

namespace {

const QString MODEL_KEY = QStringLiteral("model");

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

bool soften_clipping_frames(QString& message) {
    if (!document_is_open() || frame_table.frame_count == 0) {
        message = QString::fromUtf8("La chaîne n'a aucune trame.");
        return false;
    }
    stop_playback();
    std::vector<LpcFrame> frames = chain_frames();
    if (frames_fit_model(frames, editor_model(), document_chip()) == 0) {
        message = QString::fromUtf8("Aucune trame ne sature ni ne siffle (%1) : rien à adoucir.")
                      .arg(QString::fromUtf8(model_label(editor_model())));
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!frames_to_bytes(frames, bytes, document_chip())) {
        message = QString::fromUtf8("Le résultat ne tiendrait pas dans une chaîne de 65 536 octets.");
        return false;
    }
    return document_replace_bytes(bytes.data(), static_cast<int>(bytes.size()));
}

void soften_command() {
    QString message;
    if (!soften_clipping_frames(message) && !message.isEmpty())
        warning_box(QString::fromUtf8("Adoucir les trames qui saturent"), message);
}
