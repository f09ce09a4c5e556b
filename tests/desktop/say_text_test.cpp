// SPDX-License-Identifier: GPL-3.0-or-later
// Fichier > Dire un texte…: the dialog driven as a user drives it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>

#include "desktop/model_marks.h"
#include "desktop/say_text_dialog.h"
#include "editor/model_playback.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

// Runs `drive` on the dialog once it is open (from inside its event loop).
void when_open(std::function<void(SayTextDialog*)> drive) {
    // This has to be armed before the dialog is asked for. It looks for a visible window of the
    // right type and not for the active modal one, so a hidden dialog is passed over and the
    // search goes on at the next tick.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<SayTextDialog*>(w);
            if (dialog != nullptr && dialog->isVisible()) {
                // The timer must be stopped before `drive` is called: `drive` waits in nested
                // event loops, and another tick there would start it a second time on the same
                // dialog.
                timer->stop();
                timer->deleteLater();
                drive(dialog);
                return;
            }
        }
    });
    timer->start(5);
}

template <typename T>
T* child(SayTextDialog* d, const char* name) {
    // A missing child is reported by name here. ASSERT can't be used in a function that returns a
    // value, so the null still reaches the caller.
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void set_text(SayTextDialog* d, const char* text) {
    QLineEdit* edit = child<QLineEdit>(d, "text");
    // The dialog comes back with its last text, so that text is selected first and the typed keys
    // replace it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

void choose(SayTextDialog* d, const char* box, const char* data) {
    QComboBox* combo = child<QComboBox>(d, box);
    // Items are found by their data, such as "en-us", and not by the label shown. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    const int i = combo->findData(QString::fromLatin1(data));
    ASSERT_GE(i, 0) << data;
    combo->setCurrentIndex(i);
}

void click(SayTextDialog* d, const char* name) { QTest::mouseClick(child<QPushButton>(d, name), Qt::LeftButton); }

void click_button(SayTextDialog* d, const char* text) {
    // The button is found by its exact label, for those that the tests don't look up by object
    // name. Only the first match is clicked.
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(text)) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << text;
}

// Lets the event loop run until the dialog's encoding has ended.
void wait_encoded(SayTextDialog* d) {
    // The wait is bounded at 3000 rounds, so an encoding that never ends fails at the check below
    // instead of hanging the run. It returns at once when nothing is being encoded.
    for (int i = 0; i < 3000 && d->encoding(); i++) ui_wait(10);
    EXPECT_FALSE(d->encoding());
}

// A line without its frame number.
std::string fields_of(const std::string& line) { return line.size() > 4 ? line.substr(4) : line; }

}  // namespace

TEST_F(DesktopEditor, OkMakesTheSpokenChainANewUnsavedDocumentThatUndoTakesBack) {
    QAction* item = action("file.say");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().remove(QLatin1Char('&')).toStdString(), "Dire un texte…");
    EXPECT_EQ(item->shortcut().toString().toStdString(), "Ctrl+T");
    EXPECT_TRUE(item->isEnabled());

    size_t frames = 0;
    when_open([&](SayTextDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Dire un texte");
        EXPECT_FALSE(child<QRadioButton>(d, "append")->isEnabled());  // nothing to append to
        set_text(d, "Hello world");
        choose(d, "voice", "en-us");
        click_button(d, "OK");
        wait_encoded(d);
        // The count is taken after the wait because frames() is still empty while the thread
        // works.
        frames = d->frames().size();
    });
    keys("Ctrl+T");
    ui_wait(5);
    // This also catches a dialog that never opened, since `frames` would still be 0.
    ASSERT_GT(frames, 10u);
    EXPECT_TRUE(document_is_open());
    EXPECT_TRUE(document_untitled());
    EXPECT_TRUE(document_modified());
    // The file name comes from the spoken text: "Hello world" is put in lower case, its space
    // becomes an underscore and .lpc is added.
    EXPECT_EQ(document_name(), "hello_world.lpc");
    EXPECT_EQ(static_cast<size_t>(frame_table.frame_count), frames);
    // The list has one line more than there are frames, for the stop frame.
    EXPECT_EQ(lines().size(), frames + 1);
    EXPECT_NE(ui_title(dlg).find("hello_world.lpc"), std::string::npos) << ui_title(dlg);

    // Making the document is itself an undoable step, so undoing it goes back to having no
    // document open at all.
    action("edit.undo")->trigger();
    ui_wait(5);
    EXPECT_FALSE(document_is_open());
    EXPECT_EQ(frame_table.frame_count, 0);
}

