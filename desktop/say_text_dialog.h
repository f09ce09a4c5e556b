// SPDX-License-Identifier: GPL-3.0-or-later
// "Dire un texte" (Fichier > Dire un texte…, Ctrl+T): a phrase, a voice, a speed and a
// pitch into a chain through the speech library. "Écouter" plays the library's own
// speech, "Écouter la chaîne" the encoded chain (either stops the editor's playback
// first). The text is said and encoded on a thread of its own, a bar showing the
// progress, the window free meanwhile; OK closes the dialog once the frames are made and leaves them to the caller, who makes them a new document ("Nouveau
// document") or inserts them after the selection ("Ajouter après la sélection"). The
// settings of the last OK come back the next time.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "desktop/encode_job.h"
#include "tts/speech_engine.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

class SayTextDialog final : public QDialog {
  public:
    // `chip`: the document's chip, whose tables the text is encoded in. `canAppend`: a document is open
    // to append to.
    SayTextDialog(ChipId chip, bool canAppend, QWidget* parent = nullptr);

    // After OK: the frames for the text (in the chip's tables), and the choice.
    const std::vector<LpcFrame>& frames() const { return m_frames; }
    bool appendAfterSelection() const;
    VoiceOptions voiceOptions() const;
    std::string text() const;
    // Whether the text is being encoded.
    bool encoding() const { return m_job != nullptr; }

    void accept() override;

  private:
    void listenSpeech();
    void listenChain();
    // Starts encoding the text with the current settings; `then` runs on the window thread
    // once m_frames holds the frames. A failure is said on the status line instead.
    void startEncode(std::function<void()> then);
    void pollEncode();
    void setBusy(bool busy);
    void loadSettings();
    void saveSettings() const;
    void showError(const QString& text);

    ChipId m_chip;
    QLineEdit* m_text;
    QComboBox* m_voice;
    QComboBox* m_variant;
    QComboBox* m_target;  // "Pour :"
    QSpinBox* m_speed;
    QSpinBox* m_pitch;
    QRadioButton* m_replace;
    QRadioButton* m_append;
    QPushButton* m_listenSpeech;
    QPushButton* m_listenChain;
    QLabel* m_status;
    QProgressBar* m_progress;
    QPushButton* m_ok = nullptr;
    QTimer* m_poll;
    std::unique_ptr<EncodeJob> m_job;
    std::function<void()> m_then;
    std::vector<LpcFrame> m_frames;
};
