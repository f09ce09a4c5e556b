// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/recording_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "audio/sample_player.h"
#include "audio/sound_recorder.h"
#include "desktop/desktop_window.h"
#include "desktop/encode_job.h"
#include "desktop/recording_parts.h"
#include "desktop/menus.h"
#include "desktop/recording_store.h"
#include "desktop/sound_view_editor.h"
#include "recording/speech_input.h"
#include "desktop/warning_box.h"
#include "transform/frame_bytes.h"
#include "editor/document.h"
#include "editor/file_commands.h"
#include "editor/playback_controls.h"

namespace {

// Builds the two dialogs that turn speech into a new chain document, one from a sound file and one
// from the microphone. Each hands its sound and options to an EncodeJob, which watch() polls from
// a timer, and ends in open_encoded_document(). That function packs the frames, opens the
// document, then gives the speech to the sound view and the recording store. Both dialogs are
// returned while still open, and the later steps run in signal handlers. When an encoding fails or
// is not opened, the dialog stays up with its settings for another try.
constexpr int POLL_MS = 40;

void complain(QWidget*, const QString& title, const QString& text) { warning_box(title, text); }

QDialog* new_dialog(const char* name, const QString& title) {
    auto* dialog = new QDialog(desktop_window());
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    // The dialog deletes itself when closed: callers must not delete it, nor use the pointer after
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

QProgressBar* new_bar(QWidget* parent, const char* name) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

// Runs `job` with `bar` showing its progress; `finished` gets it back on the window thread.
void watch(QDialog* dialog, std::shared_ptr<EncodeJob> job, QProgressBar* bar,
           std::function<void(EncodeJob&)> finished) {
    // A child of the dialog, so closing the dialog also ends the polling and releases the hold
    // this handler has on the job.
    auto* timer = new QTimer(dialog);
    timer->setInterval(POLL_MS);
    QObject::connect(timer, &QTimer::timeout, dialog, [timer, job, bar, finished] {
        // Progress is a fraction: 0.42 shows as 42.
        bar->setValue(static_cast<int>(job->progress() * 100));
        if (!job->done()) return;
        // Stopped before `finished` runs. That callback may put up a message, and if events are
        // processed meanwhile, another tick would call it a second time. The timer is deleted
        // later because this code is running from its own signal.
        timer->stop();
        timer->deleteLater();
        finished(*job);
    });
    timer->start();
}

}  // namespace

// Returns false with `error` set when the frames don't fit in a chain, and false with `error`
// untouched when the discard is refused or the document doesn't open. The callers show a message
// in the first case and stay quiet in the others.
bool open_encoded_document(const std::vector<LpcFrame>& frames, ChipId chip, const std::string& name,
                           const std::string& path, std::vector<float> samples, QString& error,
                           uint64_t answered) {
    std::vector<uint8_t> bytes;
    // Packed first, so a recording that is too long is turned down before the user is asked about
    // unsaved changes and while the open document is still in place.
    if (!frames_to_bytes(frames, bytes, chip)) {
        error = QString::fromUtf8("L'enregistrement donnerait %1 trames : c'est trop long pour une chaîne de "
                                  "65 536 octets.")
                    .arg(frames.size());
        return false;
    }
    // The new document takes the place of the open one: unsaved changes are asked about
    // first, as on opening a file (Annuler keeps the dialog and its settings).
    if (!confirm_discard(answered)) return false;
    if (!document_open_untitled(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), chip)) return false;
    // The sound view compares the chain with what it was made from.
    sound_view_compare_samples(QFileInfo(QFile::decodeName(path.c_str())).fileName(), samples, SPEECH_RATE);
    // Moved here, after the sound view has been given the samples; in the other order the view
    // would get an emptied vector.
    keep_recording(path, std::move(samples));
    return true;
}

