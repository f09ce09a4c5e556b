// SPDX-License-Identifier: GPL-3.0-or-later
// "Créer une ROM de parole" (Fichier > Créer une ROM de parole…): words from chain files
// and vocabularies, their order, the layout of the image (TI-99/4A, Acorn PHROM, TI
// indexed, no table), its size and view, and a gauge of the space the words take (a prefix
// such as "spt_" that every word's name shares is left out of the names). The
// image is built by rom_build whenever something changes: the gauge shows its bytes, or the
// status line why it cannot be made, and "Créer…" writes it.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "rom/rom_build.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class RomBuildDialog final : public QDialog {
  public:
    explicit RomBuildDialog(QWidget* parent = nullptr);

    // Adds every chain of the file at `path` (any format) after the words; false, with the
    // reason on the status line, when it cannot be read.
    bool addWordsFrom(const std::string& path);
    // Writes the image to `path`; false with the reason on the status line.
    bool writeTo(const std::string& path);

    const std::vector<RomSource>& words() const { return m_words; }
    // The image as the words and choices make it: true with its file's bytes, else false
    // with the reason.
    bool build(std::vector<uint8_t>* file, SpeechRom* rom, std::string* error) const;

  private:
    void chooseWords();
    void chooseOutput();
    void removeWord();
    void moveWord(int by);
    void layoutChanged();
    void refresh();  // the list, the gauge and the status after a change

    std::vector<RomSource> m_words;
    QListWidget* m_list;
    QComboBox* m_layout;
    QComboBox* m_size;
    QCheckBox* m_hostView;
    QProgressBar* m_gauge;
    QLabel* m_status;
    QPushButton* m_create;
};

// Opens the dialog over the window.
void rom_build_command();
