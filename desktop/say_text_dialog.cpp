// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/say_text_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "audio/sample_player.h"
#include "desktop/recording_parts.h"
#include "desktop/settings.h"
#include "desktop/warning_box.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "tts/speech_preview.h"
#include "tts/speech_voices.h"
#include "tts/text_to_chain.h"
#include "editor/playback_controls.h"

namespace {

// Builds and runs a modal-style form that turns typed text into encoded chain frames. The
// constructor fills the voice lists and restores the last settings. Both the chain preview and OK
// go through startEncode, which hands the text to a background job and keeps a follow-up callback.
// A timer then drives pollEncode on the window thread until the job is done, stores the frames and
// runs that callback. The plain speech preview skips the job and synthesizes directly.
const char* const KEY_VOICE = "say/voice";
const char* const KEY_VARIANT = "say/variant";
const char* const KEY_SPEED = "say/speed";
const char* const KEY_PITCH = "say/pitch";
const char* const KEY_APPEND = "say/append";
const char* const KEY_TEXT = "say/text";

// The chip's sample rate for the preview: the chain plays at 8000 samples/s.
constexpr int CHAIN_RATE = 8000;
// 1000 / 40 gives about 25 looks at the job per second while one runs.
constexpr int POLL_MS = 40;

// Qt stacks override cursors, so each set needs its restore. Tying the pair to a scope keeps them
// balanced on an early return too, as in listenSpeech when synthesis fails.
class WaitCursor final {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

SayTextDialog::SayTextDialog(ChipId chip, bool canAppend, QWidget* parent)
    : QDialog(parent),
      m_chip(chip),
      m_text(new QLineEdit(this)),
      m_voice(new QComboBox(this)),
      m_variant(new QComboBox(this)),
      m_speed(new QSpinBox(this)),
      m_pitch(new QSpinBox(this)),
      m_replace(new QRadioButton(QStringLiteral("Nouveau document"), this)),
      m_append(new QRadioButton(QStringLiteral("Ajouter après la sélection"), this)),
      m_listenSpeech(new QPushButton(QStringLiteral("Écouter"), this)),
      m_listenChain(new QPushButton(QStringLiteral("Écouter la chaîne"), this)),
      m_status(new QLabel(this)),
      m_progress(new QProgressBar(this)),
      m_poll(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Dire un texte"));
    setObjectName(QStringLiteral("sayTextDialog"));
    m_text->setObjectName(QStringLiteral("text"));
    m_voice->setObjectName(QStringLiteral("voice"));
    m_variant->setObjectName(QStringLiteral("variant"));
    m_speed->setObjectName(QStringLiteral("speed"));
    m_pitch->setObjectName(QStringLiteral("pitch"));
    m_replace->setObjectName(QStringLiteral("replace"));
    m_append->setObjectName(QStringLiteral("append"));
    m_listenSpeech->setObjectName(QStringLiteral("listenSpeech"));
    m_listenChain->setObjectName(QStringLiteral("listenChain"));
    m_status->setObjectName(QStringLiteral("status"));
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_poll->setInterval(POLL_MS);
    connect(m_poll, &QTimer::timeout, this, &SayTextDialog::pollEncode);

    std::vector<SpeechVoice> voices;
    std::vector<std::string> variants;
    std::string error;
    // A failure here doesn't stop the dialog from opening: the reason stays on the status line.
    if (!speech_voices(voices, variants, error)) showError(QString::fromStdString(error));
    // One row per language, not per voice: when two voices both list "fr", findData finds the
    // first row and the second is skipped. The row's data is the language code, which voiceOptions
    // and the settings use; the label is only for display.
    for (const SpeechVoice& v : voices)
        for (const std::string& language : v.languages)
            if (m_voice->findData(QString::fromStdString(language)) < 0)
                m_voice->addItem(QString::fromStdString(language + " — " + speech_voice_for(voices, language)->name),
                                 QString::fromStdString(language));
    // Sorting moves rows, so a voice is looked up by its data and not by a remembered index.
    m_voice->model()->sort(0);
    // The empty data means no variant. Being row 0, this is also where loadSettings lands when the
    // saved variant isn't found.
    m_variant->addItem(QStringLiteral("(aucune)"), QString());
    for (const std::string& v : variants) m_variant->addItem(QString::fromStdString(v), QString::fromStdString(v));

    m_speed->setRange(SPEECH_SPEED_MIN, SPEECH_SPEED_MAX);
    m_speed->setSuffix(QStringLiteral(" mots/min"));
    m_pitch->setRange(0, SPEECH_PITCH_MAX);
    m_text->setMinimumWidth(360);
    // This enabled state is the only record of canAppend: loadSettings and appendAfterSelection
    // both read it back.
    m_append->setEnabled(canAppend);
    m_status->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Texte :"), m_text);
    form->addRow(QStringLiteral("Voix :"), m_voice);
    form->addRow(QStringLiteral("Variante :"), m_variant);
    form->addRow(QStringLiteral("Vitesse :"), m_speed);
    form->addRow(QStringLiteral("Hauteur :"), m_pitch);
    m_target = add_target_field(this, form);

    auto* listen = new QHBoxLayout;
    listen->addWidget(m_listenSpeech);
    listen->addWidget(m_listenChain);
    listen->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    // Kept so that setBusy can disable OK during an encoding; Annuler stays usable.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &SayTextDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SayTextDialog::reject);
    connect(m_listenSpeech, &QPushButton::clicked, this, &SayTextDialog::listenSpeech);
    connect(m_listenChain, &QPushButton::clicked, this, &SayTextDialog::listenChain);
    // Annuler during an encoding: nothing follows it (the thread ends with the dialog).
    connect(this, &QDialog::finished, this, [this] {
        sample_stop();
        // With the timer stopped, pollEncode no longer collects the job, so m_job stays set until
        // the dialog is destroyed.
        m_poll->stop();
        m_then = nullptr;
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_replace);
    layout->addWidget(m_append);
    layout->addLayout(listen);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(buttons);

    // Must come after the lists are filled, the ranges set and the append button enabled or not,
    // since restoring looks up rows, clamps numbers and tests that button.
    loadSettings();
    m_text->setFocus();
    m_text->selectAll();
}

std::string SayTextDialog::text() const { return m_text->text().toStdString(); }

bool SayTextDialog::appendAfterSelection() const { return m_append->isEnabled() && m_append->isChecked(); }

VoiceOptions SayTextDialog::voiceOptions() const {
    VoiceOptions options;
    options.voice = m_voice->currentData().toString().toStdString();
    // A variant is joined to the language with a plus sign: "en" with variant "x" becomes "en+x",
    // and without one it stays "en".
    const QString variant = m_variant->currentData().toString();
    if (!variant.isEmpty()) options.voice += "+" + variant.toStdString();
    options.speed = m_speed->value();
    options.pitch = m_pitch->value();
    return options;
}

void SayTextDialog::showError(const QString& text) {
    m_status->setText(text);
}

void SayTextDialog::setBusy(bool busy) {
    // The two radio buttons are left out: they don't affect the encoding, and the choice is read
    // only afterwards.
    for (QWidget* w : std::initializer_list<QWidget*>{m_text, m_voice, m_variant, m_speed, m_pitch, m_target,
                                                      m_listenSpeech, m_listenChain, m_ok})
        w->setEnabled(!busy);
}

void SayTextDialog::startEncode(std::function<void()> then) {
    // One job at a time: a request made during an encoding is dropped along with its callback.
    if (m_job) return;
    const EncoderTarget target = target_of(m_target);
    EncoderOptions options(target_chip(target, m_chip));
    options.target = target;
    m_then = std::move(then);
    // Cleared up front, so a failed encoding leaves no frames from an earlier one.
    m_frames.clear();
    m_status->setText(QStringLiteral("Encodage…"));
    m_progress->setValue(0);
    setBusy(true);
    // The text and voice options are read from the widgets here, on the window thread, and
    // captured by value, so the job's function never touches the widgets.
    m_job = std::make_unique<EncodeJob>(
        [text = text(), voice = voiceOptions()](std::vector<float>& speech, std::string& error) {
            return text_to_speech(text, voice, speech, error);
        },
        options);
    m_poll->start();
}

void SayTextDialog::pollEncode() {
    // The fraction is cut to a whole percent: 0.456 shows as 45.
    m_progress->setValue(static_cast<int>(m_job->progress() * 100));
    if (!m_job->done()) return;
    m_poll->stop();
    // Taking the job out of the member makes encoding() false and lets a new encoding start, while
    // the local pointer keeps the result readable below.
    std::unique_ptr<EncodeJob> job = std::move(m_job);
    setBusy(false);
    // The callback runs from a local copy because OK's callback closes the dialog, and the
    // finished handler then clears m_then. Called from the member, it would be destroyed while
    // running.
    std::function<void()> then = std::move(m_then);
    m_then = nullptr;
    if (!job->ok()) {
        m_progress->setValue(0);
        showError(QString::fromStdString(job->error()));
        return;
    }
    m_frames = job->frames();
    // The target box is disabled while the job runs: it still names the job's target.
    m_status->setText(encoding_summary(m_frames, job->intelligibility(), target_of(m_target)));
    // Comes last, once the frames, status and controls are settled, since the callback reads
    // m_frames or closes the dialog.
    if (then) then();
}

void SayTextDialog::listenSpeech() {
    if (playback_active()) stop_playback();  // one sound at a time
    std::vector<short> samples;
    int rate = 0;
    std::string error;
    {
        WaitCursor wait;
        // Runs on the window thread and blocks it until the samples are ready, hence the wait
        // cursor, which is gone before playback starts.
        if (!speech_synthesize(text(), voiceOptions(), samples, rate, error)) {
            showError(QString::fromStdString(error));
            return;
        }
    }
    // Clears an earlier message before playing, so that a playback error set next remains visible.
    m_status->clear();
    if (!sample_play(speech_to_u8(samples), rate, error)) showError(reason_text(error));
}

void SayTextDialog::listenChain() {
    if (playback_active()) stop_playback();
    startEncode([this] {
        std::string error;
        if (!sample_play(frames_render(m_frames, volume_level, m_chip), CHAIN_RATE, error))
            showError(reason_text(error));
    });
}

void SayTextDialog::accept() {
    // OK doesn't close at once: saving and closing wait for a successful encoding. On failure the
    // callback never runs, so the dialog stays open with the reason and the saved settings are
    // unchanged. The text is encoded again even if the chain was just previewed.
    startEncode([this] {
        sample_stop();
        saveSettings();
        QDialog::accept();
    });
}

void SayTextDialog::loadSettings() {
    QSettings& settings = desktop_settings();
    const int voice = m_voice->findData(settings.value(KEY_VOICE, QStringLiteral("en")).toString());
    // Falls back in steps: the saved language, then "en", then the first row, as findData gives -1
    // for a missing entry and max(0, -1) is 0.
    m_voice->setCurrentIndex(voice >= 0 ? voice : std::max(0, m_voice->findData(QStringLiteral("en"))));
    m_variant->setCurrentIndex(std::max(0, m_variant->findData(settings.value(KEY_VARIANT, QString()).toString())));
    // The spin box clamps to its range, so an out-of-range stored speed becomes the nearest limit.
    m_speed->setValue(settings.value(KEY_SPEED, VoiceOptions{}.speed).toInt());
    m_pitch->setValue(settings.value(KEY_PITCH, VoiceOptions{}.pitch).toInt());
    // A saved append choice counts only if appending is possible this time; otherwise the new
    // document button is checked.
    const bool append = settings.value(KEY_APPEND, false).toBool() && m_append->isEnabled();
    (append ? m_append : m_replace)->setChecked(true);
    m_text->setText(settings.value(KEY_TEXT, QString()).toString());
}

void SayTextDialog::saveSettings() const {
    QSettings& settings = desktop_settings();
    // Stores the language code rather than the row number, so the choice survives a change in the
    // list of voices.
    settings.setValue(KEY_VOICE, m_voice->currentData());
    settings.setValue(KEY_VARIANT, m_variant->currentData());
    settings.setValue(KEY_SPEED, m_speed->value());
    settings.setValue(KEY_PITCH, m_pitch->value());
    settings.setValue(KEY_APPEND, m_append->isChecked());
    settings.setValue(KEY_TEXT, m_text->text());
}
