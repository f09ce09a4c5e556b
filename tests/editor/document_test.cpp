// SPDX-License-Identifier: GPL-3.0-or-later
// The document's operations for features that change the whole chain or open a new one.
#include "tests/editor/editor_fixture.h"
#include "editor/document.h"

namespace {

// Both tests build chains with the fixture's encoder, push them through the document functions,
// and then compare the chain bytes, the list lines and the undo state. Each starts from a loaded
// file, so one undo has a known state to return to.
const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST_F(Editor, ReplacingTheBytesIsOneUndoableStepThatKeepsTheSelection) {
    std::string three = encoded({make_frame(5, 0, 9, K), make_frame(6, 0, 9, K), make_frame(7, 0, 9, K)});
    load(put("a.lpc", three));
    select(2);
    std::vector<std::string> before = lines();
    std::vector<uint8_t> two = bytes_of(encoded({make_frame(9, 0, 40, K), make_frame(8, 0, 40, K)}));
    ASSERT_TRUE(document_replace_bytes(two.data(), static_cast<int>(two.size())));
    EXPECT_EQ(chain(), std::string(two.begin(), two.end()));
    ASSERT_EQ(lines().size(), 3u);  // shown at once
    EXPECT_EQ(lines()[0].substr(8, 2), "09");
    EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(document_modified());
    EXPECT_EQ(document_undo_count(), 1);
    ASSERT_TRUE(document_undo());
    EXPECT_EQ(chain(), three);
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), 2);
    EXPECT_FALSE(document_modified());
    // Too long: refused with a box, nothing changes.
    std::vector<uint8_t> huge(CHAIN_CAPACITY + 1, 0);
    // The refused call must leave the redo entry from the undo above in place, hence 0 undo and 1
    // redo below. An edit that went through would be undoable.
    ui_answer_box("OK");
    EXPECT_FALSE(document_replace_bytes(huge.data(), static_cast<int>(huge.size())));
    ui_wait(5);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_NE(ui_boxes()[0].text.find("65537 octets"), std::string::npos);
    EXPECT_EQ(chain(), three);
    EXPECT_EQ(document_undo_count(), 0);
    EXPECT_EQ(document_redo_count(), 1);
}

TEST_F(Editor, AnUntitledDocumentUndoesBackToWhatWasOpenAndSavesWhereTheUserSays) {
    std::string a = put("a.lpc", VOICED_CHAIN);
    load(a);
    std::vector<uint8_t> made = bytes_of(encoded({make_frame(3, 0, 20, K)}));
    ASSERT_TRUE(document_open_untitled(made.data(), static_cast<int>(made.size()), "bonjour.lpc"));
    EXPECT_TRUE(document_untitled());
    EXPECT_TRUE(document_modified());
    EXPECT_EQ(ui_title(dlg), " BRANTHOLM_DEV - Version 2010.06.12 — bonjour.lpc *");
    EXPECT_EQ(chain(), std::string(made.begin(), made.end()));
    // The undo crosses documents: it brings back the bytes of a.lpc together with its path and a
    // title without the star.
    ASSERT_TRUE(document_undo());
    EXPECT_EQ(chain(), VOICED_CHAIN);
    EXPECT_EQ(std::string(document_path()), a);
    EXPECT_EQ(ui_title(dlg), " BRANTHOLM_DEV - Version 2010.06.12 — a.lpc");
    ASSERT_TRUE(document_redo());
    // Save of an untitled document asks where, proposing its name.
    std::string target = (dir / "saved.lpc").string();
    ui_answer_chooser(target);
    editor_command(ID_SAVE_DOCUMENT);
    ui_wait(5);
    // Two choosers: the first was the Browse inside load(), the second is the one Save opened.
    ASSERT_EQ(ui_choosers().size(), 2u);
    EXPECT_EQ(ui_choosers()[1].selected, "bonjour.lpc");
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(made.begin(), made.end()));
    EXPECT_FALSE(document_modified());
    // The save gives the document its path, so it is no longer modified and now belongs to the
    // target.
    EXPECT_EQ(std::string(document_path()), target);
}
