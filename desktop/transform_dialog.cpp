// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/transform_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "audio/sample_player.h"
#include "chain/frame_table.h"
#include "desktop/desktop_window.h"
#include "desktop/list_range.h"
#include "desktop/warning_box.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "transform/frame_bytes.h"
#include "editor/document.h"
#include "editor/frame_list.h"
#include "editor/playback_controls.h"
#include "editor/model_playback.h"

namespace {

// Puts a transform function behind a dialog that can preview or apply it. Both ways go through
// compute, which checks the document and the range and hands the function the chain's frames;
// apply then encodes the result and replaces the document's bytes, while preview renders it to
// sound and plays it. The dialog's slots hold copies of the function and of the widget pointers
// and read the range at each click, so they follow what the boxes show then. A refusal travels
// back as text in message.
constexpr int PREVIEW_RATE = 8000;

bool compute(const TransformFn& fn, FrameRange& range, std::vector<LpcFrame>& out, QString& message) {
    if (!document_is_open() || frame_table.frame_count == 0) {
        message = QString::fromUtf8("La chaîne n'a aucune trame.");
        return false;
    }
    std::vector<LpcFrame> frames = chain_frames();
    if (!range_valid(frames, range)) {
        message = QString::fromUtf8("La chaîne a les trames 1 à %1.").arg(frames.size());
        return false;
    }
    return fn(frames, range, out, message);
}

}  // namespace

// The document is changed last: a refusal by compute or by the encoding returns before the sound
// is stopped or a byte replaced. When document_replace_bytes itself returns false, message is left
// as it was.
bool apply_transform(const TransformFn& fn, FrameRange range, QString& message) {
    std::vector<LpcFrame> out;
    if (!compute(fn, range, out, message)) return false;
    std::vector<uint8_t> bytes;
    if (!frames_to_bytes(out, bytes, document_chip())) {
        message = QString::fromUtf8("Le résultat ne tiendrait pas dans une chaîne de 65 536 octets.");
        return false;
    }
    sample_stop();
    return document_replace_bytes(bytes.data(), static_cast<int>(bytes.size()));
}

bool preview_transform(const TransformFn& fn, FrameRange range, QString& message) {
    std::vector<LpcFrame> out;
    if (!compute(fn, range, out, message)) return false;
    // Playback stops only once there is a result to hear, so a refused transform leaves it
    // running.
    stop_playback();
    std::string error;
    if (!sample_play(model_frames_render(out, volume_level, document_chip()), PREVIEW_RATE, error)) {
        message = reason_text(error);
        return false;
    }
    return true;
}

QDialog* open_transform_dialog(const char* name, const QString& title, QWidget* controls, TransformFn fn,
                               std::function<void(FrameRange)> on_range) {
    auto* dialog = new QDialog(desktop_window());
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);

    auto* layout = new QVBoxLayout(dialog);
    // The dialog owns the controls from here and deletes them with itself, so the field pointers
    // held by fn must not be used after it closes.
    controls->setParent(dialog);
    layout->addWidget(controls);

    const int frames = frame_table.frame_count;
    const int selected = list_selection >= 0 && list_selection < frames ? list_selection + 1 : 1;
    int first = selected - 1, last = selected - 1;
    const bool ranged = list_range(&first, &last);
    auto* whole = new QRadioButton(QString::fromUtf8("Toute la chaîne"), dialog);
    whole->setObjectName(QStringLiteral("whole"));
    whole->setChecked(!ranged);
    auto* part = new QRadioButton(QString::fromUtf8("Trames"), dialog);
    part->setObjectName(QStringLiteral("part"));
    auto* from = new QSpinBox(dialog);
    from->setObjectName(QStringLiteral("from"));
    auto* to = new QSpinBox(dialog);
    to->setObjectName(QStringLiteral("to"));
    part->setChecked(ranged);
    for (QSpinBox* box : {from, to}) {
        box->setRange(1, frames > 0 ? frames : 1);
        // The radio buttons were set before the connection below exists, so the first enabled
        // state is set by hand.
        box->setEnabled(ranged);
        // A number typed is taken once it is whole (Enter or the focus leaving): its first
        // digit alone does not move the other end.
        box->setKeyboardTracking(false);
        QObject::connect(part, &QRadioButton::toggled, box, &QSpinBox::setEnabled);
    }
    from->setValue(first + 1);
    to->setValue(last + 1);
    auto* range_row = new QHBoxLayout;
    range_row->addWidget(whole);
    range_row->addWidget(part);
    range_row->addWidget(from);
    range_row->addWidget(new QLabel(QString::fromUtf8("à"), dialog));
    range_row->addWidget(to);
    range_row->addStretch();
    layout->addLayout(range_row);

    auto* buttons = new QDialogButtonBox(dialog);
    // ActionRole does not emit accepted, so listening leaves the dialog open.
    QPushButton* preview = buttons->addButton(QString::fromUtf8("Écouter"), QDialogButtonBox::ActionRole);
    preview->setObjectName(QStringLiteral("preview"));
    QPushButton* apply = buttons->addButton(QStringLiteral("Appliquer"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("apply"));
    apply->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);

    // The two ends in either order.
    auto range = [=] {
        if (whole->isChecked()) return FrameRange{0, frame_table.frame_count - 1};
        // Zero-based, both ends included: boxes at 7 and 3 give frames 2 to 6.
        return FrameRange{std::min(from->value(), to->value()) - 1, std::max(from->value(), to->value()) - 1};
    };
    if (on_range) {
        auto tell = [=] { on_range(range()); };
        // The two radio buttons exclude each other, so part changes state whichever is clicked and
        // one connection is enough.
        QObject::connect(part, &QRadioButton::toggled, dialog, tell);
        QObject::connect(from, &QSpinBox::valueChanged, dialog, tell);
        QObject::connect(to, &QSpinBox::valueChanged, dialog, tell);
        // The boxes got their values before the connections, so the opening range has to be told
        // here.
        tell();
    }
    auto complain = [title](const QString& message) { warning_box(title, message); };
    QObject::connect(preview, &QPushButton::clicked, dialog, [=] {
        QString message;
        if (!preview_transform(fn, range(), message)) complain(message);
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [=] {
        QString message;
        if (apply_transform(fn, range(), message)) {
            dialog->accept();
        } else {
            // A failed replacement of the bytes brings no message, and an empty box is not shown.
            if (!message.isEmpty()) complain(message);
        }
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // However the dialog ends, a preview still playing stops with it.
    QObject::connect(dialog, &QObject::destroyed, [] { sample_stop(); });
    dialog->open();
    return dialog;
}
