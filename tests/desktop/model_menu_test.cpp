// SPDX-License-Identifier: GPL-3.0-or-later
// Lecture › Modèle de son: the player the chain is heard through and marked by, remembered
// between runs and shown in the title; playback through it, the marks of the frames that
// clip and wrap, and Transformer › Adoucir les trames qui saturent.
#include <algorithm>
#include <chrono>

#include <QAbstractItemView>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>

#include "chain/bit_io.h"
#include "desktop/sound_view_editor.h"
#include "desktop/sound_view_widget.h"

#include "desktop/model_marks.h"
#include "desktop/model_menu.h"
#include "audio/sample_player.h"
#include "hardware/model_check.h"
#include "hardware/playback_model.h"
#include "platform/qt/list_box.h"
#include "tests/desktop/desktop_fixture.h"
#include "transform/chain_transforms.h"
#include "transform/frame_bytes.h"
#include "editor/document.h"
#include "editor/model_playback.h"
#include "editor/playback_controls.h"

namespace {

// Voiced E 14, P 46, K 6,20,0,4,11,0,4,4,4,0 then the stop frame: on the tms5220 it clips
// from sample 207 and wraps from sample 222 (11 samples wrapped, 104 clipped).
const std::string WRAPS = std::string("\xa7\x63\x05\xa4\x41\x12\xfc", 7);

const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};

std::vector<LpcFrame> quiet_frames(int n) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < n; i++) frames.push_back(make_frame(3 + i % 4, 0, 20 + i % 30, K));
    return frames;
}

std::string quiet(int n) { return encoded(quiet_frames(n)); }

// The loud frame first (as the chip starts it from its reset), then `n` quiet ones.
LpcFrame loud() { return make_frame(14, 0, 46, {6, 20, 0, 4, 11, 0, 4, 4, 4, 0}); }

std::string loud_then_quiet(int n) {
    std::vector<LpcFrame> frames = {loud()};
    for (const LpcFrame& f : quiet_frames(n)) frames.push_back(f);
    return encoded(frames);
}

const std::string TITLE = " BRANTHOLM_DEV - Version 2010.06.12 — ";

}  // namespace

class ModelMenu : public DesktopEditor {
  protected:
    void TearDown() override {
        set_editor_model(PlaybackModel::brantholm);
        DesktopEditor::TearDown();
    }

    std::vector<std::string> checked_models() {
        std::vector<std::string> out;
        for (const char* name : {"play.model.brantholm", "play.model.chip", "play.model.talkie"})
            if (QAction* a = action(name); a && a->isChecked()) out.push_back(name);
        return out;
    }
    void choose(const char* name) {
        action(name)->trigger();
        ui_wait(5);
    }
    void restart() {
        DestroyWindow(dlg);
        dlg = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
        ui_activate(dlg);
        ui_wait(5);
    }
    std::string status() {
        model_marks_settle();
        auto* label = window()->findChild<QLabel*>(QStringLiteral("model_marks_status"));
        EXPECT_NE(label, nullptr);
        return label ? label->text().toStdString() : std::string();
    }
};