TEST_F(DesktopEditor, AnnulerOrAnEmptyTextChangesNothing) {
    load(put("v.lpc", VOICED_CHAIN));
    const std::string before = chain();
    const std::vector<std::string> lines_before = lines();
    when_open([&](SayTextDialog* d) {
        set_text(d, "   ");
        click_button(d, "OK");  // says nothing: the dialog stays, with the reason
        wait_encoded(d);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(child<QLabel>(d, "status")->text().toStdString(), "the text says nothing");
        // A text that could be spoken is typed before Annuler, so it is the button and not the
        // blank text that keeps the document unchanged.
        set_text(d, "something to say");
        click_button(d, "Annuler");
    });
    action("file.say")->trigger();
    ui_wait(5);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(lines(), lines_before);
    EXPECT_FALSE(document_modified());
    EXPECT_FALSE(document_can_undo());
    EXPECT_EQ(document_path(), dir / "v.lpc");
}

TEST_F(DesktopEditor, OkAppendsAfterTheSelectedFrameAsOneUndoableStep) {
    // Two frames and the stop frame give the three lines asserted below. The second frame differs
    // from the first, so its place can be recognised after the insertion.
    load(put("two.lpc", encoded({make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}),
                                 make_frame(5, 0, 0, {3, 4, 5, 6})})));
    const std::string before = chain();
    const std::vector<std::string> old = lines();
    ASSERT_EQ(old.size(), 3u);
    // With frame 0 selected, the new frames have to land between the two old ones and not at the
    // end.
    select(0);
    size_t added = 0;
    when_open([&](SayTextDialog* d) {
        QRadioButton* append = child<QRadioButton>(d, "append");
        EXPECT_TRUE(append->isEnabled());
        // By default mouseClick aims at the centre of the widget, which can lie beyond the label
        // of a wide radio button, where a click does nothing.
        QTest::mouseClick(append, Qt::LeftButton, {}, QPoint(8, append->height() / 2));  // on its circle
        EXPECT_TRUE(append->isChecked());
        set_text(d, "seven");
        click_button(d, "OK");
        wait_encoded(d);
        added = d->frames().size();
    });
    keys("Ctrl+T");
    ui_wait(5);
    ASSERT_GT(added, 5u);
    const std::vector<std::string> now = lines();
    // The old three lines already include a stop frame, so the total grows by exactly the new
    // frames and no second stop appears.
    ASSERT_EQ(now.size(), old.size() + added);
    EXPECT_EQ(now[0], old[0]);
    EXPECT_EQ(fields_of(now[added + 1]), fields_of(old[1]));  // the second frame follows the new ones
    EXPECT_EQ(document_path(), dir / "two.lpc");
    EXPECT_TRUE(document_modified());

    action("edit.undo")->trigger();
    ui_wait(5);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(lines(), old);
}

