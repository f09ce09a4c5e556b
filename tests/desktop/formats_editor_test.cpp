// SPDX-License-Identifier: GPL-3.0-or-later
// The editor with chains in every format: the choosers' filters, the word picker, saving
// a word back into its vocabulary, Enregistrer sous and Exporter in a format, copy and
// paste as text, and the question for a bit-reversed chain.
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>

#include "formats/frame_stream.h"
#include "formats/vocabulary.h"
#include "tests/desktop/desktop_fixture.h"
#include "editor/bh5220.h"

namespace {

std::string fixture() { return slurp(fs::path(BRANTHOLM_SOURCE) / "tests/formats/data/vocabulary.h"); }
std::string demo(const char* name) { return slurp(fs::path(BRANTHOLM_SOURCE) / "tests" / "formats" / "data" / "demo" / (std::string(name) + ".lpc")); }

// Runs `act` on the word picker once it is open (it is modal: the step that opens it comes after).
void when_picker_opens(std::function<void(QDialog*, QTableWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!picker || picker->objectName() != QStringLiteral("word_picker")) return;
        timer->stop();
        timer->deleteLater();
        act(picker, picker->findChild<QTableWidget*>(QStringLiteral("words")));
    });
    timer->start();
}

void click(QWidget* parent, const char* name) {
    auto* b = parent->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

std::vector<std::string> table_row(QTableWidget* t, int row) {
    return {t->item(row, 0)->text().toStdString(), t->item(row, 1)->text().toStdString(),
            t->item(row, 2)->text().toStdString()};
}

}  // namespace

class FormatsEditor : public DesktopEditor {
  protected:
    // The list the editor shows for a chain, read from a raw file.
    std::vector<std::string> lines_of(const std::string& bytes) {
        std::string path = put("reference.lpc", bytes);
        open(path);
        return lines();
    }
    // Ouvrir… on `path`; `boxes` answer the boxes the opening shows, in order.
    void open(const std::string& path, const std::vector<std::string>& boxes = {}) {
        ui_answer_chooser(path);
        for (const std::string& b : boxes) ui_answer_box(b);
        action("file.open")->trigger();
        ui_wait(5);
    }
};

TEST_F(FormatsEditor, OpeningAVocabularyShowsItsWordsAndOpensTheOneChosen) {
    std::vector<std::string> ready = lines_of(demo("ready"));
    open(put("hello.lpc", demo("hello")));
    std::string vocab = put("vocabulary.h", fixture());
    std::vector<std::vector<std::string>> shown;
    when_picker_opens([&](QDialog* picker, QTableWidget* table) {
        ASSERT_NE(table, nullptr);
        for (int r = 0; r < table->rowCount(); r++) shown.push_back(table_row(table, r));
        // Listening to a word plays it and leaves the open document alone.
        played.clear();
        click(picker, "play_4");
        EXPECT_EQ(chain(), demo("hello"));
        table->selectRow(4);
        click(picker, "open");
    });
    open(vocab, {"OK"});  // the table of offsets is left out, and a box says so
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"spHELLO", "312", "1.800"}));
    EXPECT_EQ(shown[4], (std::vector<std::string>{"spREADY", "361", "2.375"}));
    // The word's 94 frames and its stop frame reached the device, 200 samples each.
    for (int i = 0; i < 200 && played.size() < 95 * 200; i++) ui_wait(5);
    EXPECT_EQ(played.size(), 95u * 200);
    EXPECT_EQ(lines(), ready);
    ASSERT_FALSE(ui_boxes().empty());
    EXPECT_NE(ui_boxes().back().text.find("Ligne 74 : le tableau offsets"), std::string::npos) << ui_boxes().back().text;
    // The chooser lists every format, and every file.
    const std::vector<std::string>& filters = ui_choosers().back().filters;
    ASSERT_EQ(filters.size(), 8u);
    EXPECT_EQ(filters[0], "Tous les fichiers (*)");
    EXPECT_EQ(filters[3], "Tableau C/C++ (*.c *.h *.cpp)");
    EXPECT_EQ(filters[6], "Texte de trames (*.frames)");
    EXPECT_EQ(filters[7], "Image de ROM de parole (*.vsm *.rom *.phr)");

    // Cancelling the picker changes nothing.
    when_picker_opens([](QDialog* picker, QTableWidget*) { click(picker, "cancel"); });
    open(vocab, {"OK"});
    EXPECT_EQ(lines(), ready);
}

