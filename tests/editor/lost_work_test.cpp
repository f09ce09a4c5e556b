// SPDX-License-Identifier: GPL-3.0-or-later
// Places where the editor once lost or hid work: each case as a user meets it.
#include <sys/stat.h>
#include <sys/wait.h>

#include "synth/chain_render.h"
#include "tests/support/small_disk.h"
#include "tests/editor/editor_fixture.h"
#include "editor/document.h"

namespace {

const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};

// A silence frame, then `frames` voiced frames, packed bit by bit, with no ending.
std::string packed_voiced(int frames) {
    std::string out;
    int bits = 0;
    unsigned acc = 0;
    auto put = [&](int value, int n) {
        for (int b = n - 1; b >= 0; b--) {
            acc |= static_cast<unsigned>((value >> b) & 1) << bits;
            if (++bits == 8) {
                out.push_back(static_cast<char>(acc));
                acc = 0;
                bits = 0;
            }
        }
    };
    put(0, 4);
    for (int i = 0; i < frames; i++) {
        put(9, 4);
        put(0, 1);
        put(40, 6);
        for (int k = 1; k <= 10; k++) put(K[static_cast<size_t>(k - 1)], K_BITS[k]);
    }
    return out;
}

std::string voiced(int n) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < n; i++) frames.push_back(make_frame(1 + i % 14, 0, 1 + i % 63, K));
    return encoded(frames);
}

}  // namespace

TEST_F(Editor, ACancelledBrowseThenAnEditKeepsTheListAndTheSavedBytesTogether) {
    std::string path = put("a.lpc", encoded({make_frame(5, 0, 9, K), make_frame(6, 0, 9, K)}));
    load(path);
    browse("");
    EXPECT_EQ(std::string(chain_path), path);
    select(0);
    ui_click(dlg, ID_DELETE);
    ui_click(dlg, ID_ENERGY_UP);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0].substr(0, 10), " 001    07");
    ui_answer_chooser("");
    ui_answer_box("Oui");
    ui_click(dlg, ID_SAVE);
    EXPECT_EQ(slurp(path), encoded({make_frame(7, 0, 9, K)}));
}

TEST_F(Editor, AChainThatNoLongerFitsRefusesEveryEditAndAFailedAppendChangesNoByte) {
    // A dense file cut on load: its frames do not fit with the 12-bit ending any more, even
    // without its 4-bit silence frame.
    std::string path = put("dense.lpc", packed_voiced(10500));
    browse(path);
    ui_answer_box("OK");  // the file is longer than 65,536 bytes
    ui_click(dlg, ID_LOAD);
    int frames = frame_table.frame_count;
    ASSERT_GT(frames, 10480);
    std::string bytes = chain();
    std::vector<std::string> shown = lines();
    ASSERT_GT(chain_rows_overflow(ChipId::tms5220), 0);
    select(0);
    ui_answer_box("OK");
    ui_click(dlg, ID_DELETE);
    ASSERT_EQ(ui_boxes().size(), 2u);
    EXPECT_EQ(ui_boxes()[1].caption, "Erreur");
    EXPECT_NE(ui_boxes()[1].text.find("ne tiendrait plus"), std::string::npos);
    EXPECT_EQ(frame_table.frame_count, frames);
    EXPECT_EQ(chain(), bytes);
    EXPECT_EQ(lines(), shown);
    EXPECT_FALSE(document_can_undo());
    // An append of a file that is not there: one box, and not a byte changes.
    browse((dir / "missing.lpc").string());
    ui_answer_box("OK");
    ui_click(dlg, ID_APPEND);
    ASSERT_EQ(ui_boxes().size(), 3u);
    EXPECT_EQ(ui_boxes()[2].text.substr(0, 29), "Impossible de lire le fichier");
    EXPECT_EQ(chain(), bytes);
    EXPECT_EQ(lines(), shown);
    // Saved as loaded.
    std::string copy = (dir / "copy.lpc").string();
    ui_answer_chooser(copy);
    ui_answer_box("Oui");
    ui_click(dlg, ID_SAVE);
    EXPECT_EQ(slurp(copy), bytes);
}

TEST_F(Editor, TheWarningBoxAfterALongLoadDoesNotStartTheLoop) {
    ui_check(dlg, ID_LOOP, true);
    std::string path = put("long.lpc", voiced(200) + std::string(70000, '\0'));
    browse(path);
    ui_answer_box("OK", 60);  // the box stays open for many ticks
    ui_click(dlg, ID_LOAD);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_EQ(ui_boxes()[0].caption, "Attention");
    ui_wait(20);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    // Play is what starts it.
    ui_click(dlg, ID_PLAY);
    ui_wait(20);
    EXPECT_FALSE(played.empty());
}

