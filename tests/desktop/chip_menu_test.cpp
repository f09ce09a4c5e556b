// SPDX-License-Identifier: GPL-3.0-or-later
// The Puce menu: the chip the document is read as, remembered between runs, and the
// conversion to another chip.
#include <QComboBox>
#include <QInputDialog>
#include <QTimer>

#include "chain/chip_variant.h"
#include "editor/playback_controls.h"
#include "synth/chain_render.h"
#include "synth/playback_driver.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

const std::vector<LpcFrame> FRAMES = {
    make_frame(9, 0, 31, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}), make_frame(5, 1, 20), make_frame(0, 0, 0),
    make_frame(7, 0, 0, {1, 2, 3, 4}), make_frame(12, 0, 3, {20, 5, 9, 1, 14, 2, 6, 0, 7, 3}), make_frame(6, 1, 9),
    make_frame(11, 0, 17, {2, 30, 4, 12, 3, 8, 1, 5, 2, 6})};

// The frames as a chain in `chip`'s layout; the editor's chain is left as it was.
std::string encoded_as(const std::vector<LpcFrame>& frames, ChipId chip) {
    static FrameTable table;
    static ChainBuffer buffer;
    table = frame_table;
    buffer = chain_buffer;
    std::string path = chain_path;
    ChainCursor cursor = chain_cursor;
    std::strcpy(chain_path, "fixture");
    std::vector<LpcFrame> many;
    for (int i = 0; i < 6; i++) many.insert(many.end(), frames.begin(), frames.end());
    set_rows(many);
    chain_encode_all(chip);
    std::string bytes(reinterpret_cast<const char*>(chain_buffer.bytes), static_cast<size_t>(chain_buffer.chain_length));
    frame_table = table;
    chain_buffer = buffer;
    std::strcpy(chain_path, path.c_str());
    chain_cursor = cursor;
    return bytes;
}

// The next "Convertir pour la puce" window gets `label` chosen and Convertir (or Annuler).
void answer_chip_dialog(const QString& label, bool accept = true) {
    QTimer::singleShot(0, [label, accept] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName().toStdString(), "chip_convert_dialog");
        if (accept) {
            dialog->setTextValue(label);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

}  // namespace

class ChipMenu : public DesktopEditor {
  protected:
    std::vector<std::string> checked_chips() {
        std::vector<std::string> out;
        for (ChipId chip : CHIP_ORDER) {
            QAction* a = action((std::string("chip.") + chip_name(chip)).c_str());
            if (a && a->isChecked()) out.push_back(chip_name(chip));
        }
        return out;
    }
    void choose(ChipId chip) {
        action((std::string("chip.") + chip_name(chip)).c_str())->trigger();
        ui_wait(5);
    }
    // Closes the window and opens a new one, as quitting and starting the program does.
    void restart() {
        DestroyWindow(dlg);
        dlg = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
        ui_activate(dlg);
        ui_wait(5);
    }
    std::string pitch_after_up() {
        ui_click(dlg, ID_FIELD_UP + 2);
        return ui_text(dlg, ID_PITCH);
    }
};

TEST_F(ChipMenu, SixRadioItemsTheChoiceRememberedAndShownInTheTitle) {
    QMenu* menu = desktop_menu_bar()->findChild<QMenu*>(QStringLiteral("chip"));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) {
            // "&&" shows one "&"; a lone "&" marks the access key.
            QString text = a->text().replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            texts.push_back(text.remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&')).toStdString());
        }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "TMS5100 (Speak & Spell)  (pitch sur 5 bits)", "TMS5110A  (pitch sur 5 bits)", "CD2801  (pitch sur 5 bits)",
                         "CD2802  (pitch sur 5 bits)", "TMS5200 (TI-99/4A)  (pitch sur 6 bits)", "TMS5220  (pitch sur 6 bits)",
                         "Convertir pour la puce…"}));
    EXPECT_EQ(checked_chips(), std::vector<std::string>{"tms5220"});
    EXPECT_FALSE(action("chip.convert")->isEnabled());

    choose(ChipId::tms5200);
    EXPECT_EQ(checked_chips(), std::vector<std::string>{"tms5200"});
    EXPECT_EQ(document_chip(), ChipId::tms5200);
    EXPECT_EQ(desktop_settings().value(QStringLiteral("chip")).toString().toStdString(), "tms5200");
    // Nothing open: no undo step.
    EXPECT_FALSE(action("edit.undo")->isEnabled());

    load(put("six.lpc", encoded_as(FRAMES, ChipId::tms5200)));
    EXPECT_EQ(ui_title(dlg), " BRANTHOLM_DEV - Version 2010.06.12 — six.lpc [TMS5200]");
    EXPECT_EQ(static_cast<int>(lines().size()), 6 * 7 + 1);

    restart();
    EXPECT_EQ(document_chip(), ChipId::tms5200);
    EXPECT_EQ(checked_chips(), std::vector<std::string>{"tms5200"});
    choose(ChipId::tms5220);
    EXPECT_EQ(desktop_settings().value(QStringLiteral("chip")).toString().toStdString(), "tms5220");
    load(put("six.lpc", encoded_as(FRAMES, ChipId::tms5220)));
    // The default chip keeps the title as it always was.
    EXPECT_EQ(ui_title(dlg), " BRANTHOLM_DEV - Version 2010.06.12 — six.lpc");
}

