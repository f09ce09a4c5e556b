// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/editor/editor_fixture.h"

namespace {

const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};

// Five frames of different kinds.
std::string five_frames() {
    return encoded({make_frame(3, 0, 10, K), make_frame(0, 0, 0), make_frame(14, 0, 63, {31, 31, 15, 15, 15, 15, 15, 7, 7, 7}),
                    make_frame(6, 1, 22), make_frame(1, 0, 0, {1, 2, 3, 4})});
}

}  // namespace

TEST_F(Editor, FieldButtonsStayWithinTheirRanges) {
    load(put("a.lpc", five_frames()));
    select(2);  // energy 14, pitch 63, k at their tops
    ui_click(dlg, ID_FIELD_UP + 0);
    EXPECT_EQ(ui_text(dlg, ID_ENERGY), "14");
    ui_click(dlg, ID_FIELD_UP + 2);
    EXPECT_EQ(ui_text(dlg, ID_PITCH), "63");
    ui_click(dlg, ID_FIELD_UP + 3);  // k1 31
    EXPECT_EQ(ui_text(dlg, ID_K_BASE + 1), "31");
    ui_click(dlg, ID_FIELD_UP + 10);  // k8 07
    EXPECT_EQ(ui_text(dlg, ID_K_BASE + 8), "07");
    ui_click(dlg, ID_FIELD_DOWN + 10);
    EXPECT_EQ(ui_text(dlg, ID_K_BASE + 8), "06");
    // "-1" on "<>" reads 0 and stays 0; repeat "_" reads 0, "+1" gives "1".
    select(3);  // repeated frame: k columns "<>"
    ui_click(dlg, ID_FIELD_DOWN + 3);
    EXPECT_EQ(ui_text(dlg, ID_K_BASE + 1), "00");
    select(0);
    ui_click(dlg, ID_FIELD_UP + 1);
    EXPECT_EQ(ui_text(dlg, ID_REPEAT), "1");
    ui_click(dlg, ID_FIELD_UP + 1);
    EXPECT_EQ(ui_text(dlg, ID_REPEAT), "1");
    // The table and the chain do not change until Modify.
    EXPECT_EQ(chain(), slurp(dir / "a.lpc"));
}

TEST_F(Editor, ModifyRewritesTheSelectedFrameAndReencodes) {
    load(put("a.lpc", five_frames()));
    select(0);
    ui_click(dlg, ID_FIELD_UP + 3);  // k1 12 -> 13
    ui_click(dlg, ID_MODIFY);
    std::vector<std::string> l = lines();
    EXPECT_EQ(l[0].substr(0, 30), " 001    03     _    10    13  ");
    EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), 0);
    std::string edited = chain();
    EXPECT_EQ(edited, encoded({make_frame(3, 0, 10, {13, 25, 7, 8, 9, 10, 11, 3, 4, 5}), make_frame(0, 0, 0),
                               make_frame(14, 0, 63, {31, 31, 15, 15, 15, 15, 15, 7, 7, 7}), make_frame(6, 1, 22),
                               make_frame(1, 0, 0, {1, 2, 3, 4})}));
    // Repeat 1 drops the k columns; the row keeps its number. (Loading over the edit asks.)
    browse(put("b.lpc", five_frames()));
    ui_answer_box("Ne pas enregistrer");
    ui_click(dlg, ID_LOAD);
    select(4);
    ui_click(dlg, ID_FIELD_UP + 1);
    ui_click(dlg, ID_MODIFY);
    EXPECT_EQ(lines()[4].substr(0, 64), " 005    01     1    00    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>");
    EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), 4);
}

TEST_F(Editor, TheEndLineTakesNoFieldEditsButDeleteAndDuplicateWork) {
    load(put("a.lpc", five_frames()));
    std::string before = chain();
    select(5);
    ui_click(dlg, ID_FIELD_UP + 0);
    EXPECT_EQ(ui_text(dlg, ID_ENERGY), "15");
    ui_click(dlg, ID_MODIFY);
    EXPECT_EQ(chain(), before);
    // Duplicate takes the stop row in: the re-parse stops there again.
    ui_click(dlg, ID_DUPLICATE);
    EXPECT_EQ(frame_table.frame_count, 5);
    EXPECT_EQ(lines().back(), " 006    15");
    // Delete on the end line removes the last frame.
    select(5);
    ui_click(dlg, ID_DELETE);
    EXPECT_EQ(frame_table.frame_count, 4);
    EXPECT_EQ(lines().size(), 5u);
    EXPECT_EQ(lines()[3].substr(0, 22), " 004    06     1    22");
}

