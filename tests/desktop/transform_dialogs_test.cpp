// SPDX-License-Identifier: GPL-3.0-or-later
// Menu Transformer: each dialog applied as one undoable step, previewed, refused.
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdlib>

#include "audio/sample_player.h"
#include "desktop/sound_view_editor.h"
#include "desktop/sound_view_widget.h"
#include "synth/chip_tables.h"
#include "desktop/menus.h"
#include "synth/chain_render.h"
#include "tests/desktop/desktop_fixture.h"
#include "transform/chain_transforms.h"
#include "transform/clip_check.h"
#include "transform/frame_bytes.h"

namespace {

// The expected chain as a string, to compare with chain(). It always encodes for the TMS5220, so a
// test on another chip has to call frames_to_bytes itself.
std::string bytes_of(const std::vector<LpcFrame>& frames) {
    std::vector<uint8_t> b;
    EXPECT_TRUE(frames_to_bytes(frames, b, ChipId::tms5220));
    return {b.begin(), b.end()};
}

// Every test starts from the same 71 frames. The expected results come from calling the transforms
// directly on frames, and original is what undo must bring back byte for byte.
class TransformDialogs : public DesktopEditor {
  protected:
    std::string original;
    std::vector<LpcFrame> frames;

    void SetUp() override {
        DesktopEditor::SetUp();
        load(std::string(BRANTHOLM_LPC) + "/hello.lpc");
        original = chain();
        frames = chain_frames();
        ASSERT_EQ(frames.size(), 71u);
    }

    // Opens a dialog through its menu item and finds it by object name. A function that returns a
    // value cannot use ASSERT, so a missing dialog is reported here and returned as null; callers
    // must check it before use.
    QDialog* open(const char* item, const char* name) {
        refresh_menu_items();
        QAction* a = action(item);
        EXPECT_TRUE(a && a->isEnabled()) << item;
        if (a) a->trigger();
        ui_wait(5);
        auto* d = window()->findChild<QDialog*>(QString::fromLatin1(name));
        EXPECT_TRUE(d && d->isVisible()) << name;
        return d;
    }
};

}  // namespace

TEST_F(TransformDialogs, SpeedIsOneStepThatUndoAndRedoTakeBackAndBringAgain) {
    int steps = document_undo_count();
    // QPointer turns null when the dialog is deleted, so the check after Apply holds whether the
    // dialog was hidden or is already gone.
    QPointer<QDialog> d = open("transform.speed", "speed_dialog");
    ASSERT_TRUE(d);
    dialog_child<QDoubleSpinBox>(d, "factor")->setValue(2.0);
    dialog_click(d, "apply");
    EXPECT_TRUE(!d || !d->isVisible());
    FrameRange range = whole_chain(frames);
    const std::string fast = bytes_of(transform_speed(frames, 2.0, &range, ChipId::tms5220));
    EXPECT_EQ(chain(), fast);
    // 71 frames at double speed make 35.5, rounded up to 36, and the end line is one more row.
    EXPECT_EQ(lines().size(), 36u + 1u);
    EXPECT_EQ(document_undo_count(), steps + 1);
    EXPECT_TRUE(document_modified());
    action("edit.undo")->trigger();
    ui_wait(5);
    EXPECT_EQ(chain(), original);
    EXPECT_EQ(lines().size(), 72u);
    action("edit.redo")->trigger();
    ui_wait(5);
    EXPECT_EQ(chain(), fast);
}

TEST_F(TransformDialogs, LoudestGainAndAPitchShiftOnFramesThreeToTen) {
    QPointer<QDialog> d = open("transform.gain", "gain_dialog");
    ASSERT_TRUE(d);
    dialog_click(d, "loudest");
    // The steps field is locked while the loudest gain is asked for, as the dialog then finds the
    // number itself.
    EXPECT_FALSE(dialog_child<QSpinBox>(d, "steps")->isEnabled());
    dialog_click(d, "apply");
    LoudestGain loudest = loudest_gain(frames, whole_chain(frames), ChipId::tms5220);
    ASSERT_TRUE(loudest.found);
    std::vector<LpcFrame> louder = transform_gain(frames, loudest.steps, whole_chain(frames));
    EXPECT_EQ(chain(), bytes_of(louder));
    EXPECT_FALSE(frames_clip(louder, whole_chain(louder), ChipId::tms5220));

    d = open("transform.pitch", "pitch_dialog");
    ASSERT_TRUE(d);
    dialog_click(d, "part");
    dialog_child<QSpinBox>(d, "from")->setValue(3);
    dialog_child<QSpinBox>(d, "to")->setValue(10);
    dialog_child<QSpinBox>(d, "semitones")->setValue(12);
    dialog_click(d, "apply");
    // The dialog counts frames from 1 and FrameRange from 0, both ends included: 3 to 10 becomes
    // {2, 9}. The shift starts from louder because the gain is already in the chain.
    EXPECT_EQ(chain(), bytes_of(transform_pitch(louder, 12, {2, 9}, ChipId::tms5220)));
    // Two dialogs were applied, each as one step, so two undos lead back to the start.
    action("edit.undo")->trigger();
    action("edit.undo")->trigger();
    ui_wait(5);
    EXPECT_EQ(chain(), original);
}