TEST_F(ModelMenu, ThreeRadioItemsTheChoiceRememberedAndShownInTheTitleNotUndone) {
    auto* models = desktop_menu_bar()->findChild<QMenu*>(QStringLiteral("play.model"));
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(models->title().remove(QLatin1Char('&')).toStdString(), "Modèle de son");
    std::vector<std::string> texts;
    for (QAction* a : models->actions()) {
        texts.push_back(plain_text(a));
        EXPECT_TRUE(a->isCheckable() && a->actionGroup() && a->actionGroup()->isExclusive());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Synthèse brantholm", "Puce exacte", "Arduino (Talkie)"}));
    EXPECT_EQ(checked_models(), std::vector<std::string>{"play.model.brantholm"});

    load(put("a.lpc", quiet(4)));
    EXPECT_EQ(ui_title(dlg), TITLE + "a.lpc");
    choose("play.model.chip");
    EXPECT_EQ(checked_models(), std::vector<std::string>{"play.model.chip"});
    EXPECT_EQ(desktop_settings().value(QStringLiteral("model")).toString().toStdString(), "chip");
    EXPECT_EQ(ui_title(dlg), TITLE + "a.lpc [Puce exacte]");
    // The model is no edit: nothing to undo, and an edit undone leaves the model.
    EXPECT_FALSE(action("edit.undo")->isEnabled());
    ui_click(dlg, ID_ENERGY_UP);
    action("edit.undo")->trigger();
    ui_wait(5);
    EXPECT_EQ(editor_model(), PlaybackModel::chip);

    restart();
    EXPECT_EQ(checked_models(), std::vector<std::string>{"play.model.chip"});
    EXPECT_EQ(editor_model(), PlaybackModel::chip);
    choose("play.model.talkie");
    action("chip.tms5200")->trigger();
    load(put("b.lpc", quiet(4)));
    EXPECT_EQ(ui_title(dlg), TITLE + "b.lpc [TMS5200, Arduino (Talkie)]");
    choose("play.model.brantholm");
    EXPECT_EQ(ui_title(dlg), TITLE + "b.lpc [TMS5200]");
    action("chip.tms5220")->trigger();
    ui_wait(5);
    EXPECT_EQ(desktop_settings().value(QStringLiteral("model")).toString().toStdString(), "brantholm");
    // The default model keeps the title as it always was.
    EXPECT_EQ(ui_title(dlg), TITLE + "b.lpc");

    // A name the program does not know, or a model the menu does not offer, leaves the default.
    for (const char* name : {"Puce", "talkie32"}) {
        choose("play.model.chip");
        desktop_settings().setValue(QStringLiteral("model"), QString::fromLatin1(name));
        set_editor_model(PlaybackModel::brantholm);
        restart();
        EXPECT_EQ(checked_models(), std::vector<std::string>{"play.model.brantholm"}) << name;
    }
}

TEST_F(ModelMenu, TheTalkiePlayerPlaysAndMarksA5BitPitchDocumentsFramesInItsOwnLayout) {
    // A loud voiced frame and quiet ones, with pitches a 5-bit field holds.
    std::vector<LpcFrame> frames = {make_frame(14, 0, 26, {6, 20, 0, 4, 11, 0, 4, 4, 4, 0})};
    for (const LpcFrame& f : quiet_frames(5)) frames.push_back(f);
    const std::vector<uint8_t> five = chain_bytes_of(frames, ChipId::tms5100), six = chain_bytes_of(frames, ChipId::tms5220);
    // Its pitch moves like a voice only when read with 5 bits: the editor offers that chip.
    browse(put("five.lpc", std::string(five.begin(), five.end())));
    ui_answer_box("Oui");
    ui_click(dlg, ID_LOAD);
    ui_wait(5);
    ASSERT_EQ(ui_answers_pending(), 0);
    ASSERT_TRUE(document_chip() == ChipId::tms5100 || document_set_chip(ChipId::tms5100));
    ASSERT_EQ(document_chip(), ChipId::tms5100);

    std::vector<uint8_t> captured;
    wave_out_headless_capture(&captured);
    choose("play.model.talkie");
    ui_click(dlg, ID_PLAY);
    ui_wait(20);
    wave_out_headless_capture(nullptr);
    ModelRender expected =
        model_render({PlaybackModel::talkie, ChipId::tms5220, volume_level}, six.data(), static_cast<int64_t>(six.size()));
    ASSERT_EQ(expected.frames.size(), frames.size() + 1);
    const std::vector<FrameMarks> marks = expected.frames;
    expected.samples.resize((expected.samples.size() + FRAME_SAMPLES - 1) / FRAME_SAMPLES * FRAME_SAMPLES, 128);
    EXPECT_EQ(captured, expected.samples);
    // The list's marks are those of the same frames.
    for (int i = 0; i < 200 && model_marks_of(0) == nullptr; i++) ui_wait(5);
    int wrapping = 0;
    for (size_t row = 0; row < frames.size(); row++) {
        const FrameMarks* m = model_marks_of(static_cast<int>(row));
        ASSERT_NE(m, nullptr) << row;
        EXPECT_EQ(m->wrapped, marks[row].wrapped) << row;
        wrapping += m->wrapped > 0;
    }
    EXPECT_GT(wrapping, 0);
}

TEST_F(ModelMenu, PlayAndPlaySelectionQueueTheModelsSamplesAndTheLineFollowsItsFrames) {
    std::vector<uint8_t> captured;
    // Until the pass has played out (a loaded machine runs the device's thread late), or 10 s.
    auto wait_until = [](const auto& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do ui_wait(5); while (!done() && std::chrono::steady_clock::now() < end);
    };
    auto played = [&] { wait_until([] { return !playback_active(); }); };
    wave_out_headless_capture(&captured);
    std::string bytes = loud_then_quiet(6);
    load(put("w.lpc", bytes));
    const ModelRender render = model_render({PlaybackModel::chip, ChipId::tms5220, volume_level}, chain_buffer.bytes,
                                            chain_buffer.chain_length);
    ASSERT_GT(render.frame_start.size(), 4u);
    const std::vector<uint8_t> brantholm_played = [&] {
        ui_click(dlg, ID_PLAY);
        played();
        return captured;
    }();

    for (const char* model : {"play.model.chip", "play.model.talkie"}) {
        choose(model);
        captured.clear();
        ui_click(dlg, ID_PLAY);
        played();
        ModelRender expected = model_render({editor_model(), ChipId::tms5220, volume_level}, chain_buffer.bytes,
                                            chain_buffer.chain_length);
        // Whole buffers: the last one padded with silence.
        expected.samples.resize((expected.samples.size() + FRAME_SAMPLES - 1) / FRAME_SAMPLES * FRAME_SAMPLES, 128);
        EXPECT_EQ(captured.size(), expected.samples.size()) << model;
        EXPECT_EQ(captured, expected.samples) << model;
        EXPECT_NE(captured, brantholm_played) << model;
    }

    // With the loop box the pass starts again once every buffer came back.
    choose("play.model.chip");
    ui_check(dlg, ID_LOOP, true);
    captured.clear();
    ui_click(dlg, ID_PLAY);
    const size_t pass = (render.samples.size() + FRAME_SAMPLES - 1) / FRAME_SAMPLES * FRAME_SAMPLES;
    wait_until([&] { return captured.size() >= 2 * pass; });
    EXPECT_GE(captured.size(), 2 * pass);
    EXPECT_TRUE(std::equal(captured.begin() + static_cast<long>(pass), captured.begin() + static_cast<long>(2 * pass),
                           captured.begin()));
    action("play.toggle")->trigger();
    ui_wait(5);
    ui_check(dlg, ID_LOOP, false);
    EXPECT_FALSE(playback_active());

    // Frame 2 of the chip's render: from its start to the start of frame 3.
    captured.clear();
    select(2);
    action("play.selection")->trigger();
    played();
    std::vector<uint8_t> frame2(render.samples.begin() + render.frame_start[2], render.samples.begin() + render.frame_start[3]);
    frame2.resize((frame2.size() + FRAME_SAMPLES - 1) / FRAME_SAMPLES * FRAME_SAMPLES, 128);
    EXPECT_EQ(captured, frame2);

    // The list marks the frame whose start the device has passed.
    wave_out_headless_capture(nullptr);
    wave_out_select(WaveBackend::Headless, HeadlessPace::Manual);
    ui_click(dlg, ID_PLAY);
    ui_wait(5);
    auto* list = qobject_cast<ListBox*>(reinterpret_cast<QWidget*>(list_box));
    ASSERT_NE(list, nullptr);
    // The first whole buffer at or past frame 3's start, and a little of the next.
    const int at = render.frame_start[3];
    wave_out_headless_play(wave_ring.device, (at + FRAME_SAMPLES - 1) / FRAME_SAMPLES * FRAME_SAMPLES + 10);
    ui_wait(5);
    EXPECT_EQ(list->markedRow(), 3);
    action("play.toggle")->trigger();
    ui_wait(5);
    EXPECT_EQ(list->markedRow(), -1);
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    wave_out_select(WaveBackend::Headless, HeadlessPace::Instant);
}

TEST(ModelMarksStatus, EachCountAgreesWithItsWordAndNothingToSayIsSaidCleanly) {
    struct Case {
        int clipping, wrapping;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "Aucune trame ne sature ni ne siffle"},
        {1, 0, "1 trame sature, 0 siffle"},
        {0, 1, "0 trame sature, 1 siffle"},
        {2, 1, "2 trames saturent, 1 siffle"},
        {1, 3, "1 trame sature, 3 sifflent"},
        {12, 40, "12 trames saturent, 40 sifflent"},
    };
    for (const Case& c : cases) EXPECT_EQ(marks_status_text(c.clipping, c.wrapping).toStdString(), c.text);
}