QDialog* open_import_dialog(uint64_t answered) {
    const QString title = QString::fromUtf8("Importer un enregistrement");
    QDialog* dialog = new_dialog("import_dialog", title);
    auto* layout = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    auto* path = new QLineEdit(dialog);
    path->setObjectName(QStringLiteral("path"));
    auto* browse = new QPushButton(QString::fromUtf8("Parcourir…"), dialog);
    browse->setObjectName(QStringLiteral("browse"));
    auto* path_row = new QHBoxLayout;
    path_row->addWidget(path);
    path_row->addWidget(browse);
    form->addRow(QStringLiteral("Fichier :"), path_row);
    OptionFields fields = add_option_fields(dialog, form);
    layout->addLayout(form);
    QProgressBar* bar = new_bar(dialog, "progress");
    layout->addWidget(bar);
    auto* summary = new QLabel(dialog);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* compare = buttons->addButton(QStringLiteral("Comparer"), QDialogButtonBox::ActionRole);
    compare->setObjectName(QStringLiteral("compare"));
    compare->setToolTip(QString::fromUtf8("Encoder, puis écouter l'enregistrement et la chaîne l'un après l'autre"));
    QPushButton* start = buttons->addButton(QStringLiteral("Importer"), QDialogButtonBox::AcceptRole);
    start->setObjectName(QStringLiteral("import"));
    start->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);

    QObject::connect(browse, &QPushButton::clicked, dialog, [dialog, path] {
        QString file = QFileDialog::getOpenFileName(
            dialog, QString::fromUtf8("Choisir un enregistrement"), path->text(),
            QString::fromUtf8("Enregistrements (*.wav *.aif *.aiff *.aifc *.flac *.ogg *.oga *.opus *.au *.snd *.caf "
                              "*.w64 *.voc *.mp3);;Tous les fichiers (*)"),
            nullptr, QFileDialog::DontUseNativeDialog);
        // An empty name means the chooser was cancelled; the path already typed stays.
        if (!file.isEmpty()) path->setText(file);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The last encoding made, kept while the file and the options stay as they were: the
    // chain that "Comparer" played is the one "Importer" opens.
    struct Encoded {
        QString file;
        EncoderOptions options{ChipId::tms5220};
        std::vector<LpcFrame> frames;
        std::vector<float> speech;
    };
    // The handlers capture by copy, so the encoding is shared through a pointer for them all to
    // see the same one.
    auto last = std::make_shared<Encoded>();
    auto same = [](const EncoderOptions& a, const EncoderOptions& b) {
        // A new option that changes the encoding has to be compared here as well, or "Importer"
        // would open a chain made with the old value.
        return a.pitch_offset == b.pitch_offset && a.gain == b.gain && a.unvoiced_threshold == b.unvoiced_threshold &&
               a.trim == b.trim && a.chip == b.chip && a.target == b.target;
    };
    auto set_busy = [=](bool busy) {
        // Cancel is left enabled, so the dialog can be closed during an encoding.
        start->setEnabled(!busy);
        compare->setEnabled(!busy);
        fields.set_enabled(!busy);
        if (!busy) bar->setValue(0);
    };
    // Encodes the file with the dialog's options (or takes the last encoding of them), says
    // the summary, then calls `then` with the encoding.
    auto encode_then = [=](QPushButton* from, std::function<void(Encoded&)> then) {
        const QString file = path->text();
        if (file.isEmpty()) return complain(dialog, title, QString::fromUtf8("Choisissez d'abord un fichier."));
        const EncoderOptions options = fields.options();
        // Empty frames mean that nothing has been encoded yet. When the kept encoding matches,
        // `then` runs at once, and the stops below are skipped.
        if (!last->frames.empty() && last->file == file && same(last->options, options)) return then(*last);
        stop_playback();
        sample_stop();
        set_busy(true);
        summary->setText(QStringLiteral("Encodage…"));
        auto job = std::make_shared<EncodeJob>(QFile::encodeName(file).toStdString(), options);
        // `file` and `options` are captured as they were at the click, so the encoding is kept
        // under the values it was made from.
        watch(dialog, job, bar, [=](EncodeJob& done) {
            set_busy(false);
            // Disabling the button took the keyboard focus away from it.
            from->setFocus();
            // A failure leaves `last` alone: the earlier encoding can still be used if its file
            // and options are chosen again.
            if (!done.ok()) {
                summary->clear();
                complain(dialog, title, reason_text(done.error()));
                return;
            }
            summary->setText(encoding_summary(done.frames(), done.intelligibility(), options.target));
            *last = Encoded{file, options, done.frames(), std::move(done.speech())};
            then(*last);
        });
    };
    QObject::connect(compare, &QPushButton::clicked, dialog, [=] {
        encode_then(compare, [=](Encoded& e) {
            // Needed even though encode_then() stops playback, because it returns before doing so
            // when it reuses the kept encoding.
            stop_playback();
            std::string error;
            if (!sample_play(compare_sound(e.speech, e.frames, e.options.target, e.options.chip), SPEECH_RATE, error))
                complain(dialog, title, reason_text(error));
        });
    });
    // Accepting is not wired straight to the dialog, which closes once the document has really
    // opened.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [=] {
        encode_then(start, [=](Encoded& e) {
            sample_stop();
            // Only the last extension is replaced: "voix.test.wav" becomes "voix.test.lpc".
            std::string name =
                QFile::encodeName(QFileInfo(e.file).completeBaseName() + QStringLiteral(".lpc")).toStdString();
            // The call below gets a copy of the speech, so the kept encoding is still whole if the
            // document is not opened and the user tries again.
            QString error;
            // The chip is the options' (tms5220 for the player).
            if (open_encoded_document(e.frames, e.options.chip, name, QFile::encodeName(e.file).toStdString(),
                                      std::vector<float>(e.speech), error, answered)) {
                dialog->accept();
                return;
            }
            // No text means there is nothing to report, as when the user chose to keep the open
            // document.
            if (!error.isEmpty()) complain(dialog, title, error);
        });
    });
    dialog->open();
    return dialog;
}