TEST_F(TransformDialogs, PreviewPlaysTheResultAndCancelLeavesTheChain) {
    int steps = document_undo_count();
    QPointer<QDialog> d = open("transform.monotone", "monotone_dialog");
    ASSERT_TRUE(d);
    dialog_child<QSpinBox>(d, "pitch")->setValue(20);
    played.clear();
    // The unvoiced frames' noise: every preview starts it at playback's seed.
    dialog_click(d, "preview");
    for (int i = 0; i < 2000 && sample_playing(); i++) ui_wait(5);
    // The preview must play the whole transformed chain at the current volume, while the
    // document's bytes and undo count stay as they were.
    EXPECT_EQ(played, frames_render(transform_monotone(frames, 20, whole_chain(frames), ChipId::tms5220), volume_level, ChipId::tms5220));
    EXPECT_EQ(chain(), original);
    dialog_click(d, "cancel");
    EXPECT_TRUE(!d || !d->isVisible());
    EXPECT_EQ(chain(), original);
    EXPECT_EQ(document_undo_count(), steps);
}

TEST_F(TransformDialogs, AResultThatDoesNotFitIsRefusedAndTheChainStays) {
    // 6,000 voiced frames (37.5 KB): at half speed they would need 75 KB.
    std::vector<LpcFrame> many(6000, make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}));
    // Alternates k[1] between 13 and 25, so no frame equals the one before it and each is a full
    // voiced frame of 50 bits: 6000 * 50 / 8 = 37500 bytes. Twice as many frames pass the limit of
    // 65536.
    for (size_t i = 0; i < many.size(); i += 2) many[i].k[1] = 13;
    load(put("many.lpc", bytes_of(many)));
    const std::string before = chain();
    int steps = document_undo_count();
    QPointer<QDialog> d = open("transform.speed", "speed_dialog");
    ASSERT_TRUE(d);
    dialog_child<QDoubleSpinBox>(d, "factor")->setValue(0.5);
    // Queued before the click, because the refusal box comes up while Apply is being handled.
    ui_answer_box("OK");
    dialog_click(d, "apply");
    ASSERT_FALSE(ui_boxes().empty());
    EXPECT_NE(cp1252_to_utf8(ui_boxes().back().text).find("65 536"), std::string::npos);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(document_undo_count(), steps);
    // A refusal leaves the dialog open, so another factor can be tried.
    EXPECT_TRUE(d && d->isVisible());
    dialog_click(d, "cancel");
}

TEST_F(TransformDialogs, TheDocumentsChipGivesTheTablesAndThePitchRange) {
    ASSERT_TRUE(document_set_chip(ChipId::cd2801));
    // Read after the chip is set: the same bytes give other frames in the new layout, and the
    // expected result must start from those.
    std::vector<LpcFrame> as_chip = chain_frames();
    const std::string before = chain();
    QPointer<QDialog> d = open("transform.monotone", "monotone_dialog");
    ASSERT_TRUE(d);
    QSpinBox* pitch = dialog_child<QSpinBox>(d, "pitch");
    // This chip's pitch index stops at 31, whereas the TMS5220's goes up to 63.
    EXPECT_EQ(pitch->maximum(), 31);
    pitch->setValue(31);
    dialog_click(d, "apply");
    std::vector<uint8_t> expected;
    ASSERT_TRUE(frames_to_bytes(transform_monotone(as_chip, 31, whole_chain(as_chip), ChipId::cd2801), expected,
                                ChipId::cd2801));
    EXPECT_EQ(chain(), std::string(expected.begin(), expected.end()));
    EXPECT_NE(chain(), before);

    d = open("transform.pitch", "pitch_dialog");
    ASSERT_TRUE(d);
    dialog_child<QSpinBox>(d, "semitones")->setValue(-12);
    dialog_click(d, "apply");
    // Every voiced frame now stands at 31, the longest period in the table. An octave lower asks
    // for longer ones still, so the index has to stop at the table's end.
    for (const LpcFrame& f : chain_frames()) EXPECT_LE(f.pitch, 31);
}

// Uses the plain fixture, which loads no chain, so there are no frames to transform.
TEST_F(DesktopEditor, TransformItemsWaitForFrames) {
    refresh_menu_items();
    for (const char* item : {"transform.speed", "transform.pitch", "transform.monotone", "transform.gain"})
        EXPECT_FALSE(action(item)->isEnabled()) << item;
}

namespace {

// Types `text` into a number field as a user does, replacing what it shows, then Tab.
void type_into(QAbstractSpinBox* box, const char* text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromUtf8(text));
    // Leaving the field makes the spin box finish the edit and settle its value.
    QTest::keyClick(box, Qt::Key_Tab);
    ui_wait(5);
}

}  // namespace

