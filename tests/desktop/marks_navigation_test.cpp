// SPDX-License-Identifier: GPL-3.0-or-later
// Where the marks of the playback model are and why: F8 and Shift+F8 go from one marked
// frame to the next, a row's tooltip says why it is marked, a legend stands beside the
// status line, Ctrl+G goes to a frame by its number; the sound view draws the model's sound.
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QTimer>
#include <QToolTip>

#include "analysis/chain_sound.h"
#include "desktop/model_marks.h"
#include "hardware/playback_model.h"
#include "tests/desktop/sound_view_fixture.h"
#include "editor/model_playback.h"

namespace {

const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};
LpcFrame quiet(int i) { return make_frame(3 + i % 4, 0, 20 + i % 30, K); }
// On the chip it clips and wraps whatever comes before it.
LpcFrame loud() { return make_frame(14, 0, 46, {6, 20, 0, 4, 11, 0, 4, 4, 4, 0}); }

class Marks : public ViewEditor {
  protected:
    void TearDown() override {
        set_editor_model(PlaybackModel::brantholm);
        ViewEditor::TearDown();
    }
    void on_chip(const std::vector<LpcFrame>& frames) {
        action("play.model.chip")->trigger();
        open(frames);
        model_marks_settle();
        render = model_render({PlaybackModel::chip, ChipId::tms5220}, chain_buffer.bytes, chain_buffer.chain_length);
    }
    std::vector<int> marked() const {
        std::vector<int> out;
        for (size_t i = 0; i < render.frames.size(); i++)
            if (render.frames[i].clipped > 0 || render.frames[i].wrapped > 0) out.push_back(static_cast<int>(i));
        return out;
    }
    ModelRender render;
};

}  // namespace

TEST_F(Marks, F8AndShiftF8GoFromOneMarkedFrameToTheNextAndTheRowSaysWhy) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < 12; i++) frames.push_back(i == 4 || i == 9 ? loud() : quiet(i));
    on_chip(frames);
    const std::vector<int> expected = marked();
    ASSERT_GE(expected.size(), 2u);
    ASSERT_LT(expected.back(), 12);
    select(0);
    std::vector<int> visited;
    for (size_t i = 0; i < expected.size() + 1; i++) {
        keys("F8");
        visited.push_back(list_selection);
    }
    std::vector<int> forward = expected;
    forward.push_back(expected.back());  // past the last: it stays
    EXPECT_EQ(visited, forward);
    EXPECT_EQ(ui_text(dlg, ID_FRAME_NUMBER), std::to_string(1000 + expected.back() + 1).substr(1));
    keys("Shift+F8");
    EXPECT_EQ(list_selection, expected[expected.size() - 2]);

    // The reason, from the model's own count and peak; the row's tooltip shows it.
    const int f = expected.front();
    const FrameMarks& m = render.frames[static_cast<size_t>(f)];
    std::string reason = model_marks_reason(f).toStdString();
    if (m.clipped > 0) {
        char clip[120];
        std::snprintf(clip, sizeof clip, "sature : %d échantillon%s, dépassement %s×", m.clipped,
                      m.clipped > 1 ? "s" : "",
                      QLocale(QLocale::French)
                          .toString(static_cast<double>(m.peak) / render.full_scale, 'f', 1)
                          .toStdString()
                          .c_str());
        EXPECT_EQ(reason.rfind(clip, 0), 0u) << reason;
    }
    EXPECT_EQ(reason.find("siffle : l'accumulateur déborde") != std::string::npos, m.wrapped > 0) << reason;
    EXPECT_TRUE(model_marks_reason(expected.front() - 1).isEmpty());
    auto* list = qobject_cast<QAbstractItemView*>(reinterpret_cast<QWidget*>(GetDlgItem(dlg, ID_FRAME_LIST)));
    ASSERT_NE(list, nullptr);
    const QRect row = list->visualRect(list->model()->index(f, 0));
    list->scrollTo(list->model()->index(f, 0));
    QHelpEvent help(QEvent::ToolTip, list->visualRect(list->model()->index(f, 0)).center(),
                    list->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(list->viewport(), &help);
    ui_wait(5);
    EXPECT_EQ(QToolTip::text().toStdString(), reason);

    // The legend beside the status line names both colours.
    auto* clip = window()->findChild<QLabel*>(QStringLiteral("legend_clip"));
    auto* wrap = window()->findChild<QLabel*>(QStringLiteral("legend_wrap"));
    ASSERT_TRUE(clip && wrap);
    EXPECT_TRUE(clip->isVisible() && wrap->isVisible());
    EXPECT_NE(clip->text().indexOf(QStringLiteral("sature")), -1);
    EXPECT_NE(wrap->text().indexOf(QStringLiteral("siffle")), -1);
}