TEST_F(FormatsEditor, EnregistrerWritesTheWordBackIntoItsArrayAlone) {
    std::string original = fixture();
    std::string vocab = put("vocabulary.h", original);
    when_picker_opens([](QDialog* picker, QTableWidget* table) {
        table->selectRow(1);
        click(picker, "open");
    });
    open(vocab, {"OK"});
    ui_click(dlg, ID_ENERGY_UP);
    ui_wait(5);
    std::string edited = chain();
    ASSERT_NE(edited, demo("bonjour"));
    ui_answer_box("Oui");
    action("file.save")->trigger();
    ui_wait(5);
    std::string saved = slurp(vocab);
    // Only the values of sp_bonjour_2 (and its size) changed: before and after them, byte for byte.
    Vocabulary before, after;
    std::string error;
    VocabularyRequest request(ChipId::tms5220);
    ASSERT_TRUE(read_vocabulary(original, request, &before, &error));
    ASSERT_TRUE(read_vocabulary(saved, request, &after, &error));
    const NamedChain& b = before.chains[1];
    EXPECT_EQ(saved.substr(0, b.size_begin), original.substr(0, b.size_begin));
    size_t tail = original.size() - b.values_end;
    EXPECT_EQ(saved.substr(saved.size() - tail), original.substr(b.values_end));
    ASSERT_EQ(after.chains.size(), before.chains.size());
    for (size_t i = 0; i < after.chains.size(); i++)
        EXPECT_EQ(after.chains[i].bytes, i == 1 ? std::vector<uint8_t>(edited.begin(), edited.end()) : before.chains[i].bytes);
    EXPECT_FALSE(document_modified());
}

TEST_F(FormatsEditor, EnregistrerSousAndExporterWriteTheFormatChosen) {
    open(put("hello.lpc", demo("hello")));
    // The filter chosen names the format of a name without extension.
    std::string as_ino = (dir / "word").string();
    ui_answer_chooser_filter(as_ino, "Tableau Arduino PROGMEM");
    action("file.save_as")->trigger();
    ui_wait(5);
    EXPECT_NE(slurp(as_ino).find("const uint8_t hello[] PROGMEM = {\n    0x08, 0xA8,"), std::string::npos)
        << slurp(as_ino);
    // A name's extension says it by itself; the document follows the file it was saved to.
    std::string as_py = (dir / "word.py").string();
    ui_answer_chooser(as_py);
    action("file.save_as")->trigger();
    ui_wait(5);
    EXPECT_EQ(slurp(as_py).rfind("# LPC speech data", 0), 0u);
    EXPECT_EQ(ui_title(dlg).find("word.py") != std::string::npos, true) << ui_title(dlg);
    // Exporter writes elsewhere and leaves the document's file as it is.
    std::string hex = (dir / "word.hex").string();
    ui_answer_chooser(hex);
    action("file.export")->trigger();
    ui_wait(5);
    Vocabulary v;
    std::string error;
    ASSERT_TRUE(read_vocabulary(slurp(hex), VocabularyRequest(ChipId::tms5220), &v, &error));
    EXPECT_EQ(v.format, ChainFormat::Hex);
    EXPECT_EQ(std::string(v.chains[0].bytes.begin(), v.chains[0].bytes.end()), demo("hello"));
    EXPECT_NE(ui_title(dlg).find("word.py"), std::string::npos);
}

