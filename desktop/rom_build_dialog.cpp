// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/rom_build_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "chain/chain_file_io.h"
#include "desktop/desktop_window.h"
#include "formats/format_file.h"
#include "formats/vocabulary.h"

namespace {

struct LayoutChoice {
    RomLayout layout;
    const char* title;
};
const LayoutChoice LAYOUTS[] = {{RomLayout::ti99, "TI-99/4A (arbre de noms, TMS5200)"},
                                {RomLayout::acorn, "Acorn PHROM (table de pointeurs, TMS5220)"},
                                {RomLayout::indexed, "TI indexée (TMS5220)"},
                                {RomLayout::plain, "Sans table (TMS5220)"}};
const int32_t SIZES[] = {4096, 16384, 32768, 49152, 65536};

}  // namespace

RomBuildDialog::RomBuildDialog(QWidget* parent)
    : QDialog(parent),
      m_list(new QListWidget(this)),
      m_layout(new QComboBox(this)),
      m_size(new QComboBox(this)),
      m_hostView(new QCheckBox(QString::fromUtf8("Vue de l'hôte (chaque octet inversé, comme spchrom.bin)"), this)),
      m_gauge(new QProgressBar(this)),
      m_status(new QLabel(this)) {
    setObjectName(QStringLiteral("rom_build"));
    setWindowTitle(QString::fromUtf8("Créer une ROM de parole"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Mots, dans l'ordre de la table :"), this));
    m_list->setObjectName(QStringLiteral("words"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    auto* side = new QVBoxLayout;
    auto button = [&](const char* name, const char* text, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
    };
    button("add", "Ajouter des mots…", [this] { chooseWords(); });
    button("remove", "Retirer", [this] { removeWord(); });
    button("up", "Monter", [this] { moveWord(-1); });
    button("down", "Descendre", [this] { moveWord(1); });
    side->addStretch(1);
    row->addLayout(side);
    layout->addLayout(row, 1);

    auto* form = new QFormLayout;
    m_layout->setObjectName(QStringLiteral("layout"));
    for (const LayoutChoice& c : LAYOUTS) m_layout->addItem(QString::fromUtf8(c.title));
    m_size->setObjectName(QStringLiteral("size"));
    for (int32_t s : SIZES) m_size->addItem(QStringLiteral("%1 Ko").arg(s / 1024), s);
    m_hostView->setObjectName(QStringLiteral("host_view"));
    form->addRow(QStringLiteral("Disposition :"), m_layout);
    form->addRow(QStringLiteral("Taille :"), m_size);
    form->addRow(QString(), m_hostView);
    layout->addLayout(form);
    m_gauge->setObjectName(QStringLiteral("gauge"));
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    layout->addWidget(m_gauge);
    layout->addWidget(m_status);

    auto* buttons = new QDialogButtonBox(this);
    m_create = buttons->addButton(QString::fromUtf8("Créer…"), QDialogButtonBox::AcceptRole);
    m_create->setObjectName(QStringLiteral("create"));
    buttons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("close"));
    connect(m_create, &QPushButton::clicked, this, [this] { chooseOutput(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_layout, &QComboBox::currentIndexChanged, this, [this] { layoutChanged(); });
    connect(m_size, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_hostView, &QCheckBox::toggled, this, [this] { refresh(); });
    layoutChanged();
    resize(560, 400);
}

bool RomBuildDialog::addWordsFrom(const std::string& path) {
    std::string content, reason, error;
    int64_t size = 0;
    Vocabulary v;
    VocabularyRequest request(rom_layout_chip(LAYOUTS[m_layout->currentIndex()].layout));
    request.label = path;
    request.name = path_stem(path);
    if (!format_file_read(path, &content, &size, &reason)) error = path + " : " + reason;
    else if (request.content_size = size; !read_vocabulary(content, request, &v, &error)) error = error.empty() ? path : error;
    if (!error.empty()) {
        m_status->setText(QString::fromUtf8("Impossible de lire ") + QString::fromStdString(error));
        return false;
    }
    for (NamedChain& c : v.chains) m_words.push_back({c.name, std::move(c.bytes), std::move(c.aliases)});
    refresh();
    m_list->setCurrentRow(m_list->count() - 1);
    return true;
}

bool RomBuildDialog::build(std::vector<uint8_t>* file, SpeechRom* rom, std::string* error) const {
    RomBuildOptions options;
    options.layout = LAYOUTS[m_layout->currentIndex()].layout;
    options.size = m_size->currentData().toInt();
    options.host_view = m_hostView->isChecked();
    // Chain files of one vocabulary named "spt_HELLO", "spt_GOODBYE": the words are HELLO, GOODBYE.
    std::vector<RomSource> words = m_words;
    std::vector<std::string> names;
    for (const RomSource& w : words) names.push_back(w.name);
    const std::string prefix = rom_common_prefix(names);
    for (RomSource& w : words) w.name.erase(0, prefix.size());
    return rom_build(words, options, rom, file, error);
}

bool RomBuildDialog::writeTo(const std::string& path) {
    std::vector<uint8_t> file;
    SpeechRom rom;
    std::string error;
    char reason[FILE_REASON_SIZE] = "";
    if (!build(&file, &rom, &error)) {
        m_status->setText(QString::fromStdString(error));
        return false;
    }
    if (!chain_file_write(path.c_str(), file.data(), static_cast<int>(file.size()), reason)) {
        m_status->setText(QString::fromUtf8("Impossible d'écrire ") + QString::fromStdString(path) + " : " +
                          QString::fromLocal8Bit(reason));
        return false;
    }
    m_status->setText(QString::fromUtf8("Image écrite : ") + QString::fromStdString(path));
    return true;
}

void RomBuildDialog::chooseWords() {
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("Ajouter des mots"), QString(), QString(),
                                                            nullptr, QFileDialog::DontUseNativeDialog);
    for (const QString& f : files)
        if (!addWordsFrom(QFile::encodeName(f).toStdString())) break;
}

void RomBuildDialog::chooseOutput() {
    const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8("Créer une ROM de parole"), QString(),
                                                      QString::fromUtf8("Image de ROM de parole (*.vsm *.rom *.phr *.bin)"),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty()) writeTo(QFile::encodeName(path).toStdString());
}

void RomBuildDialog::removeWord() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_words.size())) return;
    m_words.erase(m_words.begin() + row);
    refresh();
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
}