TEST_F(Marks, CtrlGGoesToTheFrameOfTheNumberTyped) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < 30; i++) frames.push_back(quiet(i));
    open(frames);
    for (int number : {17, 31, 1}) {  // 31: the end line
        bool asked = false;
        QTimer::singleShot(20, [&] {
            auto* d = window()->findChild<QInputDialog*>(QStringLiteral("go_to_frame_dialog"));
            ASSERT_NE(d, nullptr);
            asked = true;
            EXPECT_EQ(d->intMaximum(), 31);
            d->setIntValue(number);
            d->accept();
        });
        keys("Ctrl+G");
        EXPECT_TRUE(asked);
        EXPECT_EQ(list_selection, number - 1);
        EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), number - 1);
    }
}

// With "Puce exacte" the view's waveform is the chip's sound, frame for frame, and its clip
// strip counts what the chip clips and wraps.
TEST_F(Marks, TheSoundViewDrawsTheChosenModelsSound) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < 8; i++) frames.push_back(i == 3 ? loud() : quiet(i));
    on_chip(frames);
    sound_view_settle();
    const ChainAnalysis* a = view->analysis();
    ASSERT_NE(a, nullptr);
    ASSERT_GE(a->sound.frames.size(), 8u);
    for (size_t j = 0; j < 8; j++) {
        SCOPED_TRACE(j);
        const auto from = render.samples.begin() + render.frame_start[j];
        const std::vector<uint8_t> chip(from, from + FRAME_SAMPLES);
        const std::vector<uint8_t> shown(a->sound.samples.begin() + static_cast<std::ptrdiff_t>(j * FRAME_SAMPLES),
                                         a->sound.samples.begin() + static_cast<std::ptrdiff_t>((j + 1) * FRAME_SAMPLES));
        EXPECT_EQ(shown, chip);
        EXPECT_EQ(a->sound.frames[j].clipped_samples, render.frames[j].clipped + render.frames[j].wrapped);
    }
    // Back to the synthesizer: its own sound again.
    action("play.model.brantholm")->trigger();
    sound_view_settle();
    ChainSound synth;
    analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, synth, ChipId::tms5220);
    EXPECT_EQ(view->analysis()->sound.samples, synth.samples);
}

// Each edit brings the marks and the view's sound up to date from the last render: after
// every command they are what a whole render of the chain as it stands gives.
TEST_F(Marks, AfterEveryEditTheMarksAndTheViewAreThoseOfAWholeRender) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < 40; i++) frames.push_back(i % 9 == 4 ? loud() : quiet(i));
    struct Step {
        const char* name;
        int line;
        std::vector<int> ids;
    };
    const Step steps[] = {
        {"Modifier", 20, {ID_FIELD_UP + 3, ID_MODIFY}}, {"Supprimer", 12, {ID_DELETE}},
        {"Dupliquer", 30, {ID_DUPLICATE}},              {"Énergie", 5, {ID_ENERGY_DOWN}},
        {"Annuler", 5, {ID_UNDO}},                      {"Modifier, last frame", 38, {ID_FIELD_DOWN + 3, ID_MODIFY}},
    };
    open(frames);
    for (const char* model : {"play.model.chip", "play.model.talkie"}) {
        action(model)->trigger();
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(model) + ", " + s.name);
            select(s.line);
            for (int id : s.ids) id == ID_UNDO ? editor_command(id) : ui_click(dlg, id);
            model_marks_settle();
            const ModelRender whole = model_render({editor_model(), ChipId::tms5220}, chain_buffer.bytes,
                                                   chain_buffer.chain_length);
            ASSERT_EQ(model_marks_of(static_cast<int>(whole.frames.size())), nullptr);
            for (size_t j = 0; j < whole.frames.size(); j++) {
                const FrameMarks* m = model_marks_of(static_cast<int>(j));
                ASSERT_NE(m, nullptr) << j;
                ASSERT_TRUE(m->clipped == whole.frames[j].clipped && m->wrapped == whole.frames[j].wrapped &&
                            m->peak == whole.frames[j].peak)
                    << "frame " << j;
            }
            const ChainAnalysis* a = view->analysis();
            ASSERT_NE(a, nullptr);
            for (size_t j = 0; j + 1 < whole.frames.size(); j++) {
                const auto from = whole.samples.begin() + whole.frame_start[j];
                ASSERT_TRUE(std::equal(from, from + FRAME_SAMPLES,
                                       a->sound.samples.begin() + static_cast<std::ptrdiff_t>(j * FRAME_SAMPLES)))
                    << "frame " << j;
            }
        }
    }
}