QDialog* open_record_dialog() {
    const QString title = QString::fromUtf8("Enregistrer au micro");
    QDialog* dialog = new_dialog("record_dialog", title);
    auto* layout = new QVBoxLayout(dialog);
    auto* take_row = new QHBoxLayout;
    auto* record = new QPushButton(QString::fromUtf8("Démarrer"), dialog);
    record->setObjectName(QStringLiteral("start"));
    auto* stop = new QPushButton(QStringLiteral("Arrêter"), dialog);
    stop->setObjectName(QStringLiteral("stop"));
    stop->setEnabled(false);
    auto* seconds = new QLabel(QStringLiteral("0,0 s"), dialog);
    seconds->setObjectName(QStringLiteral("seconds"));
    take_row->addWidget(record);
    take_row->addWidget(stop);
    take_row->addWidget(seconds);
    layout->addLayout(take_row);
    QProgressBar* meter = new_bar(dialog, "level");
    meter->setTextVisible(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Niveau :"), meter);
    OptionFields fields = add_option_fields(dialog, form);
    layout->addLayout(form);
    QProgressBar* bar = new_bar(dialog, "progress");
    layout->addWidget(bar);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* encode = buttons->addButton(QStringLiteral("Encoder"), QDialogButtonBox::AcceptRole);
    encode->setObjectName(QStringLiteral("encode"));
    // Stays off until a take with samples has ended.
    encode->setEnabled(false);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);

    auto* ticker = new QTimer(dialog);
    ticker->setInterval(POLL_MS);
    auto show_take = [=] {
        meter->setValue(static_cast<int>(recorder_level() * 100));
        // One decimal with a comma, as in the label's first text: 3.27 seconds reads "3,3 s".
        seconds->setText(QStringLiteral("%1 s").arg(QLocale(QLocale::French).toString(recorder_seconds(), 'f', 1)));
    };
    // Ends a take, whether from the stop button, from the ticker when the recorder has stopped by
    // itself, or from the encode handler. The recorder stops before show_take() so that the label
    // gives the final length, and the meter is zeroed after it because show_take() writes the
    // level again.
    auto end_take = [=] {
        ticker->stop();
        recorder_stop();
        show_take();
        meter->setValue(0);
        record->setEnabled(true);
        stop->setEnabled(false);
        // An empty take leaves nothing to encode.
        encode->setEnabled(!recorder_samples().empty());
    };
    QObject::connect(ticker, &QTimer::timeout, dialog, [=] {
        // Polled before the display and the running test, so both use the recorder's newest state.
        recorder_poll();
        show_take();
        if (!recorder_running()) end_take();  // the longest take is reached
    });
    QObject::connect(record, &QPushButton::clicked, dialog, [=] {
        // Keeps the chain's own playback out of the microphone.
        stop_playback();
        std::string error;
        // When the recorder doesn't start, the buttons are left as they were and the user can try
        // again.
        if (!recorder_start(error))
            return complain(dialog, title,
                            QString::fromUtf8("Aucun micro utilisable : %1").arg(reason_text(error)));
        record->setEnabled(false);
        stop->setEnabled(true);
        // A new take replaces the last one, so encoding waits until it has ended.
        encode->setEnabled(false);
        ticker->start();
    });
    QObject::connect(stop, &QPushButton::clicked, dialog, end_take);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Covers every way of closing the dialog during a take. It captures nothing, because the
    // dialog's widgets are already gone when this signal comes.
    QObject::connect(dialog, &QObject::destroyed, [] { recorder_stop(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [=] {
        // Closes a take still running, so the samples copied into the job are complete.
        if (recorder_running()) end_take();
        if (recorder_samples().empty()) return;
        // The recorder's samples are read again for save_take() when the job ends. With recording
        // disabled until then, the take saved is the one that was encoded.
        record->setEnabled(false);
        encode->setEnabled(false);
        fields.set_enabled(false);
        // Read at the click, so the document opens with the chip the frames were encoded for.
        const ChipId chip = fields.options().chip;  // tms5220 for the player
        auto job = std::make_shared<EncodeJob>(recorder_samples(), RECORD_RATE, fields.options());
        watch(dialog, job, bar, [=](EncodeJob& done) {
            // save_take() is called as an argument below, so it runs before the size check and the
            // question about unsaved changes. The speech can be moved out of the job because
            // nothing is kept here: another try encodes again.
            QString error;
            if (!done.ok()) {
                complain(dialog, title, reason_text(done.error()));
            } else if (open_encoded_document(done.frames(), chip, "micro.lpc", save_take(recorder_samples(), RECORD_RATE),
                                             std::move(done.speech()), error)) {
                dialog->accept();
                return;
            } else if (!error.isEmpty()) {
                complain(dialog, title, error);
            }
            // Reached after a failure or a refusal. The take is still in the recorder, so it can
            // be encoded again with other options or recorded anew.
            record->setEnabled(true);
            encode->setEnabled(true);
            fields.set_enabled(true);
            bar->setValue(0);
        });
    });
    dialog->open();
    return dialog;
}

void add_recording_items(QMenu* menu) {
    // The dialog returned is not kept, since it deletes itself on closing.
    add_menu_item(menu, {"file.import_recording", QString::fromUtf8("&Importer un enregistrement…"), {},
                         [] { open_import_dialog(); }, {}, {}, {}, {}});
    add_menu_item(menu, {"file.record", QString::fromUtf8("Enregistrer au &micro…"), {}, [] { open_record_dialog(); },
                         {}, {}, {}, {}});
}