TEST_F(ModelMenu, TheFramesThatClipAndWrapOnTheChosenModelAreMarkedInTheListAndCounted) {
    ASSERT_EQ(encoded({loud()}), WRAPS);
    load(put("q.lpc", quiet(4)));
    EXPECT_EQ(status(), "Aucune trame ne sature ni ne siffle");
    load(put("w.lpc", loud_then_quiet(3)));
    // The synthesizer clips where the loud frame sounds (its samples run one frame late
    // behind the interpolation); it never wraps.
    EXPECT_EQ(status(), "1 trame sature, 0 siffle");
    for (int row = 0; row < 4; row++) {
        const FrameMarks* m = model_marks_of(row);
        ASSERT_NE(m, nullptr) << row;
        EXPECT_EQ(m->clipped > 0, row == 1) << row;
        EXPECT_EQ(m->wrapped, 0) << row;
    }

    choose("play.model.chip");
    const ModelRender render = model_render({PlaybackModel::chip, ChipId::tms5220}, chain_buffer.bytes,
                                            chain_buffer.chain_length);
    int clipping = 0, wrapping = 0, clipped = 0, wrapped = 0;
    for (const FrameMarks& m : render.frames) {
        clipping += m.clipped > 0;
        wrapping += m.wrapped > 0;
        clipped += m.clipped;
        wrapped += m.wrapped;
    }
    // The loud frame as the chip plays it, whatever the quiet frames before it add.
    ASSERT_GE(wrapped, 11);
    ASSERT_GE(clipped, 104);
    EXPECT_EQ(status(), marks_status_text(clipping, wrapping).toStdString());
    EXPECT_NE(status(), "Aucune trame ne sature ni ne siffle");
    const FrameMarks* first = model_marks_of(0);
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->wrapped, 0);
    for (int row = 2; row < 4; row++) EXPECT_EQ(model_marks_of(row)->wrapped + model_marks_of(row)->clipped, 0) << row;

    // The loud row is tinted red under its text; the quiet rows are not; the text stays.
    const std::vector<std::string> rows = lines();
    select(3);  // the selected row shows the selection's colour
    auto* list = qobject_cast<QAbstractItemView*>(reinterpret_cast<QWidget*>(list_box));
    ASSERT_NE(list, nullptr);
    QImage shot = list->viewport()->grab().toImage();
    auto red_at = [&](int row) {
        QRect r = list->visualRect(list->model()->index(row, 0));
        QColor c = shot.pixelColor(r.left() + 1, r.center().y());
        return c.red() > 200 && c.green() < 120;
    };
    EXPECT_TRUE(red_at(0));
    EXPECT_FALSE(red_at(2));
    EXPECT_EQ(lines(), rows);

    // The view marks the loud frame in the same colour, in its clip strip.
    SoundView* view = sound_view();
    ASSERT_NE(view, nullptr);
    view->fitAll();
    QImage picture = view->grab().toImage();
    const SoundViewLayout l = view->layout();
    const int x = static_cast<int>(view->xAtSample(0.5 * FRAME_SAMPLES));
    QColor strip = picture.pixelColor(x, l.clips.center().y());
    EXPECT_GT(strip.red(), 200);
    EXPECT_LT(strip.green(), 120);
    const int quiet_x = static_cast<int>(view->xAtSample(3.5 * FRAME_SAMPLES));
    EXPECT_LT(picture.pixelColor(quiet_x, l.clips.center().y()).red(), 100);
}