TEST_F(DesktopEditor, TheTextIsEncodedOffTheWindowThreadAndAnnulerThenChangesNothing) {
    // The text is long so that the encoding lasts long enough for the 1 ms timer below to fire
    // while it is under way.
    const char* text = "The quick brown fox jumps over the lazy dog, and then it runs far away into the woods.";
    // OK: the window goes on while the thread encodes; the bar is full when the frames come.
    int ticks = 0, bar_at_end = -1;
    size_t frames = 0;
    when_open([&](SayTextDialog* d) {
        set_text(d, text);
        click_button(d, "OK");
        // These checks come before wait_encoded lets the event loop run on: the dialog is still
        // up, with no frames yet and its inputs locked.
        EXPECT_TRUE(d->encoding());
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->frames().empty());
        EXPECT_FALSE(child<QPushButton>(d, "listenChain")->isEnabled());
        EXPECT_FALSE(child<QLineEdit>(d, "text")->isEnabled());
        QTimer counter;
        // Each tick adds 1 only while the encoding is under way, so a count above 0 proves that
        // the window's event loop kept turning during it.
        QObject::connect(&counter, &QTimer::timeout, [&] { ticks += d->encoding(); });
        counter.start(1);
        wait_encoded(d);
        bar_at_end = child<QProgressBar>(d, "progress")->value();
        frames = d->frames().size();
    });
    action("file.say")->trigger();
    ui_wait(5);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(bar_at_end, 100);
    ASSERT_GT(frames, 40u);
    ASSERT_TRUE(document_is_open());
    EXPECT_EQ(static_cast<size_t>(frame_table.frame_count), frames);

    // Annuler while it encodes: the dialog closes and the frames, when they come, go nowhere.
    const std::string before = chain();
    // The undo count is compared as well as the chain, since a step that left the same bytes would
    // not show in the chain alone.
    const int steps = document_undo_count();
    when_open([&](SayTextDialog* d) {
        set_text(d, "something else to say");
        click_button(d, "OK");
        EXPECT_TRUE(d->encoding());
        click_button(d, "Annuler");
        EXPECT_FALSE(d->isVisible());
    });
    action("file.say")->trigger();
    // This wait is longer than the usual 5 to give the abandoned encoding a chance to deliver its
    // frames, which must then change nothing.
    ui_wait(50);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(document_undo_count(), steps);
}

TEST_F(DesktopEditor, TheDialogComesBackWithItsLastSettings) {
    when_open([&](SayTextDialog* d) {
        set_text(d, "bonjour");
        choose(d, "voice", "fr");
        // The variant is chosen apart from the voice; the two are joined with a plus sign in
        // voiceOptions(), which gives "fr+f3" below.
        choose(d, "variant", "f3");
        child<QSpinBox>(d, "speed")->setValue(120);
        child<QSpinBox>(d, "pitch")->setValue(70);
        click_button(d, "OK");
    });
    action("file.say")->trigger();
    ui_wait(5);
    // The first dialog must have gone through to a document before the second is opened to look at
    // what was remembered.
    ASSERT_TRUE(document_is_open());
    when_open([&](SayTextDialog* d) {
        EXPECT_EQ(child<QLineEdit>(d, "text")->text().toStdString(), "bonjour");
        EXPECT_EQ(child<QComboBox>(d, "voice")->currentData().toString().toStdString(), "fr");
        EXPECT_EQ(child<QComboBox>(d, "variant")->currentData().toString().toStdString(), "f3");
        EXPECT_EQ(child<QSpinBox>(d, "speed")->value(), 120);
        EXPECT_EQ(child<QSpinBox>(d, "pitch")->value(), 70);
        EXPECT_EQ(d->voiceOptions().voice, "fr+f3");
        click_button(d, "Annuler");
    });
    action("file.say")->trigger();
    ui_wait(5);
}

TEST_F(DesktopEditor, TheListenButtonsPlayTheLibrarySpeechAndTheEncodedChain) {
    size_t speech = 0, chain_samples = 0, frames = 0;
    when_open([&](SayTextDialog* d) {
        set_text(d, "one two three");
        // `played` gathers the samples sent to the output, so it is cleared before each button to
        // count one playback at a time.
        played.clear();
        click(d, "listenSpeech");
        ui_wait(100);
        speech = played.size();
        played.clear();
        click(d, "listenChain");
        // The chain has to be encoded before it can be played, so the samples are counted only
        // after this wait and the one that follows.
        wait_encoded(d);
        ui_wait(100);
        chain_samples = played.size();
        frames = d->frames().size();
        click_button(d, "Annuler");
    });
    action("file.say")->trigger();
    ui_wait(5);
    // The library speaks at 22050 samples/s; the chain plays 200 samples a frame and the
    // stop frame.
    EXPECT_GT(speech, 22050u / 2);
    ASSERT_GT(frames, 10u);
    // The stop frame plays like the others: 30 frames would give 31 * 200 = 6200 samples.
    EXPECT_EQ(chain_samples, (frames + 1) * 200);
    EXPECT_LT(chain_samples, speech);
    // Listening encodes the chain but makes no document of it; only OK does that.
    EXPECT_FALSE(document_is_open());
}