// A chain without a stop code written as an array (Exporter, Enregistrer sous): the box
// says that a player would play on past its end and offers the stop frame; Non writes the
// chain as it stands. A raw file keeps the bytes without a question.
TEST_F(FormatsEditor, AnArrayOfAChainWithoutAStopCodeGetsItsStopFrameUnlessTheUserSaysNon) {
    const std::string open_chain = "\xa9\x30\xd3\x23\xab\x9d";
    open(put("open.lpc", open_chain));
    ASSERT_EQ(ui_answers_pending(), 0);
    const struct {
        const char* action;
        const char* file;
        const char* answer;  // "" : no question
        std::string array;
    } cases[] = {
        {"file.export", "w.ino", "Oui", "0xA9, 0x30, 0xD3, 0x23, 0xAB, 0x9D, 0xFF\n};"},
        {"file.export", "w.h", "Non", "0xA9, 0x30, 0xD3, 0x23, 0xAB, 0x9D\n};"},
        {"file.save_as", "s.c", "Oui", "0xA9, 0x30, 0xD3, 0x23, 0xAB, 0x9D, 0xFF\n};"},
        {"file.save_as", "s.lpc", "", ""},
        // Copied as C, the array is the one Exporter writes; as hex, the bytes stay as they are.
        {"edit.copy_c", "", "Oui", "0xA9, 0x30, 0xD3, 0x23, 0xAB, 0x9D, 0xFF\n};"},
        {"edit.copy_c", "", "Non", "0xA9, 0x30, 0xD3, 0x23, 0xAB, 0x9D\n};"},
        {"edit.copy_hex", "", "", "a9 30 d3 23 ab 9d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const size_t boxes = ui_boxes().size();
        const bool copied = !*c.file;  // to the clipboard
        std::string path = (dir / c.file).string();
        if (!copied) ui_answer_chooser(path);
        if (*c.answer) ui_answer_box(c.answer);
        action(c.action)->trigger();
        ui_wait(5);
        EXPECT_EQ(ui_answers_pending(), 0);
        const std::string written =
            copied ? QGuiApplication::clipboard()->text().toStdString() : slurp(path);
        if (!*c.answer) {
            EXPECT_EQ(ui_boxes().size(), boxes);
            if (copied)
                EXPECT_EQ(written.rfind(c.array, 0), 0u) << written;
            else
                EXPECT_EQ(written, open_chain);
            continue;
        }
        ASSERT_EQ(ui_boxes().size(), boxes + 1);
        EXPECT_NE(ui_boxes().back().text.find("n'a pas de code d'arrêt"), std::string::npos)
            << ui_boxes().back().text;
        EXPECT_NE(written.find(c.array), std::string::npos) << written;
    }
}

TEST_F(FormatsEditor, CopyAsTextAndPasteAChain) {
    open(put("hello.lpc", demo("hello")));
    std::vector<std::string> hello = lines();
    action("edit.copy_c")->trigger();
    EXPECT_NE(QGuiApplication::clipboard()->text().toStdString().find("const uint8_t hello[] PROGMEM = {"), std::string::npos);
    action("edit.copy_hex")->trigger();
    std::string hex = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(hex.substr(0, 12), "08 a8 26 d2 ");
    // Pasted with the list in front: a new document of that chain.
    open(put("ready.lpc", demo("ready")));
    ASSERT_NE(lines(), hello);
    QGuiApplication::clipboard()->setText(QString::fromStdString(hex));
    ui_select_line(dlg, ID_FRAME_LIST, 0);
    keys("Ctrl+V");
    EXPECT_EQ(lines(), hello);
    EXPECT_TRUE(document_untitled());
    // Text that holds no chain is said so, and nothing changes.
    QGuiApplication::clipboard()->setText(QStringLiteral("Bonjour tout le monde"));
    ui_answer_box("OK");
    action("edit.paste")->trigger();
    EXPECT_EQ(lines(), hello);
}

TEST_F(FormatsEditor, ABitReversedChainIsReadReversedOnlyWhenTheUserSaysSo) {
    std::string hello = demo("hello");
    std::vector<std::string> expected = lines_of(hello);
    std::vector<uint8_t> reversed = bytes_bit_reversed(std::vector<uint8_t>(hello.begin(), hello.end()));
    std::string path = put("dump.bin", std::string(reversed.begin(), reversed.end()));
    open(path, {"Non"});
    EXPECT_NE(lines(), expected);
    open(path, {"Oui"});
    EXPECT_EQ(lines(), expected);
    EXPECT_NE(ui_boxes().back().text.find("inverse"), std::string::npos);
    // Saved back into its own file, it is stored the way the file had it.
    ui_answer_box("Oui");
    action("file.save")->trigger();
    EXPECT_EQ(slurp(path), std::string(reversed.begin(), reversed.end()));
}

TEST_F(FormatsEditor, AFormatFilterForcesTheReading) {
    std::string path = put("h.lpc", "a9 30 d3 23 ab 9d fe\n");
    // Its name says raw bytes, its content is hex text: the box says which reading was chosen.
    open(path, {"OK"});
    EXPECT_EQ(chain(), "\xa9\x30\xd3\x23\xab\x9d\xfe");
    ASSERT_FALSE(ui_boxes().empty());
    EXPECT_NE(ui_boxes().back().text.find("il est lu comme Texte hexadécimal. Pour lire ses octets tels quels, "
                                          "ouvrez-le avec le filtre « Chaîne LPC brute »"),
              std::string::npos)
        << ui_boxes().back().text;
    const size_t boxes = ui_boxes().size();
    ui_answer_chooser_filter(path, "Chaîne LPC brute");
    action("file.open")->trigger();
    ui_wait(5);
    EXPECT_EQ(chain(), "a9 30 d3 23 ab 9d fe\n");
    EXPECT_EQ(ui_boxes().size(), boxes);  // read as the filter says: nothing to say
}

TEST_F(FormatsEditor, ATextChainIsSavedInItsOwnFormat) {
    std::string path = put("w.hex", "a9 30 d3 23 ab 9d fe\n");
    open(path);
    ui_click(dlg, ID_ENERGY_UP);
    ui_wait(5);
    std::string edited = chain();
    ui_answer_box("Oui");
    action("file.save")->trigger();
    ui_wait(5);
    Vocabulary v;
    std::string error;
    ASSERT_TRUE(read_vocabulary(slurp(path), VocabularyRequest(ChipId::tms5220), &v, &error));
    EXPECT_EQ(v.format, ChainFormat::Hex);
    EXPECT_EQ(std::string(v.chains.at(0).bytes.begin(), v.chains[0].bytes.end()), edited);
}

TEST_F(FormatsEditor, AFrameTextOfAnotherChipOpensAsThatChip) {
    std::string path = put("w.frames", "# brantholm frame text\n# chip: tms5100\n 1 9 _ 20 12 25 7 8 9 10 11 3 4 5\n");
    open(path);
    EXPECT_EQ(document_chip(), ChipId::tms5100);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0].substr(0, 64), " 001    09     _    20    12  25  07  08  09  10  11  03  04  05");
    // Saved again in its format, it still names its chip.
    ui_click(dlg, ID_ENERGY_UP);
    ui_answer_box("Oui");
    action("file.save")->trigger();
    ui_wait(5);
    EXPECT_NE(slurp(path).find("# chip: tms5100\n 001    10     _    20"), std::string::npos) << slurp(path);
}