TEST_F(ModelMenu, AdoucirLowersTheFramesThatWrapAsOneUndoableStep) {
    // A chain clean on the chip: a message, and nothing changes.
    load(put("q.lpc", quiet(4)));
    choose("play.model.chip");
    const std::string clean = chain();
    int steps = document_undo_count();
    ui_answer_box("OK");
    action("transform.soften")->trigger();
    ui_wait(5);
    ASSERT_FALSE(ui_boxes().empty());
    EXPECT_EQ(ui_boxes().back().text, "Aucune trame ne sature ni ne siffle (Puce exacte) : rien à adoucir.");
    EXPECT_EQ(chain(), clean);
    EXPECT_EQ(document_undo_count(), steps);

    load(put("w.lpc", loud_then_quiet(3)));
    const std::string before = chain();
    const std::vector<std::string> rows_before = lines();
    steps = document_undo_count();
    action("transform.soften")->trigger();
    ui_wait(5);
    EXPECT_EQ(document_undo_count(), steps + 1);
    const std::vector<std::string> rows_after = lines();
    ASSERT_EQ(rows_after.size(), rows_before.size());
    for (int row = 2; row < 4; row++) EXPECT_EQ(rows_after[row], rows_before[row]) << row;  // clean frames untouched
    EXPECT_NE(rows_after[0], rows_before[0]);
    EXPECT_EQ(status(), "Aucune trame ne sature ni ne siffle");

    action("edit.undo")->trigger();
    ui_wait(5);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(lines(), rows_before);
}

