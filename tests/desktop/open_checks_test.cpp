// SPDX-License-Identifier: GPL-3.0-or-later
// What opening a file says before the chain becomes the document: a chain made for the
// other pitch width than the chip chosen, a bit-reversed chain of the chosen chip, a sound
// file, and a binary whose bytes mostly lie after its stop code.
#include <QDialog>
#include <QLineEdit>

#include "formats/frame_stream.h"
#include "tests/desktop/desktop_fixture.h"
#include "editor/bh5220.h"

namespace {

std::string demo(const char* name) {
    return slurp(fs::path(BRANTHOLM_SOURCE) / "tests" / "formats" / "data" / "demo" / (std::string(name) + ".lpc"));
}

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

class OpenChecks : public DesktopEditor {
  protected:
    void open(const std::string& path, const std::vector<std::string>& boxes = {}) {
        if (document_modified()) ui_answer_box("Ne pas enregistrer");
        ui_answer_chooser(path);
        for (const std::string& b : boxes) ui_answer_box(b);
        action("file.open")->trigger();
        ui_wait(5);
    }
    std::string last_box() { return ui_boxes().empty() ? std::string() : ui_boxes().back().text; }
};

// With TMS5100 remembered, a TMS5220 word is said to read cleanly only as 6-bit pitch, and
// TMS5220 is offered; declined, the chip stays.
TEST_F(OpenChecks, AChainOfTheOtherPitchWidthOffersItsChip) {
    std::string hello = demo("hello");
    open(put("hello.lpc", hello));
    std::vector<std::string> six_bit = lines();
    ASSERT_TRUE(chain_ends_cleanly(bytes_of(hello), ChipId::tms5220));
    ASSERT_FALSE(chain_ends_cleanly(bytes_of(hello), ChipId::tms5100));
    struct Case {
        std::vector<std::string> answers;
        ChipId chip;
    } cases[] = {{{"Oui"}, ChipId::tms5220}, {{"Non"}, ChipId::tms5100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers[0]);
        document_set_chip(ChipId::tms5100);
        ui_boxes().clear();
        open(put("word.lpc", hello), c.answers);
        ASSERT_FALSE(ui_boxes().empty());
        const std::string& question = ui_boxes().front().text;
        EXPECT_NE(question.find("Lue comme TMS5100 (hauteur sur 5 bits)"), std::string::npos) << question;
        EXPECT_NE(question.find("La lire comme TMS5220 ?"), std::string::npos) << question;
        EXPECT_EQ(document_chip(), c.chip);
        if (c.chip == ChipId::tms5220) {
            EXPECT_EQ(lines(), six_bit);
        }
    }
    // A chain that reads cleanly in the chip chosen asks nothing.
    document_set_chip(ChipId::tms5220);
    ui_boxes().clear();
    open(put("again.lpc", hello));
    EXPECT_TRUE(ui_boxes().empty()) << last_box();
}

// The bit-order question reads the chain in the document's chip's layout.
TEST_F(OpenChecks, ABitReversedChainOfTheChosenChipIsRecognised) {
    open(put("hello.lpc", demo("hello")));
    ASSERT_TRUE(document_convert_chip(ChipId::tms5100));
    std::string five = chain();
    ASSERT_TRUE(chain_ends_cleanly(bytes_of(five), ChipId::tms5100));
    std::vector<uint8_t> reversed = bytes_bit_reversed(bytes_of(five));
    ASSERT_FALSE(chain_looks_bit_reversed(reversed, ChipId::tms5220));
    ui_boxes().clear();
    open(put("dump5100.bin", std::string(reversed.begin(), reversed.end())), {"Oui"});
    EXPECT_NE(last_box().find("bits de chaque octet dans l'ordre inverse"), std::string::npos) << last_box();
    EXPECT_EQ(document_chip(), ChipId::tms5100);
    EXPECT_EQ(chain(), five);
}

// A recording is not opened as a chain: Importer un enregistrement is offered, its dialog
// opens on the file, and the document stays as it was.
TEST_F(OpenChecks, ASoundFileOffersTheRecordingImport) {
    open(put("hello.lpc", demo("hello")));
    std::vector<std::string> before = lines();
    std::string noise(4000, '\0');
    for (size_t i = 0; i < noise.size(); i++) noise[i] = static_cast<char>((i * 7919u) >> 3);
    struct Case {
        const char* name;
        std::string head;
        const char* kind;
    } cases[] = {
        {"voice.wav", std::string("RIFF\x24\x0f\0\0WAVEfmt ", 16), "WAV"},
        {"voice.flac", "fLaC", "FLAC"},
        {"voice.ogg", "OggS", "Ogg"},
        {"voice.aiff", std::string("FORM\0\0\x0f\x24" "AIFF", 12), "AIFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = put(c.name, c.head + noise);
        ui_boxes().clear();
        open(path, {"Non"});
        EXPECT_NE(last_box().find(std::string("Ce fichier est un enregistrement (") + c.kind + "), pas une cha"),
                  std::string::npos)
            << last_box();
        EXPECT_EQ(lines(), before);
    }
    std::string wav = (dir / "voice.wav").string();
    open(wav, {"Oui"});
    QDialog* import = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("import_dialog") && w->isVisible()) import = qobject_cast<QDialog*>(w);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(dialog_child<QLineEdit>(import, "path")->text().toStdString(), wav);
    import->reject();
    ui_wait(5);
    EXPECT_EQ(lines(), before);
}

// A binary that is no chain opens as the few frames before the first stop code its bytes
// give, and the box says how many bytes after that are ignored.
TEST_F(OpenChecks, ABinaryIsOpenedWithTheBytesAfterItsStopCodeCounted) {
    std::string elf = std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16);
    for (int i = 0; i < 3000; i++) elf += static_cast<char>((i * 2654435761u) >> 13);
    ui_boxes().clear();
    open(put("program", elf), {"OK"});
    ChainEnd end = chain_scan_end(document_chip());
    ASSERT_TRUE(end.stopped);
    int64_t stop_bytes = (end.stop_end_bit + 7) / 8;
    std::string expected = "les " + std::to_string(elf.size() - static_cast<size_t>(stop_bytes)) +
                           " octets qui suivent sont ignorés";
    EXPECT_NE(last_box().find(expected), std::string::npos) << last_box();
    // A chain with only padding after its stop code says nothing.
    ui_boxes().clear();
    open(put("hello.lpc", demo("hello") + std::string(2, '\0')));
    EXPECT_TRUE(ui_boxes().empty()) << last_box();
}

// A TI-99 word reads to its stop code in both widths; with TMS5100 chosen the whole chain
// says it is 6-bit speech, the question is put, and Oui is kept for the next start.
TEST_F(OpenChecks, AWordThatEndsCleanlyBothWaysIsAskedAboutAndOuiIsRemembered) {
    const fs::path word = fs::path(BRANTHOLM_REALDATA) / "ti99" / "spt_TEXAS_INSTRUMENTS.lpc";
    if (std::string(BRANTHOLM_REALDATA).empty() || !fs::exists(word)) GTEST_SKIP() << "no real data";
    action("chip.tms5100")->trigger();
    ASSERT_EQ(document_chip(), ChipId::tms5100);
    ui_boxes().clear();
    open(word.string(), {"Oui"});
    ASSERT_FALSE(ui_boxes().empty());
    const std::string& question = ui_boxes().front().text;
    EXPECT_NE(question.find("elle suit une voix"), std::string::npos) << question;
    EXPECT_NE(question.find("La lire comme TMS5220 ?"), std::string::npos) << question;
    EXPECT_EQ(document_chip(), ChipId::tms5220);
    EXPECT_EQ(desktop_settings().value(QStringLiteral("chip")).toString().toStdString(), "tms5220");
}
