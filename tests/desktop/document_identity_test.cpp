// SPDX-License-Identifier: GPL-3.0-or-later
// The document's identity (its file, the word and format it came from, its chip) as undo,
// Enregistrer, Coller and Nouveau treat it: a word of a vocabulary goes back into its array
// whatever was saved, pasted or undone in between, and the vocabulary stays whole.
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>

#include "formats/vocabulary.h"
#include "tests/desktop/desktop_fixture.h"
#include "editor/bh5220.h"
#include "editor/format_files.h"

namespace {

std::string demo(const char* name) {
    return slurp(fs::path(BRANTHOLM_SOURCE) / "tests" / "formats" / "data" / "demo" / (std::string(name) + ".lpc"));
}

std::vector<uint8_t> demo_bytes(const char* name) {
    std::string s = demo(name);
    return {s.begin(), s.end()};
}

// Ten words in one C source.
std::string ten_word_vocabulary() {
    const char* names[] = {"hello", "bonjour", "ready", "attention", "numbers"};
    std::vector<NamedChain> chains;
    for (int i = 0; i < 10; i++) {
        NamedChain c;
        c.name = std::string("sp") + names[i % 5] + "_" + std::to_string(i);
        c.bytes = demo_bytes(names[i % 5]);
        chains.push_back(c);
    }
    return write_vocabulary(chains, ChainFormat::C, ChipId::tms5220);
}

// Picks word `row` in the word picker once it opens (it is modal: the step that opens it comes after).
void pick_row_when_asked(int row) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, row] {
        auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!picker || picker->objectName() != QStringLiteral("word_picker")) return;
        timer->stop();
        timer->deleteLater();
        picker->findChild<QTableWidget*>(QStringLiteral("words"))->selectRow(row);
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("open")), Qt::LeftButton);
    });
    timer->start();
}

std::vector<std::vector<uint8_t>> words_of(const std::string& content) {
    Vocabulary v;
    std::string error;
    EXPECT_TRUE(read_vocabulary(content, VocabularyRequest(ChipId::tms5220), &v, &error)) << error;
    std::vector<std::vector<uint8_t>> words;
    for (const NamedChain& c : v.chains) words.push_back(c.bytes);
    return words;
}

}  // namespace

class DocumentIdentity : public DesktopEditor {
  protected:
    std::string vocab;
    std::string original;

    void open_word(int row) {
        original = ten_word_vocabulary();
        vocab = put("vocab.c", original);
        pick_row_when_asked(row);
        if (document_modified()) ui_answer_box("Ne pas enregistrer");
        ui_answer_chooser(vocab);
        action("file.open")->trigger();
        ui_wait(5);
    }
    void trigger(const char* name) {
        action(name)->trigger();
        ui_wait(5);
    }
};

// After an undo past what changed the document's file (Enregistrer sous, Coller), the
// document is the word again, and Enregistrer writes the word back into its array.
TEST_F(DocumentIdentity, UndoPastSaveAsOrPasteGivesTheWordBackAndSaveWritesItIntoItsVocabulary) {
    for (const char* step : {"save_as", "paste"}) {
        SCOPED_TRACE(step);
        open_word(3);
        ASSERT_EQ(chain(), demo("attention"));
        ui_click(dlg, ID_ENERGY_UP);
        ui_wait(5);
        std::string edited = chain();
        if (std::string(step) == "save_as") {
            ui_answer_chooser((dir / "copy.lpc").string());
            trigger("file.save_as");
            ASSERT_EQ(slurp(dir / "copy.lpc"), edited);
        } else {
            QGuiApplication::clipboard()->setText(QStringLiteral("08 a8 26 d2 0f"));
            ui_answer_box("Enregistrer");  // the edited word is saved first, into its array
            trigger("edit.paste");
            ASSERT_TRUE(document_untitled());
        }
        keys("Ctrl+Z");
        if (std::string(step) == "paste") keys("Ctrl+Z");  // past the paste, then past the edit
        ASSERT_EQ(chain(), demo("attention"));
        EXPECT_NE(ui_title(dlg).find("spattention_3 (vocab.c)"), std::string::npos) << ui_title(dlg);
        ui_answer_box("Oui");
        trigger("file.save");
        std::string saved = slurp(vocab);
        std::vector<std::vector<uint8_t>> words = words_of(saved);
        ASSERT_EQ(words.size(), 10u) << saved.size() << " bytes";
        EXPECT_EQ(words, words_of(original));
        // The question says the word is written back, not that the file is replaced.
        const std::string& question = ui_boxes().back().text;
        EXPECT_NE(question.find("Le mot spattention_3 sera réécrit dans le fichier"), std::string::npos)
            << question;
        EXPECT_EQ(question.find("écrasé"), std::string::npos) << question;
        // Redo gives the state after the step back, with its own file.
        ui_boxes().clear();
    }
}

// Enregistrer never writes a kind of file other than the one the document's source is:
// a document whose source does not match its file is refused, and the file stays.
TEST_F(DocumentIdentity, SaveRefusesWhenTheDocumentIsNotOfItsFile) {
    open_word(1);
    ui_click(dlg, ID_ENERGY_UP);
    ui_wait(5);
    document_source() = DocumentSource{};  // a source that names no file
    ui_answer_box("Oui");
    ui_answer_box("OK");
    trigger("file.save");
    EXPECT_EQ(slurp(vocab), original);
    EXPECT_NE(ui_boxes().back().text.find("Enregistrer sous"), std::string::npos) << ui_boxes().back().text;
    EXPECT_TRUE(document_modified());
}

// Coller and Nouveau replace the document only after the question Ouvrir asks.
TEST_F(DocumentIdentity, PasteAndNewAskBeforeReplacingUnsavedChanges) {
    for (const char* command : {"edit.paste", "file.new"}) {
        SCOPED_TRACE(command);
        open_word(0);
        ui_click(dlg, ID_ENERGY_UP);
        ui_wait(5);
        std::string edited = chain();
        QGuiApplication::clipboard()->setText(QStringLiteral("08 a8 26 d2 0f"));
        ui_boxes().clear();
        ui_answer_box("Annuler");
        trigger(command);
        ASSERT_FALSE(ui_boxes().empty());
        EXPECT_EQ(ui_boxes().back().text, "Enregistrer les modifications de sphello_0 (vocab.c) ?");
        EXPECT_EQ(chain(), edited);
        EXPECT_FALSE(document_untitled());
        ui_answer_box("Ne pas enregistrer");
        trigger(command);
        EXPECT_TRUE(document_untitled());
        EXPECT_EQ(slurp(vocab), original);
    }
    // Nouveau is an empty untitled document.
    EXPECT_EQ(chain(), "");
    EXPECT_EQ(ui_title(dlg), " BRANTHOLM_DEV - Version 2010.06.12 — sans titre.lpc");
}