// Adoucir never says there is nothing to soften while the status line counts marks: it
// lowers the frame before a frame that no energy of its own cleans, and names the frames
// that nothing cleans.
TEST_F(ModelMenu, AdoucirLowersTheFrameBeforeAndNamesWhatStaysMarked) {
    choose("play.model.chip");
    // Frame 2 clips at energy 1 while the chip still moves from frame 1's energy.
    load(put("b.lpc", encoded({make_frame(8, 0, 17, {9, 9, 15, 15, 0, 3, 7, 7, 2, 4}),
                               make_frame(1, 0, 51, {8, 14, 13, 15, 3, 15, 5, 5, 5, 0})})));
    ASSERT_EQ(status(), "1 trame sature, 0 siffle");
    int steps = document_undo_count();
    const size_t boxes = ui_boxes().size();
    action("transform.soften")->trigger();
    ui_wait(5);
    EXPECT_EQ(ui_boxes().size(), boxes);
    EXPECT_EQ(document_undo_count(), steps + 1);
    EXPECT_EQ(status(), "Aucune trame ne sature ni ne siffle");
    EXPECT_EQ(chain_frames().at(0).energy, 7);

    // The stop frame clips whatever the energy of the frame before it.
    browse(put("r.lpc", encoded({make_frame(13, 0, 27, {1, 5, 1, 0, 15, 5, 4, 7, 4, 6})})));
    ui_answer_box("Ne pas enregistrer");
    ui_click(dlg, ID_LOAD);
    ui_wait(5);
    ASSERT_EQ(status(), "2 trames saturent, 1 siffle");
    steps = document_undo_count();
    const size_t answered = ui_boxes().size();
    ui_answer_box("OK");
    action("transform.soften")->trigger();
    ui_wait(5);
    ASSERT_GT(ui_boxes().size(), answered);
    EXPECT_EQ(ui_boxes().back().text, "Trames adoucies : 1. Restent marquées (Puce exacte) :\n"
                                      "trame de fin : sature encore, même avec la trame d'avant à l'énergie\u00a01");
    EXPECT_EQ(document_undo_count(), steps + 1);
    EXPECT_EQ(status(), "1 trame sature, 0 siffle");
    // Again: nothing more to lower, and it says why.
    ui_answer_box("OK");
    action("transform.soften")->trigger();
    ui_wait(5);
    EXPECT_EQ(ui_boxes().back().text, "Aucune trame n'a pu être adoucie (Puce exacte) :\n"
                                      "trame de fin : sature encore, même avec la trame d'avant à l'énergie\u00a01");
    EXPECT_EQ(document_undo_count(), steps + 1);
}