TEST_F(ChipMenu, ChangingTheChipRereadsTheBytesAsOneUndoableStepAndPlaysThroughItsTables) {
    std::string five = encoded_as(FRAMES, ChipId::tms5100);
    browse(put("five.lpc", five));
    ui_answer_box("Non");  // opened as the chip chosen: the offer of the 5-bit chip is declined
    ui_click(dlg, ID_LOAD);
    ui_wait(5);
    auto as_5220 = lines();
    ASSERT_NE(static_cast<int>(as_5220.size()), 6 * 7 + 1);  // the 6-bit layout misreads it

    ui_check(dlg, ID_LOOP, true);
    ui_click(dlg, ID_PLAY);
    ui_wait(5);
    choose(ChipId::tms5100);
    auto as_5100 = lines();
    ASSERT_EQ(static_cast<int>(as_5100.size()), 6 * 7 + 1);
    EXPECT_EQ(as_5100[0], " 001    09     _    31    12  25  07  08  09  10  11  03  04  05    |==================");
    EXPECT_EQ(chain(), five);  // re-read, not rewritten
    EXPECT_FALSE(document_modified());  // the file still holds exactly these bytes
    EXPECT_TRUE(action("edit.undo")->isEnabled());
    // The looping pass started again through the new layout and tables.
    EXPECT_EQ(playback_chip(), ChipId::tms5100);
    editor_command(ID_STOP);
    ui_check(dlg, ID_LOOP, false);

    keys("Ctrl+Z");
    EXPECT_EQ(document_chip(), ChipId::tms5220);
    EXPECT_EQ(checked_chips(), std::vector<std::string>{"tms5220"});
    EXPECT_EQ(lines(), as_5220);
    keys("Ctrl+Y");
    EXPECT_EQ(document_chip(), ChipId::tms5100);
    EXPECT_EQ(lines(), as_5100);

    // Play sends what rendering the bytes as that chip gives (its first three frames, before
    // the unvoiced one's noise).
    played.clear();
    ui_click(dlg, ID_PLAY);
    ui_wait(50);
    std::vector<uint8_t> expected;
    render_chain(expected, ChipId::tms5100);
    ASSERT_GE(expected.size(), 600u);
    expected.resize(600);
    EXPECT_TRUE(std::search(played.begin(), played.end(), expected.begin(), expected.end()) != played.end());
    choose(ChipId::tms5220);
}

// Undo and redo of a chip change while a looping pass sounds (its chain already read into
// the buffers): the pass starts again through the chip each step gives back.
TEST_F(ChipMenu, UndoAndRedoOfAChipChangeWhilePlayingStartThePassAgainThroughThatChip) {
    browse(put("five.lpc", encoded_as(FRAMES, ChipId::tms5100)));
    ui_answer_box("Non");
    ui_click(dlg, ID_LOAD);
    ui_wait(5);
    ui_check(dlg, ID_LOOP, true);
    ui_click(dlg, ID_PLAY);
    ui_wait(5);
    choose(ChipId::tms5100);
    ASSERT_TRUE(playback_active());
    ASSERT_EQ(playback_chip(), ChipId::tms5100);
    ASSERT_FALSE(playback_waiting());
    keys("Ctrl+Z");
    EXPECT_EQ(document_chip(), ChipId::tms5220);
    EXPECT_TRUE(playback_active());
    EXPECT_EQ(playback_chip(), ChipId::tms5220);
    keys("Ctrl+Y");
    EXPECT_TRUE(playback_active());
    EXPECT_EQ(playback_chip(), ChipId::tms5100);
    editor_command(ID_STOP);
    ui_check(dlg, ID_LOOP, false);
    // Stopped, an undo plays nothing.
    keys("Ctrl+Z");
    EXPECT_FALSE(playback_active());
}

TEST_F(ChipMenu, ThePitchFieldStopsAtTheLayoutsLargestIndex) {
    browse(put("five.lpc", encoded_as(FRAMES, ChipId::tms5100)));
    ui_answer_box("Non");  // opened as the chip chosen: the offer of the 5-bit chip is declined
    ui_click(dlg, ID_LOAD);
    ui_wait(5);
    choose(ChipId::tms5100);
    select(0);
    ASSERT_EQ(ui_text(dlg, ID_PITCH), "31");
    EXPECT_EQ(pitch_after_up(), "31");
    ui_click(dlg, ID_MODIFY);
    EXPECT_EQ(lines()[0].substr(20, 2), "31");
    choose(ChipId::tms5220);
    select(0);
    std::string pitch = ui_text(dlg, ID_PITCH);
    ASSERT_LT(std::stoi(pitch), 63);
    EXPECT_EQ(std::stoi(pitch_after_up()), std::stoi(pitch) + 1);
}