void RomBuildDialog::moveWord(int by) {
    const int row = m_list->currentRow(), to = row + by;
    if (row < 0 || to < 0 || to >= static_cast<int>(m_words.size())) return;
    std::swap(m_words[static_cast<size_t>(row)], m_words[static_cast<size_t>(to)]);
    refresh();
    m_list->setCurrentRow(to);
}

void RomBuildDialog::layoutChanged() {
    const int32_t size = rom_default_size(LAYOUTS[m_layout->currentIndex()].layout);
    m_size->setCurrentIndex(m_size->findData(size));
    refresh();
}

void RomBuildDialog::refresh() {
    // Each word under the name the image gives it.
    m_list->clear();
    std::vector<std::string> names;
    for (const RomSource& w : m_words) names.push_back(w.name);
    const size_t cut = rom_common_prefix(names).size();
    for (const RomSource& w : m_words)
        m_list->addItem(QStringLiteral("%1  (%2 octets)").arg(QString::fromStdString(w.name.substr(cut))).arg(w.bytes.size()));
    const int32_t size = m_size->currentData().toInt();
    m_gauge->setRange(0, size);
    std::vector<uint8_t> file;
    SpeechRom rom;
    std::string error;
    const bool ok = !m_words.empty() && build(&file, &rom, &error);
    const int32_t used = ok ? rom_bytes_used(rom) : 0;
    m_gauge->setValue(used);
    m_gauge->setFormat(ok ? QStringLiteral("%1 octets sur %2 (%3 libres)").arg(used).arg(size).arg(size - used)
                          : (m_words.empty() ? QStringLiteral("0 octet sur %1") : QStringLiteral("? sur %1 octets")).arg(size));
    m_status->setText(m_words.empty() ? QStringLiteral("Ajoutez des mots.") : ok ? QString() : QString::fromStdString(error));
    m_create->setEnabled(ok);
}

void rom_build_command() {
    RomBuildDialog dialog(desktop_window());
    dialog.exec();
}