// Loud unvoiced frames sit near the synthesizer's clip level, where which samples clip
// depends on the noise: the marks, the status line and Adoucir judge them with the noise
// playback draws, as check does, and never disagree with each other.
TEST_F(ModelMenu, TheSynthesizersMarksOnLoudUnvoicedFramesAreThoseCheckCounts) {
    auto unvoiced = [](int energy, int n, std::vector<int> k) {
        return encoded(std::vector<LpcFrame>(static_cast<size_t>(n), make_frame(energy, 0, 0, k)));
    };
    struct Case { const char* what; std::string chain; bool clean; };
    const std::vector<Case> cases = {
        {"clean as played", unvoiced(9, 8, {4, 24, 10, 6, 12, 6, 10, 5, 3, 5}), true},
        {"clipping as played", unvoiced(10, 3, K), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(put("u.lpc", c.chain));  // the clean case first: it leaves nothing unsaved
        ASSERT_EQ(chain(), c.chain);
        std::vector<FrameMarks> checked;
        const CheckSummary summary = check_chain(std::vector<uint8_t>(c.chain.begin(), c.chain.end()),
                                                 PlaybackModel::brantholm, ChipId::tms5220, nullptr, &checked);
        ASSERT_EQ(summary.frames_clipping == 0, c.clean);
        EXPECT_EQ(status(), marks_status_text(summary.frames_clipping, summary.frames_wrapping).toStdString());
        for (size_t row = 0; row < checked.size(); row++) {
            const FrameMarks* m = model_marks_of(static_cast<int>(row));
            ASSERT_NE(m, nullptr) << row;
            EXPECT_EQ(m->clipped, checked[row].clipped) << row;
        }

        const int steps = document_undo_count();
        if (c.clean) ui_answer_box("OK");  // the dirty frames are softened without a word
        const size_t boxes = ui_boxes().size();
        action("transform.soften")->trigger();
        ui_wait(5);
        const bool nothing = ui_boxes().size() > boxes &&
                             ui_boxes().back().text == "Aucune trame ne sature ni ne siffle (Synthèse brantholm) : rien à adoucir.";
        EXPECT_EQ(nothing, c.clean);
        EXPECT_EQ(document_undo_count(), steps + (c.clean ? 0 : 1));
        const std::string softened = chain();
        const CheckSummary after = check_chain(std::vector<uint8_t>(softened.begin(), softened.end()),
                                               PlaybackModel::brantholm, ChipId::tms5220, nullptr);
        EXPECT_EQ(status(), marks_status_text(after.frames_clipping, after.frames_wrapping).toStdString());
    }
}

TEST_F(ModelMenu, EcouterInATransformDialogPlaysTheResultThroughTheModel) {
    load(std::string(BRANTHOLM_LPC) + "/hello.lpc");
    const std::string original = chain();
    const std::vector<LpcFrame> frames = chain_frames();
    choose("play.model.chip");
    refresh_menu_items();
    action("transform.gain")->trigger();
    ui_wait(5);
    auto* d = window()->findChild<QDialog*>(QStringLiteral("gain_dialog"));
    ASSERT_TRUE(d && d->isVisible());
    dialog_child<QSpinBox>(d, "steps")->setValue(2);
    played.clear();
    dialog_click(d, "preview");
    for (int i = 0; i < 2000 && sample_playing(); i++) ui_wait(5);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(frames_to_bytes(transform_gain(frames, 2, whole_chain(frames)), bytes, ChipId::tms5220));
    const ModelRender expected =
        model_render({PlaybackModel::chip, ChipId::tms5220, volume_level}, bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(played, expected.samples);
    dialog_click(d, "cancel");
    EXPECT_EQ(chain(), original);
}