TEST_F(Editor, SavingKeepsTheFilesHardLinks) {
    std::string path = put("a.lpc", VOICED_CHAIN);
    fs::path link = dir / "b.lpc";
    fs::create_hard_link(path, link);
    load(path);
    ui_click(dlg, ID_ENERGY_UP);
    std::string edited = chain();
    ASSERT_NE(edited, VOICED_CHAIN);
    ui_answer_chooser("");
    ui_answer_box("Oui");
    ui_click(dlg, ID_SAVE);
    EXPECT_EQ(slurp(link), edited);  // one file under both names
    struct stat a {}, b {};
    ASSERT_EQ(::stat(path.c_str(), &a), 0);
    ASSERT_EQ(::stat(link.c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_TRUE(ui_boxes().size() == 1u);
}

// Folder permissions do not bind root: as root the test runs itself again as "nobody".
TEST_F(Editor, SavingIntoAReadOnlyFolderRewritesAWritableFile) {
    if (::geteuid() == 0) {
        int status = rerun_unprivileged("Editor.SavingIntoAReadOnlyFolderRewritesAWritableFile");
        if (status == -1) GTEST_SKIP() << "nobody cannot run this test binary here";
        EXPECT_EQ(status, 0) << "the test failed when run as nobody";
        return;
    }
    std::string path = put("a.lpc", VOICED_CHAIN + std::string("\x00\x00\x00", 3));
    load(path);
    ui_click(dlg, ID_ENERGY_UP);
    std::string edited = chain();
    ::chmod(dir.c_str(), 0555);
    ui_answer_chooser("");
    ui_answer_box("Oui");
    ui_click(dlg, ID_SAVE);
    ::chmod(dir.c_str(), 0755);
    ASSERT_EQ(ui_boxes().size(), 1u) << ui_boxes().back().text;
    EXPECT_EQ(slurp(path), edited);  // the old, longer content is cut off
    EXPECT_FALSE(document_modified());
}

// The pass plays the chain as it was when Play was pressed: an edit (or a Load) while the
// chip still reads a long chain stops that pass; a pass already queued whole plays on.
TEST_F(Editor, AnEditOrLoadDuringALongPassStopsItAndAShortPassPlaysOnAsItWas) {
    wave_out_select(WaveBackend::Headless, HeadlessPace::Manual);
    load(put("long.lpc", voiced(6000)));
    ui_click(dlg, ID_PLAY);
    ASSERT_EQ(free_slots(), 0);
    ASSERT_TRUE(playback_waiting());
    ui_click(dlg, ID_ENERGY_UP);
    EXPECT_FALSE(playback_waiting());
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    EXPECT_EQ(wave_out_headless_play(wave_ring.device, 10 * 200), 0);  // nothing more sounds
    ui_wait(10);
    EXPECT_EQ(free_slots(), WAVE_SLOTS);

    ui_click(dlg, ID_PLAY);
    ASSERT_TRUE(playback_waiting());
    browse(put("short.lpc", voiced(20)));
    ui_answer_box("Ne pas enregistrer");
    ui_click(dlg, ID_LOAD);
    EXPECT_FALSE(playback_waiting());
    EXPECT_EQ(free_slots(), WAVE_SLOTS);

    // A short chain is queued whole at Play: an edit leaves its sound as it was.
    std::string before = chain();
    std::vector<uint8_t> expected;
    const FrameSink* sink = playback_sink();
    render_chain(expected, ChipId::tms5220);
    playback_set_sink(sink);
    ui_click(dlg, ID_PLAY);
    ASSERT_EQ(free_slots(), WAVE_SLOTS - 21);
    ui_click(dlg, ID_ENERGY_UP);
    played.clear();
    wave_out_headless_play(wave_ring.device, 21 * 200);
    EXPECT_EQ(played, expected);
    EXPECT_NE(chain(), before);
}

TEST_F(Editor, AnAppendPastTheLimitSaysSoOnceWithTheRightPlural) {
    std::vector<LpcFrame> frames(10400, make_frame(9, 0, 40, K));
    std::string big = encoded(frames);
    ASSERT_GT(big.size(), 64900u);
    load(put("big.lpc", big));
    size_t room = CHAIN_CAPACITY - big.size();
    // Cut to the room left, in the bytes after its stop code: what is read fits.
    std::string tail = voiced(40);
    ASSERT_LT(tail.size(), room);
    browse(put("tail.lpc", tail + std::string(2000, '\0')));
    ui_answer_box("OK");
    ui_click(dlg, ID_APPEND);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_EQ(ui_boxes()[0].caption, "Attention");
    EXPECT_NE(ui_boxes()[0].text.find("seuls les " + std::to_string(room) + " premiers sont ajoutés"),
              std::string::npos)
        << ui_boxes()[0].text;
    EXPECT_EQ(frame_table.frame_count, 10440);

    // 65,536 frames already: whatever is read cannot be added.
    browse(put("silence.lpc", std::string(32768, '\0') + "\xff"));
    ui_answer_box("Ne pas enregistrer");
    ui_click(dlg, ID_LOAD);
    ui_wait(5);
    std::string before = chain();
    browse(put("huge.lpc", voiced(20) + std::string(40000, '\x55')));
    ui_answer_box("OK");
    ui_click(dlg, ID_APPEND);
    ASSERT_EQ(ui_boxes().size(), 3u);  // the last one after the question of the Load
    EXPECT_EQ(ui_boxes()[2].caption, "Erreur");
    EXPECT_NE(ui_boxes()[2].text.find("Rien n'a été ajouté."), std::string::npos);
    EXPECT_EQ(ui_boxes()[2].text.find("premiers"), std::string::npos);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(frame_table.frame_count, 65536);
}
