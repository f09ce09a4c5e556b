// SPDX-License-Identifier: GPL-3.0-or-later
// Speech ROM images in the editor: the word picker shows each block of data with its other
// names, a word opens in the image's chip and Enregistrer writes it back into the image;
// Fichier > Créer une ROM de parole makes an image from words.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>

#include "desktop/rom_build_dialog.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/rom/rom_test_util.h"
#include "editor/bh5220.h"

namespace {

// Runs `act` on the modal dialog named `name` once it is open.
void when_open(const char* name, std::function<void(QDialog*)> act) {
    // Arm this before triggering the action: the timer polls every 5 ms from whatever event loop
    // is running, so `act` still gets its turn while trigger() is held up in the dialog's own
    // loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // `act` is copied into the lambda because the parameter is gone by the first tick. `name` is
    // kept as a bare pointer, so it has to outlive the wait, as a string literal does.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, name] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QString::fromLatin1(name)) return;
        // Stopped before `act` runs, since `act` may spin the event loop itself and a second tick
        // there would run it again. The timer is inside its own signal here, hence deleteLater()
        // and not delete.
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start();
}

// Maps each word's name to its bytes. An image that can't be read gives an empty map, so a later
// lookup yields an empty vector and the comparison with real data fails.
std::map<std::string, std::vector<uint8_t>> words_of(const std::string& file) {
    SpeechRom rom;
    std::vector<uint8_t> bytes(file.begin(), file.end());
    std::map<std::string, std::vector<uint8_t>> out;
    if (!read_image(bytes, &rom)) return out;
    for (const RomWord& w : rom.words) out[w.name] = rom_word_bytes(rom, w);
    return out;
}

}  // namespace

class RomEditor : public DesktopEditor {};

TEST_F(RomEditor, AWordOfAnImageOpensInItsChipAndIsWrittenBackIntoIt) {
    const std::vector<uint8_t> one = test_chain(6, 2), two = test_chain(5, 8), hello = test_chain(7, 4);
    RomBuildOptions options;
    options.host_view = true;
    SpeechRom rom;
    std::vector<uint8_t> file;
    std::string error;
    // ONE and WON are given the same bytes, so four words make three blocks of data and the picker
    // is expected to show three rows.
    ASSERT_TRUE(rom_build({{"HELLO", hello, {}}, {"ONE", one, {}}, {"WON", one, {}}, {"TWO", two, {}}}, options, &rom,
                          &file, &error))
        << error;
    const std::string path = put("speech.rom", std::string(file.begin(), file.end()));
    std::vector<std::string> rows;
    // The lambda fills `rows` by reference, so they can be compared only after the action below
    // has run.
    when_open("word_picker", [&](QDialog* picker) {
        auto* table = picker->findChild<QTableWidget*>(QStringLiteral("words"));
        for (int r = 0; r < table->rowCount(); r++) rows.push_back(table->item(r, 0)->text().toStdString());
        // Rows count from 0, so this is "ONE (WON)", the block with two names.
        table->selectRow(1);
        dialog_click(picker, "open");
    });
    ui_answer_chooser(path);
    action("file.open")->trigger();
    ui_wait(5);
    EXPECT_EQ(rows, (std::vector<std::string>{"HELLO", "ONE (WON)", "TWO"}));
    EXPECT_EQ(document_chip(), ChipId::tms5200);
    EXPECT_EQ(chain(), std::string(one.begin(), one.end()));

    ui_click(dlg, ID_ENERGY_UP);
    ui_wait(5);
    const std::string edited = chain();
    // Without a real change to the chain, the checks on the saved words below would pass even if
    // nothing were written.
    ASSERT_NE(edited, std::string(one.begin(), one.end()));
    ui_boxes().clear();
    // Both answers are queued before the save, in the order they are to be used: "Oui", then "OK".
    ui_answer_box("Oui");
    ui_answer_box("OK");
    action("file.save")->trigger();
    ui_wait(5);
    const std::string saved = slurp(path);
    // The word is replaced within the image, so the file keeps its length.
    ASSERT_EQ(saved.size(), file.size());
    EXPECT_EQ(static_cast<uint8_t>(saved[0]), 0xAA);  // still the host view
    auto after = words_of(saved);
    const std::vector<uint8_t> now(edited.begin(), edited.end());
    // The edit was made to the one block behind both names, so WON changes along with ONE while
    // the other two words keep their bytes.
    EXPECT_EQ(after["ONE"], now);
    EXPECT_EQ(after["WON"], now);
    EXPECT_EQ(after["HELLO"], hello);
    EXPECT_EQ(after["TWO"], two);
    bool told = false;
    // The searched text stops just before the accented letter, which keeps the match to plain
    // ASCII.
    for (const auto& box : ui_boxes()) told = told || box.text.find("partage ses donn") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_FALSE(document_modified());
}