TEST_F(DesktopEditor, TheChainIsMadeForTheDocumentsChip) {
    // The second half of the condition accepts a call that returns false because the document
    // already has this chip.
    ASSERT_TRUE(document_set_chip(ChipId::tms5100) || document_chip() == ChipId::tms5100);
    size_t frames = 0;
    when_open([&](SayTextDialog* d) {
        set_text(d, "seven seas");
        click_button(d, "OK");
        wait_encoded(d);
        frames = d->frames().size();
    });
    action("file.say")->trigger();
    ui_wait(5);
    ASSERT_GT(frames, 10u);
    EXPECT_EQ(document_chip(), ChipId::tms5100);
    ASSERT_EQ(static_cast<size_t>(frame_table.frame_count), frames);
    int voiced = 0;
    for (int i = 0; i < frame_table.frame_count; i++) {
        // Pitch is a 5-bit field on this chip, so 31 is its largest value, whereas the TMS5220 has
        // 6 bits and goes up to 63. A pitch of 0 marks a frame that isn't voiced.
        const int pitch = row_read_field(frame_table.rows[i].text, COL_PITCH);
        EXPECT_LE(pitch, 31) << i;
        voiced += pitch > 0;
    }
    EXPECT_GT(voiced, 5);
    // The bytes read back in the chip's layout as the same frames, ending in a stop code.
    chain_parse_all(ChipId::tms5100);
    EXPECT_EQ(static_cast<size_t>(frame_table.frame_count), frames);
    // The row just after the last frame holds the stop frame, whose energy code is 15.
    EXPECT_EQ(row_read_field(frame_table.rows[frame_table.frame_count].text, COL_ENERGY), 15);
    document_set_chip(ChipId::tms5220);  // as the next test expects to start
}

TEST_F(DesktopEditor, AChainThatWouldNoLongerFitIsRefusedWithABox) {
    // 65,536 silence frames (the most frames a chain has), and 10,480 voiced frames of 50
    // bits (65,500 bytes).
    const std::string silence = std::string(32768, '\0') + "\xff";
    const std::string voiced =
        encoded(std::vector<LpcFrame>(10480, make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})));
    // The first chain is full by its number of frames. The second has far fewer frames but is
    // large in bytes, so the refusal is checked for both.
    for (const std::string& bytes : {silence, voiced}) {
        load(put("full.lpc", bytes));
        const std::string before = chain();
        const int frames_before = frame_table.frame_count;
        select(0);
        ui_boxes().clear();
        // The answer is queued ahead because the error box appears while the action is running.
        ui_answer_box("OK");
        when_open([&](SayTextDialog* d) {
            QTest::mouseClick(child<QRadioButton>(d, "append"), Qt::LeftButton, {}, QPoint(8, 8));
            set_text(d, "seven");
            click_button(d, "OK");
        });
        action("file.say")->trigger();
        ui_wait(5);
        ASSERT_EQ(ui_boxes().size(), 1u);
        EXPECT_EQ(ui_boxes()[0].caption, "Erreur");
        EXPECT_NE(ui_boxes()[0].text.find("trames de trop"), std::string::npos) << ui_boxes()[0].text;
        EXPECT_EQ(chain(), before);
        EXPECT_EQ(frame_table.frame_count, frames_before);
        // A refused insertion must not leave even an empty undo step behind.
        EXPECT_FALSE(document_can_undo());
        EXPECT_FALSE(document_modified());
    }
}

TEST_F(DesktopEditor, TheSameTextAndSettingsGiveTheSameChainOnEveryOk) {
    std::vector<std::string> chains;
    for (int i = 0; i < 3; i++) {
        // `i` is captured by value and the rest by reference.
        when_open([&, i](SayTextDialog* d) {
            set_text(d, "Hello world");
            choose(d, "voice", "en-us");
            // Between two runs: the speech listened to, and the noise of a chain played.
            if (i == 1) {
                click(d, "listenSpeech");
                // Reseeding the C generator between two runs would change the next chain if the
                // encoder drew its noise from the state left there.
                std::srand(77);
            }
            // The last spoken chain is an unsaved document: the next asks before it takes its place.
            if (document_modified()) ui_answer_box("Ne pas enregistrer");
            click_button(d, "OK");
            wait_encoded(d);
        });
        keys("Ctrl+T");
        ui_wait(5);
        chains.push_back(chain());
    }
    // Three empty chains would also be equal, so the first has to hold something.
    ASSERT_FALSE(chains[0].empty());
    EXPECT_EQ(chains[1], chains[0]);
    EXPECT_EQ(chains[2], chains[0]);
}