TEST_F(FormatsEditor, AppendTakesAWordOfAVocabularyToo) {
    open(put("hello.lpc", demo("hello")));
    size_t before = lines().size();
    std::string vocab = put("vocabulary.h", fixture());
    when_picker_opens([](QDialog* picker, QTableWidget* table) {
        table->selectRow(2);  // spA: the single byte 0x0f, no frames
        click(picker, "open");
    });
    ui_answer_chooser(vocab);
    ui_answer_box("OK");
    action("file.append")->trigger();
    ui_wait(5);
    EXPECT_EQ(lines().size(), before);  // a word of no frames adds none
    when_picker_opens([](QDialog* picker, QTableWidget* table) {
        table->selectRow(4);  // spREADY: 94 frames
        click(picker, "open");
    });
    ui_answer_chooser(vocab);
    ui_answer_box("OK");
    action("file.append")->trigger();
    ui_wait(5);
    EXPECT_EQ(lines().size(), before + 94);
}

TEST_F(FormatsEditor, TheWordPickersFilterBoxNarrowsTheWordsToOpen) {
    std::vector<std::string> ready = lines_of(demo("ready"));
    std::string vocab = put("vocabulary.h", fixture());
    std::vector<std::string> visible;
    when_picker_opens([&](QDialog* picker, QTableWidget* table) {
        auto* filter = picker->findChild<QLineEdit*>(QStringLiteral("filter"));
        ASSERT_NE(filter, nullptr);
        QTest::keyClicks(filter, QStringLiteral("rEaD"));
        for (int r = 0; r < table->rowCount(); r++)
            if (!table->isRowHidden(r)) visible.push_back(table->item(r, 0)->text().toStdString());
        click(picker, "open");
    });
    open(vocab, {"OK"});
    EXPECT_EQ(visible, std::vector<std::string>{"spREADY"});
    EXPECT_EQ(lines(), ready);
    // A filter that leaves no word opens none.
    const std::string before = chain();
    when_picker_opens([&](QDialog* picker, QTableWidget*) {
        QTest::keyClicks(picker->findChild<QLineEdit*>(QStringLiteral("filter")), QStringLiteral("zzz"));
        click(picker, "open");
    });
    open(vocab, {"OK"});
    EXPECT_EQ(chain(), before);
}

TEST_F(FormatsEditor, ChoosersCarryTheTitleOfTheirCommand) {
    open(put("hello.lpc", demo("hello")));
    struct Case {
        const char* item;
        const char* title;
    } cases[] = {
        {"file.append", "Ajouter à la suite"},
        {"file.export", "Exporter"},
        {"file.save_as", "Enregistrer sous"},
    };
    for (const Case& c : cases) {
        ui_answer_chooser("");
        action(c.item)->trigger();
        ui_wait(5);
        ASSERT_FALSE(ui_choosers().empty()) << c.item;
        EXPECT_EQ(ui_choosers().back().title, c.title) << c.item;
    }
}