TEST_F(RomEditor, CreerUneRomDeParoleBuildsTheWordsInTheirOrderWithAGauge) {
    // The chain is held in a local so that begin() and end() come from the same vector; two calls
    // to test_chain would give iterators into two different ones.
    const std::string a = put("alpha.lpc", [] { auto c = test_chain(6, 1); return std::string(c.begin(), c.end()); }());
    const std::string b = put("BRAVO.lpc", [] { auto c = test_chain(9, 3); return std::string(c.begin(), c.end()); }());
    const std::string out = (fs::path(a).parent_path() / "built.rom").string();
    // The checks on the dialog live in the callback, so this flag is what fails the test if the
    // dialog never opened.
    bool done = false;
    when_open("rom_build", [&](QDialog* d) {
        auto* dialog = static_cast<RomBuildDialog*>(d);
        auto* gauge = dialog_child<QProgressBar>(d, "gauge");
        auto* create = dialog_child<QPushButton>(d, "create");
        EXPECT_FALSE(create->isEnabled());  // no words yet
        EXPECT_TRUE(dialog->addWordsFrom(a));
        EXPECT_TRUE(dialog->addWordsFrom(b));
        // The TI-99 layout takes no lower-case name: said, nothing to create.
        EXPECT_FALSE(create->isEnabled());
        EXPECT_NE(dialog_child<QLabel>(d, "status")->text().toStdString().find("A-Z"), std::string::npos);
        auto* layout = dialog_child<QComboBox>(d, "layout");
        layout->setCurrentIndex(1);  // Acorn
        EXPECT_TRUE(create->isEnabled());
        EXPECT_EQ(gauge->maximum(), 16384);
        const int first = gauge->value();
        // The sum is 258, so the gauge has to show at least 259 with both words in.
        EXPECT_GT(first, 64 + 2 * 97);
        // BRAVO first.
        auto* list = dialog_child<QListWidget>(d, "words");
        // BRAVO was added second and so sits in row 1; one step up makes it row 0 in both the list
        // and words().
        list->setCurrentRow(1);
        dialog_click(d, "up");
        EXPECT_EQ(dialog->words()[0].name, "BRAVO");
        EXPECT_EQ(list->item(0)->text().toStdString().substr(0, 5), "BRAVO");
        // Changing the order of the words leaves the size of the image as it was.
        EXPECT_EQ(gauge->value(), first);
        EXPECT_TRUE(dialog->writeTo(out));
        dialog_click(d, "close");
        done = true;
    });
    action("file.rom_build")->trigger();
    ui_wait(5);
    ASSERT_TRUE(done);
    SpeechRom rom;
    const std::string image = slurp(out);
    ASSERT_TRUE(read_image(std::vector<uint8_t>(image.begin(), image.end()), &rom));
    EXPECT_EQ(rom.layout, RomLayout::acorn);
    ASSERT_EQ(rom.words.size(), 2u);
    EXPECT_EQ(rom.words[0].name, "BRAVO");
    EXPECT_EQ(rom.words[1].name, "alpha");
}