TEST_F(ChipMenu, ConvertForAChipRequantizesAsOneUndoableStep) {
    std::string six = encoded_as(FRAMES, ChipId::tms5220);
    load(put("six.lpc", six));
    auto before = lines();
    EXPECT_TRUE(action("chip.convert")->isEnabled());

    // Cancel changes nothing.
    answer_chip_dialog(QStringLiteral("TMS5100"), false);
    action("chip.convert")->trigger();
    ui_wait(5);
    EXPECT_EQ(chain(), six);
    EXPECT_EQ(document_chip(), ChipId::tms5220);

    answer_chip_dialog(QStringLiteral("TMS5100"));
    action("chip.convert")->trigger();
    ui_wait(5);
    EXPECT_EQ(document_chip(), ChipId::tms5100);
    EXPECT_EQ(checked_chips(), std::vector<std::string>{"tms5100"});
    EXPECT_EQ(desktop_settings().value(QStringLiteral("chip")).toString().toStdString(), "tms5100");
    EXPECT_NE(chain(), six);
    EXPECT_TRUE(chain_scan_end(ChipId::tms5100).clean);
    auto after = lines();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i + 1 < after.size(); i++) {
        // Same kind of frame: silence, repeat flag, voiced or not.
        EXPECT_EQ(after[i].substr(8, 2) == "00", before[i].substr(8, 2) == "00") << i;
        EXPECT_EQ(after[i][15], before[i][15]) << i;
        EXPECT_EQ(after[i].substr(20, 2) == "00", before[i].substr(20, 2) == "00") << i;
    }
    EXPECT_TRUE(action("edit.undo")->isEnabled());
    keys("Ctrl+Z");
    EXPECT_EQ(chain(), six);
    EXPECT_EQ(document_chip(), ChipId::tms5220);
    EXPECT_EQ(lines(), before);
}

TEST_F(ChipMenu, AConversionThatWouldNotFitIsRefusedWithABox) {
    // A full 5-bit-pitch chain: one bit more per frame does not fit.
    std::strcpy(chain_path, "fixture");
    std::vector<LpcFrame> frames(CHAIN_FRAME_BITS_MAX / 49, make_frame(9, 0, 9, {1, 2, 3, 4, 5, 6, 7, 1, 2, 3}));
    set_rows(frames);
    chain_encode_all(ChipId::cd2801);
    std::string full(reinterpret_cast<const char*>(chain_buffer.bytes), static_cast<size_t>(chain_buffer.chain_length));
    choose(ChipId::cd2801);
    load(put("full.lpc", full));
    ASSERT_EQ(frame_table.frame_count, static_cast<int>(frames.size()));
    answer_chip_dialog(QStringLiteral("TMS5200"));
    ui_answer_box("OK");
    action("chip.convert")->trigger();
    ui_wait(5);
    ASSERT_FALSE(ui_boxes().empty());
    EXPECT_EQ(ui_boxes().back().caption, "Erreur");
    EXPECT_NE(ui_boxes().back().text.find("TMS5200"), std::string::npos) << ui_boxes().back().text;
    EXPECT_EQ(chain(), full);
    EXPECT_EQ(document_chip(), ChipId::cd2801);
    EXPECT_EQ(frame_table.frame_count, static_cast<int>(frames.size()));
    EXPECT_FALSE(action("edit.undo")->isEnabled());
    choose(ChipId::tms5220);
}

TEST_F(ChipMenu, FrameTextKeepsTheChipItWasWrittenFor) {
    choose(ChipId::tms5100);
    load(put("five.lpc", encoded_as(FRAMES, ChipId::tms5100)));
    auto as_5100 = lines();
    std::string text = (dir / "five.frames").string();
    ui_answer_chooser(text);
    action("file.save_as")->trigger();
    ui_wait(5);
    std::string written = slurp(text);
    EXPECT_NE(written.find("# chip: tms5100"), std::string::npos) << written;
    EXPECT_NE(written.find(as_5100[0].substr(0, 64)), std::string::npos) << written;

    // Opened while another chip is chosen, it is read as the chip it names.
    choose(ChipId::tms5220);
    load(text);
    EXPECT_EQ(document_chip(), ChipId::tms5100);
    EXPECT_EQ(checked_chips(), std::vector<std::string>{"tms5100"});
    EXPECT_EQ(lines(), as_5100);
    choose(ChipId::tms5220);
}