TEST_F(Editor, DeleteWithNoFramesDoesNothing) {
    load(put("empty.lpc", "\xff"));
    EXPECT_EQ(lines(), (std::vector<std::string>{" 001    15"}));
    ui_click(dlg, ID_DELETE);
    EXPECT_EQ(frame_table.frame_count, 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{" 001    15"}));
}

TEST_F(Editor, DeletingTheSelectedLastFrameSelectsTheNewLast) {
    load(put("a.lpc", five_frames()));
    select(4);
    ui_click(dlg, ID_DELETE);
    EXPECT_EQ(frame_table.frame_count, 4);
    EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), 3);
    ui_wait(5);
    EXPECT_EQ(ui_text(dlg, ID_FRAME_NUMBER), "004");
}

TEST_F(Editor, DuplicateOfFrame3Of5) {
    load(put("a.lpc", five_frames()));
    select(2);
    ui_click(dlg, ID_DUPLICATE);
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 7u);
    for (int i = 0; i < 6; i++) EXPECT_EQ(l[static_cast<size_t>(i)].substr(0, 4), " 00" + std::to_string(i + 1));
    EXPECT_EQ(l[2].substr(4), l[3].substr(4));
    EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(Editor, EnergyMinusOneTwiceOnEnergyOne) {
    load(put("a.lpc", encoded({make_frame(1, 0, 0, {1, 2, 3, 4}), make_frame(5, 0, 9, K)})));
    ui_click(dlg, ID_ENERGY_DOWN);
    EXPECT_EQ(lines()[0].substr(0, 30), " 001    00     _    00    01  ");  // columns kept
    // Heard as silence from the first press on: encoded as a 4-bit silence frame.
    EXPECT_EQ(chain(), encoded({make_frame(0, 0, 0), make_frame(4, 0, 9, K)}));
    browse(dir / "a.lpc");
    ui_answer_box("Ne pas enregistrer");
    ui_click(dlg, ID_LOAD);
    ui_click(dlg, ID_ENERGY_DOWN);
    ui_click(dlg, ID_ENERGY_DOWN);
    EXPECT_EQ(lines()[0].substr(8, 2), "00");
    EXPECT_EQ(chain(), encoded({make_frame(0, 0, 0), make_frame(3, 0, 9, K)}));
}

TEST_F(Editor, ASilenceFrameRaisedToEnergyOneIsUnvoiced) {
    load(put("a.lpc", encoded({make_frame(0, 0, 0)})));
    ui_click(dlg, ID_ENERGY_UP);
    EXPECT_EQ(lines()[0], " 001    01     _    <>    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>    |==");
    EXPECT_EQ(chain(), encoded({make_frame(1, 0, 0, {0, 0, 0, 0})}));
}

TEST_F(Editor, EditsThatNoLongerFitAreRefused) {
    // 65,536 silence frames: "Energie +1" would make each a 29-bit frame.
    load(put("silence.lpc", std::string(32768, '\0') + "\xff"));
    ASSERT_EQ(frame_table.frame_count, 65536);
    std::string before = chain();
    ui_answer_box("OK");
    ui_click(dlg, ID_ENERGY_UP);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_EQ(ui_boxes()[0].caption, "Erreur");
    EXPECT_NE(ui_boxes()[0].text.find("47458 trames de trop"), std::string::npos) << ui_boxes()[0].text;
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(lines()[0].substr(8, 2), "00");
    EXPECT_EQ(row_read_field(frame_table.rows[65535].text, COL_ENERGY), 0);
    // Duplicate on a full table is refused too.
    ui_answer_box("OK");
    ui_click(dlg, ID_DUPLICATE);
    EXPECT_EQ(ui_boxes().size(), 2u);
    EXPECT_EQ(frame_table.frame_count, 65536);
    EXPECT_EQ(chain(), before);
}

TEST_F(Editor, ModifyThatNoLongerFitsIsRefused) {
    // Voiced frames that nearly fill the buffer, and two silence frames: one of these made
    // voiced no longer fits.
    std::vector<LpcFrame> frames(10485, make_frame(9, 0, 40, K));
    frames.push_back(make_frame(0, 0, 0));
    frames.push_back(make_frame(0, 0, 0));
    load(put("full.lpc", encoded(frames)));
    ASSERT_EQ(frame_table.frame_count, 10487);
    std::string before = chain();
    select(10485);
    for (int i = 0; i < 5; i++) ui_click(dlg, ID_FIELD_UP + 0);  // energy 5
    ui_click(dlg, ID_FIELD_UP + 2);                              // pitch 1: voiced
    ui_answer_box("OK");
    ui_click(dlg, ID_MODIFY);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(lines()[10485].substr(8, 2), "00");
}