TEST_F(DesktopEditor, ANewSpokenDocumentAsksFirstAboutUnsavedChanges) {
    load(put("v.lpc", VOICED_CHAIN));
    // The edit leaves v.lpc with unsaved changes, which is what makes the question appear.
    ui_click(dlg, ID_ENERGY_UP);
    const std::string edited = chain();
    ASSERT_TRUE(document_modified());
    // The order matters: "Annuler" keeps the edited document, so the second pass starts from the
    // same state, while "Ne pas enregistrer" replaces it.
    for (const char* answer : {"Annuler", "Ne pas enregistrer"}) {
        ui_boxes().clear();
        when_open([&](SayTextDialog* d) {
            set_text(d, "Hello world");
            choose(d, "voice", "en-us");
            ui_answer_box(answer);
            click_button(d, "OK");
            wait_encoded(d);
        });
        action("file.say")->trigger();
        // This waits until the queued answer has been used, which means the question was shown. It
        // gives up after 400 rounds, and the count of boxes below then fails.
        for (int i = 0; i < 400 && ui_answers_pending() > 0; i++) ui_wait(5);
        ui_wait(5);
        ASSERT_EQ(ui_boxes().size(), 1u) << answer;
        EXPECT_EQ(ui_boxes()[0].text, "Enregistrer les modifications de v.lpc ?");
        if (std::string(answer) == "Annuler") {
            EXPECT_EQ(chain(), edited);
            EXPECT_EQ(document_path(), dir / "v.lpc");
            EXPECT_TRUE(document_modified());
        } else {
            EXPECT_TRUE(document_untitled());
            EXPECT_EQ(document_name(), "hello_world.lpc");
        }
    }
}

TEST_F(DesktopEditor, AChainSaidForAPlayerShowsNoMarkThereAndItsSummaryGivesTheEstimate) {
    // Made "Pour : la puce" and "Pour : Arduino (Talkie)" with the defaults, the chain shows
    // no saturating or whistling frame in the view set to that player; the summary ends with
    // the estimated intelligibility there.
    const struct {
        EncoderTarget target;
        PlaybackModel model;
        const char* on;
    } cases[] = {{EncoderTarget::chip, PlaybackModel::chip, " sur la puce"},
                 {EncoderTarget::talkie, PlaybackModel::talkie, " sur Arduino (Talkie)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(target_name(c.target));
        // The view is set to the same player as the encoder's target, since the marks checked
        // below are those for the view's player.
        set_editor_model(c.model);
        std::string summary;
        when_open([&](SayTextDialog* d) {
            set_text(d, "seven");
            choose(d, "voice", "en");
            QComboBox* target = child<QComboBox>(d, "target");
            // The items carry the enum as an int, so the target is cast before it is looked up.
            target->setCurrentIndex(target->findData(static_cast<int>(c.target)));
            click_button(d, "OK");
            wait_encoded(d);
            summary = child<QLabel>(d, "status")->text().toStdString();
        });
        action("file.say")->trigger();
        ui_wait(5);
        ASSERT_TRUE(document_is_open());
        // The search text ends at the decimal comma, so any estimate below 1 is accepted and the
        // test doesn't depend on its exact digits.
        EXPECT_NE(summary.find(" ; intelligibilité estimée 0,"), std::string::npos) << summary;
        EXPECT_NE(summary.find(c.on), std::string::npos) << summary;
        // The marks have to be settled before their status is read, or it might not yet speak of
        // this chain.
        model_marks_settle();
        EXPECT_EQ(model_marks_status().toStdString(), "Aucune trame ne sature ni ne siffle");
        // Undo takes the unsaved spoken document away, so the second pass doesn't meet the
        // question about unsaved changes.
        action("edit.undo")->trigger();
        ui_wait(5);
    }
    // The loop ends with the view set to Talkie, so the model is put back for the tests that
    // follow.
    set_editor_model(PlaybackModel::brantholm);
}