TEST_F(TransformDialogs, TypingTheEndOfTheFramesLeavesTheirStart) {
    QPointer<QDialog> d = open("transform.pitch", "pitch_dialog");
    ASSERT_TRUE(d);
    dialog_click(d, "part");
    QSpinBox* from = dialog_child<QSpinBox>(d, "from");
    QSpinBox* to = dialog_child<QSpinBox>(d, "to");
    type_into(from, "10");
    // Typing 20 passes through 2, which is below the start of 10. That passing value must not pull
    // the start down with it.
    type_into(to, "20");
    EXPECT_EQ(from->value(), 10);
    EXPECT_EQ(to->value(), 20);
    dialog_child<QSpinBox>(d, "semitones")->setValue(12);
    dialog_click(d, "apply");
    EXPECT_EQ(chain(), bytes_of(transform_pitch(frames, 12, {9, 19}, ChipId::tms5220)));
}

TEST_F(TransformDialogs, TheFramesSelectedOrDraggedAreTheDialogsRange) {
    // Dragged in the view over frames 5 to 12, as the view reports a drag.
    ASSERT_NE(sound_view(), nullptr);
    // The signal counts frames from 0, so 4 and 11 appear in the dialog as 5 and 12.
    emit sound_view()->rangeSelected(4, 11);
    ui_wait(5);
    QPointer<QDialog> d = open("transform.gain", "gain_dialog");
    ASSERT_TRUE(d);
    EXPECT_TRUE(dialog_child<QRadioButton>(d, "part")->isChecked());
    EXPECT_EQ(dialog_child<QSpinBox>(d, "from")->value(), 5);
    EXPECT_EQ(dialog_child<QSpinBox>(d, "to")->value(), 12);
    dialog_child<QSpinBox>(d, "steps")->setValue(-2);
    dialog_click(d, "apply");
    EXPECT_EQ(chain(), bytes_of(transform_gain(frames, -2, {4, 11})));
    // One line alone: the whole chain.
    select(3);
    d = open("transform.gain", "gain_dialog");
    ASSERT_TRUE(d);
    EXPECT_TRUE(dialog_child<QRadioButton>(d, "whole")->isChecked());
    dialog_click(d, "cancel");
}

TEST_F(TransformDialogs, SpeedTakesBothDecimalSeparators) {
    for (const char* typed : {"1,5", "1.5"}) {
        QPointer<QDialog> d = open("transform.speed", "speed_dialog");
        ASSERT_TRUE(d);
        auto* factor = dialog_child<QDoubleSpinBox>(d, "factor");
        type_into(factor, typed);
        EXPECT_DOUBLE_EQ(factor->value(), 1.5) << typed;
        dialog_click(d, "apply");
        FrameRange range = whole_chain(frames);
        EXPECT_EQ(chain(), bytes_of(transform_speed(frames, 1.5, &range, ChipId::tms5220))) << typed;
        // Brings back the original chain, so the second spelling is also applied to frames and not
        // to an already shortened result.
        action("edit.undo")->trigger();
        // The closed dialog goes before the next one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui_wait(5);
    }
}

TEST_F(TransformDialogs, TheLoudestGainIsSaidAndTheMonotonePitchShownInHertz) {
    QPointer<QDialog> d = open("transform.gain", "gain_dialog");
    ASSERT_TRUE(d);
    dialog_click(d, "loudest");
    LoudestGain loudest = loudest_gain(frames, whole_chain(frames), ChipId::tms5220);
    ASSERT_TRUE(loudest.found);
    EXPECT_EQ(dialog_child<QLabel>(d, "found")->text().toStdString(),
              "Gain trouvé : " + std::string(loudest.steps > 0 ? "+" : "") + std::to_string(loudest.steps) +
                  " pas d'énergie.");
    // The steps field shows the gain that was found, the same number as in the sentence. Only a
    // gain above zero gets a written plus sign there.
    EXPECT_EQ(dialog_child<QSpinBox>(d, "steps")->value(), loudest.steps);
    dialog_click(d, "cancel");

    d = open("transform.monotone", "monotone_dialog");
    ASSERT_TRUE(d);
    auto* pitch = dialog_child<QSpinBox>(d, "pitch");
    for (int index : {1, 20, 63}) {
        pitch->setValue(index);
        // The table holds the period in samples at 8000 samples a second. Adding 0.5 before the
        // cut rounds to the nearest: a period of 50 gives 160 Hz, and one of 55 gives 145.45,
        // shown as 145.
        int hz = static_cast<int>(8000.0 / chip_tables(ChipId::tms5220).pitch[index] + 0.5);
        EXPECT_EQ(dialog_child<QLabel>(d, "hertz")->text().toStdString(), std::to_string(hz) + " Hz") << index;
    }
    dialog_click(d, "cancel");
}
