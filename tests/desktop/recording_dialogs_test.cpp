// SPDX-License-Identifier: GPL-3.0-or-later
// Fichier > Importer un enregistrement… and Enregistrer au micro…, driven offscreen; the
// microphone is SDL's disk driver reading SDL_DISKAUDIOFILEIN.
#include <QComboBox>
#include <QLabel>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "audio/sample_player.h"
#include "audio/sound_recorder.h"
#include "platform/wave_out.h"
#include "chain/chain_file_io.h"
#include "desktop/model_marks.h"
#include "desktop/recording_parts.h"
#include "desktop/recording_store.h"
#include "desktop/settings.h"
#include "desktop/sound_view_editor.h"
#include "desktop/sound_view_widget.h"
#include "editor/file_commands.h"
#include "editor/model_playback.h"
#include "encoder/speech_encoder.h"
#include "recording/speech_input.h"
#include "recording/target_intelligibility.h"
#include "synth/chain_render.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/encoder/encoder_test_util.h"
#include "transform/chain_transforms.h"
#include "transform/frame_bytes.h"

namespace {

// The sound of a demo chain as 16-bit samples at `rate` (8000, or 16000 with every sample twice).
std::vector<int16_t> speech_samples(int rate) {
    // Goes through the global chain and overwrites it, so a test has to call this before it loads
    // its document. A later call would leave that document empty.
    std::vector<LpcFrame> frames;
    {
        int count = 0;
        int64_t size = 0;
        char reason[FILE_REASON_SIZE];
        std::string path = std::string(BRANTHOLM_LPC) + "/hello.lpc";
        std::vector<uint8_t> bytes(CHAIN_CAPACITY);
        EXPECT_TRUE(chain_file_read(path.c_str(), bytes.data(), CHAIN_CAPACITY, &count, &size, reason));
        // Parsed by the frame reader of the transforms, through a scratch chain.
        std::memcpy(chain_buffer.bytes, bytes.data(), static_cast<size_t>(count));
        chain_buffer.chain_length = count;
        std::strcpy(chain_path, "scratch");
        chain_parse_all(ChipId::tms5220);
        frames = chain_frames();
        // The frames are already copied into a vector of their own, so the globals can be emptied
        // here. The test then starts with no path, no frames and no bytes left over from the demo
        // chain.
        chain_path[0] = '\0';
        frame_table.frame_count = 0;
        chain_buffer.chain_length = 0;
    }
    std::vector<uint8_t> sound = frames_render(frames, 4, ChipId::tms5220);
    std::vector<int16_t> out;
    // The rendered bytes are unsigned around 128. Times 200 they span -25600 (byte 0) to 25400
    // (byte 255), which fits 16 bits, and 128 becomes 0. The inner loop runs once at 8000 and
    // twice at 16000; a rate below 8000 would give no samples at all.
    for (uint8_t s : sound)
        for (int n = 0; n < rate / 8000; n++) out.push_back(static_cast<int16_t>((s - 128) * 200));
    return out;
}

// Writes a mono 16-bit PCM file with the plain 44-byte header, built in memory and written in one
// go.
void write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; i++) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(static_cast<char>(v & 0xff));
        s.push_back(static_cast<char>(v >> 8));
    };
    std::string w = "RIFF";
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    // The RIFF size counts all that follows it, which is the 44-byte header less its first 8
    // bytes, plus the data. For 8000 samples the data is 16000 bytes and this field 16036.
    u32(w, 36 + data);
    w += "WAVEfmt ";
    u32(w, 16);
    // Format 1 is uncompressed PCM, and the second 1 is the channel count. The later fields follow
    // from them: two bytes a sample make rate * 2 bytes a second and blocks of 2 bytes.
    u16(w, 1);
    u16(w, 1);
    u32(w, static_cast<uint32_t>(rate));
    u32(w, static_cast<uint32_t>(rate * 2));
    u16(w, 2);
    u16(w, 16);
    w += "data";
    u32(w, data);
    // The samples go out in the machine's own byte order, which matches the format on a
    // little-endian machine.
    w.append(reinterpret_cast<const char*>(samples.data()), data);
    // The stream is a temporary, closed at the end of this statement, so the file is whole when
    // the caller hands its path to a dialog.
    std::ofstream(path, std::ios::binary) << w;
}

// Turns expected frames into the bytes chain() should give. The chip matters because the same
// frames are laid out differently for each pitch width; it must be the one the document is
// expected to have.
std::string bytes_of(const std::vector<LpcFrame>& frames, ChipId chip = ChipId::tms5220) {
    std::vector<uint8_t> b;
    EXPECT_TRUE(frames_to_bytes(frames, b, chip));
    return {b.begin(), b.end()};
}

// The tests open a dialog from its menu action, fill in its widgets by object name, click, and
// wait for it to close. What the dialog should have made is worked out by calling the encoder
// directly with the same options.
class RecordingDialogs : public DesktopEditor {
  protected:
    // Gives null when the main window has no dialog of that name, so callers assert on the result
    // before using it. They keep it in a QPointer, which turns null if the dialog is deleted on
    // closing.
    QDialog* open(const char* item, const char* name) {
        action(item)->trigger();
        ui_wait(5);
        auto* d = window()->findChild<QDialog*>(QString::fromLatin1(name));
        EXPECT_TRUE(d && d->isVisible()) << name;
        return d;
    }
    // Waits, events running, until the dialog has closed (at most 20 s).
    bool closes(const QPointer<QDialog>& d) {
        // A deleted dialog and a hidden one both count as closed. If the time runs out with the
        // dialog still showing, the result is false and the caller's assertion stops the test.
        for (int i = 0; i < 4000 && d && d->isVisible(); i++) ui_wait(5);
        return !d || !d->isVisible();
    }
};

}  // namespace

TEST_F(RecordingDialogs, AnImportedRecordingBecomesANewUndoableDocument) {
    const std::string wav = (dir / "voice.wav").string();
    write_wav(wav, speech_samples(8000), 8000);
    load(std::string(BRANTHOLM_LPC) + "/hello.lpc");
    const std::string before = chain();
    std::vector<float> speech;
    std::string error;
    ASSERT_TRUE(read_speech(wav, speech, error)) << error;
    EncoderOptions options(ChipId::tms5220);
    // These two options are set again in the dialog below. The comparison with this direct
    // encoding then shows that the dialog hands them on.
    options.gain = 1;
    options.trim = true;
    const std::vector<LpcFrame> expected = encode_speech(speech, options);

    QPointer<QDialog> d = open("file.import_recording", "import_dialog");
    ASSERT_TRUE(d);
    dialog_child<QLineEdit>(d, "path")->setText(QString::fromStdString(wav));
    dialog_child<QSpinBox>(d, "gain")->setValue(1);
    // A click toggles the box, so this counts on trimming being off when the dialog opens.
    dialog_click(d, "trim");
    dialog_click(d, "import");
    ASSERT_TRUE(closes(d));
    EXPECT_EQ(chain(), bytes_of(expected));
    EXPECT_TRUE(document_untitled());
    EXPECT_EQ(document_name(), "voice.lpc");
    EXPECT_TRUE(kept_recording().present);
    EXPECT_EQ(kept_recording().path, wav);
    // Exact equality of floats is right here: both sides are the same file read in the same way,
    // so no rounding can differ.
    EXPECT_EQ(kept_recording().samples, speech);
    // The sound view shows the recording in its compare row.
    ASSERT_NE(sound_view(), nullptr);
    const CompareAnalysis* compared = sound_view()->compare();
    ASSERT_NE(compared, nullptr);
    EXPECT_EQ(compared->name.toStdString(), "voice.wav");
    EXPECT_EQ(compared->recording.rate, 8000);
    EXPECT_EQ(compared->recording.samples, speech);
    EXPECT_FALSE(sound_view()->layout().compare.isEmpty());
    EXPECT_TRUE(action("view.play_recording")->isEnabled());
    // One undo has to take back the whole import. It also brings back the document as loaded, so
    // the second import below needs no answer about unsaved changes.
    action("edit.undo")->trigger();
    ui_wait(5);
    EXPECT_EQ(chain(), before);

    // For another chip: the encoder's frames in that chip's tables and layout.
    d = open("file.import_recording", "import_dialog");
    ASSERT_TRUE(d);
    dialog_child<QLineEdit>(d, "path")->setText(QString::fromStdString(wav));
    QComboBox* chip = dialog_child<QComboBox>(d, "chip");
    // The entry is found by the chip stored with it, so the test does not depend on the order or
    // wording of the list.
    chip->setCurrentIndex(chip->findData(static_cast<int>(ChipId::tms5100)));
    dialog_click(d, "import");
    ASSERT_TRUE(closes(d));
    // Only the chip is given: the gain and trimming chosen for the first import are expected to be
    // back at their defaults in a new dialog.
    EncoderOptions in_chip(ChipId::tms5100);
    std::vector<LpcFrame> converted = encode_speech(speech, in_chip);
    EXPECT_EQ(chain(), bytes_of(converted, ChipId::tms5100));
    // The new document is read as that chip; undo gives the old document and its chip back.
    EXPECT_EQ(document_chip(), ChipId::tms5100);
    EXPECT_EQ(static_cast<size_t>(frame_table.frame_count), converted.size());
    action("edit.undo")->trigger();
    ui_wait(5);
    EXPECT_EQ(document_chip(), ChipId::tms5220);
}

TEST_F(RecordingDialogs, AnImportAsksFirstAboutUnsavedChangesAndAnnulerKeepsBoth) {
    const std::string wav = (dir / "voice.wav").string();
    write_wav(wav, speech_samples(8000), 8000);
    load(put("v.lpc", VOICED_CHAIN));
    ui_click(dlg, ID_ENERGY_UP);
    const std::string edited = chain();
    QPointer<QDialog> d = open("file.import_recording", "import_dialog");
    ASSERT_TRUE(d);
    dialog_child<QLineEdit>(d, "path")->setText(QString::fromStdString(wav));
    // Emptied so that the count of one below covers only what this import asks.
    ui_boxes().clear();
    ui_answer_box("Annuler");
    dialog_click(d, "import");
    // The question comes some time after the click, so this waits until the queued answer has been
    // taken, at most 20 s. The short wait after it lets the dialog finish dealing with the answer.
    for (int i = 0; i < 4000 && ui_answers_pending() > 0; i++) ui_wait(5);
    ui_wait(20);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_EQ(ui_boxes()[0].text, "Enregistrer les modifications de v.lpc ?");
    // The document is as it was, and the dialog is still there to try again.
    EXPECT_EQ(chain(), edited);
    EXPECT_EQ(document_path(), dir / "v.lpc");
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_TRUE(dialog_child<QPushButton>(d, "import")->isEnabled());
    // The second try uses the same dialog, whose path is still filled in, and this time lets the
    // edit go.
    ui_answer_box("Ne pas enregistrer");
    dialog_click(d, "import");
    ASSERT_TRUE(closes(d));
    EXPECT_TRUE(document_untitled());
    EXPECT_EQ(document_name(), "voice.lpc");
}

// A sound file opened (Ouvrir, or a drop, a recent file: open_path) goes to the import: the
// question about unsaved changes comes once, before the file is chosen, and its answers do
// what they do before a chain file is opened.
TEST_F(RecordingDialogs, OpeningARecordingAsksAboutUnsavedChangesOnce) {
    const std::string wav = (dir / "voice.wav").string();
    write_wav(wav, speech_samples(8000), 8000);
    const struct {
        const char* answer;
        bool imported;  // the import dialog opens and its chain becomes the document
        bool saved;     // the edited chain is in v.lpc
    } cases[] = {{"Enregistrer", true, true}, {"Ne pas enregistrer", true, false}, {"Annuler", false, false}};
    // Three answers by two ways of opening, six runs in all. Each run begins by writing v.lpc
    // anew, since the run that saves leaves the edited chain in it.
    for (bool by_path : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(by_path ? "open_path, " : "Ouvrir, ") + c.answer);
            const std::string v = put("v.lpc", VOICED_CHAIN);
            browse(v);
            // An earlier run can leave a modified document, such as the edited chain kept by
            // Annuler. An answer is queued only then; queued without a question, it would be taken
            // by a later box.
            if (document_modified()) ui_answer_box("Ne pas enregistrer");
            ui_click(dlg, ID_LOAD);
            ui_wait(5);
            ui_click(dlg, ID_ENERGY_UP);
            const std::string edited = chain();
            ASSERT_TRUE(document_modified());
            ui_boxes().clear();
            // Answers are used in the order they are queued: first the one about unsaved changes,
            // then the one to the offer to import. Annuler ends the matter, so nothing more is
            // queued for it.
            ui_answer_box(c.answer);
            if (c.imported) {
                if (!by_path) ui_answer_chooser(wav);
                ui_answer_box("Oui");  // "L'ouvrir avec Importer un enregistrement ?"
            }
            if (by_path) {
                // False even when the import dialog opens, because the sound file itself has not
                // become the document.
                EXPECT_FALSE(open_path(wav.c_str()));
            } else {
                action("file.open")->trigger();
            }
            ui_wait(5);
            ASSERT_EQ(ui_answers_pending(), 0);
            QPointer<QDialog> d = window()->findChild<QDialog*>(QStringLiteral("import_dialog"));
            ASSERT_EQ(d && d->isVisible(), c.imported);
            if (c.imported) {
                // Answers a second question, should one come, instead of waiting for ever.
                ui_answer_box("Ne pas enregistrer");
                dialog_click(d, "import");
                ASSERT_TRUE(closes(d));
                ui_wait(20);
                // The spare answer must be the one still waiting, which shows that no second
                // question came. Dropping it also keeps it from answering a box in the next run.
                EXPECT_EQ(ui_drop_answers(), 1);
            }
            int questions = 0;
            // Each comparison adds 1 when the text is the question and 0 otherwise, so the offer
            // to import is not counted.
            for (const UiBox& b : ui_boxes()) questions += b.text == "Enregistrer les modifications de v.lpc ?";
            EXPECT_EQ(questions, 1);
            EXPECT_EQ(slurp(v), c.saved ? edited : VOICED_CHAIN);
            if (c.imported) {
                EXPECT_TRUE(document_untitled());
                EXPECT_EQ(document_name(), "voice.lpc");
            } else {
                EXPECT_EQ(chain(), edited);
                EXPECT_EQ(document_path(), fs::path(v));
            }
        }
    }
}

TEST_F(RecordingDialogs, PourChoosesThePlayerAndIsRememberedByTheNextDialog) {
    const std::string wav = (dir / "voice.wav").string();
    write_wav(wav, speech_samples(8000), 8000);
    std::vector<float> speech;
    std::string error;
    ASSERT_TRUE(read_speech(wav, speech, error)) << error;
    const struct {
        EncoderTarget target;
        const char* label;
    } cases[] = {{EncoderTarget::talkie, "Arduino (Talkie)"},
                 {EncoderTarget::brantholm, "la synthèse brantholm"},
                 {EncoderTarget::chip, "la puce"}};
    // The first dialog should show the encoder's own default. After that, each dialog should show
    // the choice made in the run before.
    EncoderTarget previous = EncoderOptions(ChipId::tms5220).target;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QPointer<QDialog> d = open("file.import_recording", "import_dialog");
        ASSERT_TRUE(d);
        dialog_child<QLineEdit>(d, "path")->setText(QString::fromStdString(wav));
        QComboBox* target = dialog_child<QComboBox>(d, "target");
        ASSERT_EQ(target->count(), 3);
        EXPECT_EQ(target_of(target), previous);  // the choice made last time
        // Found by its label rather than its stored value, so the French wording is checked too;
        // the next line checks that the label stands for the right target.
        target->setCurrentIndex(target->findText(QString::fromUtf8(c.label)));
        ASSERT_EQ(target_of(target), c.target);
        QComboBox* chip = dialog_child<QComboBox>(d, "chip");
        chip->setCurrentIndex(chip->findData(static_cast<int>(ChipId::tms5200)));
        // The last import is an unsaved document: the new one asks before it takes its place.
        if (document_modified()) ui_answer_box("Ne pas enregistrer");
        dialog_click(d, "import");
        ASSERT_TRUE(closes(d));
        // The dialog is set to the TMS5200 in every run, but the Talkie target overrides that. Its
        // chain is expected in the TMS5220 layout, while the two other targets keep the TMS5200.
        EncoderOptions options(c.target == EncoderTarget::talkie ? ChipId::tms5220 : ChipId::tms5200);
        options.target = c.target;
        EXPECT_EQ(document_chip(), options.chip);  // the player reads the tms5220 layout
        EXPECT_EQ(chain(), bytes_of(encode_speech(speech, options), options.chip));
        EXPECT_EQ(desktop_settings().value(QStringLiteral("encoder/target")).toString().toStdString(),
                  target_name(c.target));
        previous = c.target;
    }
    // The microphone's dialog opens on the same choice.
    QPointer<QDialog> d = open("file.record", "record_dialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(target_of(dialog_child<QComboBox>(d, "target")), previous);
}

TEST_F(RecordingDialogs, ComparerSaysTheEstimateAndPlaysTheRecordingThenTheChain) {
    const std::string wav = (dir / "voice.wav").string();
    write_wav(wav, speech_samples(8000), 8000);
    std::vector<float> speech;
    std::string error;
    ASSERT_TRUE(read_speech(wav, speech, error)) << error;
    QPointer<QDialog> d = open("file.import_recording", "import_dialog");
    ASSERT_TRUE(d);
    dialog_child<QLineEdit>(d, "path")->setText(QString::fromStdString(wav));
    QComboBox* target = dialog_child<QComboBox>(d, "target");
    target->setCurrentIndex(target->findData(static_cast<int>(EncoderTarget::chip)));
    QLabel* summary = dialog_child<QLabel>(d, "summary");
    // Collects the samples given to the headless device. The capture is set before the click, or
    // the start of the sound would be missed.
    std::vector<uint8_t> heard;
    wave_out_select(WaveBackend::Headless, HeadlessPace::Instant);
    wave_out_headless_capture(&heard);
    dialog_click(d, "compare");
    // The frame count appears in the summary once the encoding is done. Only then is it worth
    // waiting for the sound to end.
    for (int i = 0; i < 4000 && !summary->text().contains(QStringLiteral("trames")); i++) ui_wait(5);
    for (int i = 0; i < 2000 && sample_playing(); i++) ui_wait(5);
    // Ends the capture while the vector still exists, since the device was given a pointer to this
    // local.
    wave_out_headless_capture(nullptr);
    const QString said = summary->text();
    const std::vector<LpcFrame> frames = encode_speech(speech, EncoderOptions(ChipId::tms5220));
    const double estimate = target_intelligibility(speech, frames, EncoderTarget::chip, ChipId::tms5220);
    ASSERT_GT(estimate, 0.5);
    EXPECT_EQ(said, encoding_summary(frames, estimate, EncoderTarget::chip));
    // The figure is written the French way, with a decimal comma, so an estimate below one starts
    // with "0,".
    EXPECT_TRUE(said.contains(QString::fromUtf8(" ; intelligibilité estimée 0,"))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral(" sur la puce"))) << said.toStdString();
    // The recording, a pause, then the chain as the chip plays it, at the recording's loudness.
    const std::vector<uint8_t> played = compare_sound(speech, frames, EncoderTarget::chip, ChipId::tms5220);
    // The recording, 3200 samples of pause (0.4 s at 8000 Hz), then 200 samples for each frame and
    // for one more. A chain of 50 frames gives 51 * 200 = 10200 samples.
    ASSERT_EQ(played.size(), speech.size() + 3200 + (frames.size() + 1) * 200);
    // The capture may be one sample short of the whole sound. The comparison that follows leaves
    // out the last sample, so it does not read past the end of heard.
    ASSERT_GE(heard.size() + 1, played.size());
    EXPECT_TRUE(std::equal(played.begin(), played.begin() + static_cast<long>(played.size() - 1), heard.begin()));
    for (size_t i = 0; i < 3200; i++) ASSERT_EQ(played[speech.size() + i], 128);
    // Root mean square around 128, the middle of unsigned 8-bit sound. Taken around 0, the
    // constant offset would hide any difference in loudness.
    auto level = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; i++) sum += (played[i] - 128.0) * (played[i] - 128.0);
        return std::sqrt(sum / static_cast<double>(to - from));
    };
    const double before = level(0, speech.size()), after = level(speech.size() + 3200, played.size());
    // The two parts may differ in level by a fifth at most, a ratio from 0.8 to 1.2.
    EXPECT_NEAR(after / before, 1.0, 0.2);
    // Importer opens the chain that was compared, and closes.
    dialog_click(d, "import");
    ASSERT_TRUE(closes(d));
    EXPECT_EQ(chain(), bytes_of(frames));
}

TEST_F(RecordingDialogs, AChainImportedForAPlayerShowsNoMarkWhenPlayedThere) {
    // A reading when the human recordings are installed, else a loud vowel; made "Pour : la
    // puce" and "Pour : Arduino (Talkie)" with the defaults, each shows no saturating or
    // whistling frame in the view set to that player.
    std::string wav = "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0870.wav";
    if (!std::filesystem::exists(wav)) {
        const int k[11] = {0, -480, 420, -300, 200, -100, 80, -50, 40, -20, 10};
        std::vector<int16_t> loud;
        // Scales samples within -1 to 1 to 16 bits; 32767 rather than 32768 keeps a sample of
        // exactly 1 from overflowing.
        for (float v : synthetic_vowel(1.5, 80, k, 0.95)) loud.push_back(static_cast<int16_t>(v * 32767));
        wav = (dir / "loud.wav").string();
        write_wav(wav, loud, 8000);
    }
    const struct {
        EncoderTarget target;
        PlaybackModel model;
    } cases[] = {{EncoderTarget::chip, PlaybackModel::chip}, {EncoderTarget::talkie, PlaybackModel::talkie}};
    for (const auto& c : cases) {
        SCOPED_TRACE(target_name(c.target));
        // Set before the import, so that the marks are worked out for the player this chain is
        // made for.
        set_editor_model(c.model);
        QPointer<QDialog> d = open("file.import_recording", "import_dialog");
        ASSERT_TRUE(d);
        dialog_child<QLineEdit>(d, "path")->setText(QString::fromStdString(wav));
        QComboBox* target = dialog_child<QComboBox>(d, "target");
        target->setCurrentIndex(target->findData(static_cast<int>(c.target)));
        // The last import is an unsaved document: the new one asks before it takes its place.
        if (document_modified()) ui_answer_box("Ne pas enregistrer");
        dialog_click(d, "import");
        ASSERT_TRUE(closes(d));
        // Settled before the status is read, so that the text speaks of this chain and not of
        // marks still being worked out.
        model_marks_settle();
        EXPECT_EQ(model_marks_status().toStdString(), "Aucune trame ne sature ni ne siffle");
    }
    // The model belongs to the editor and not to the dialog, so it is set here once the loop has
    // gone through its players.
    set_editor_model(PlaybackModel::brantholm);
}

TEST_F(RecordingDialogs, AFileThatIsNoRecordingIsSaidAndChangesNothing) {
    load(std::string(BRANTHOLM_LPC) + "/hello.lpc");
    const std::string before = chain();
    // The number of undo steps is compared as well as the chain, which would catch a step added
    // even though the bytes are the same.
    const int steps = document_undo_count();
    QPointer<QDialog> d = open("file.import_recording", "import_dialog");
    ASSERT_TRUE(d);
    dialog_child<QLineEdit>(d, "path")->setText(QString::fromStdString(put("notes.txt", "not a sound file\n")));
    ui_answer_box("OK");
    dialog_click(d, "import");
    // Waits at most 10 s for the box to be answered; the check after it fails if no box ever came.
    for (int i = 0; i < 2000 && ui_answers_pending() > 0; i++) ui_wait(5);
    EXPECT_EQ(ui_answers_pending(), 0);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(document_undo_count(), steps);
    EXPECT_TRUE(d && d->isVisible());
    EXPECT_TRUE(dialog_child<QPushButton>(d, "import")->isEnabled());
    dialog_click(d, "cancel");
}

TEST_F(RecordingDialogs, ATakeFromTheMicrophoneIsMeteredAndEncoded) {
    const std::string raw = (dir / "mic.raw").string();
    // The rate must be one the helper can make, since the device reads these bytes as they are,
    // with no header to tell it the rate.
    std::vector<int16_t> input = speech_samples(RECORD_RATE);
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size() * 2));
    setenv("SDL_DISKAUDIOFILEIN", raw.c_str(), 1);
    // About six times faster than real time, so that the meter sees the speech go by.
    setenv("SDL_DISKAUDIODELAY", "5", 1);

    QPointer<QDialog> d = open("file.record", "record_dialog");
    ASSERT_TRUE(d);
    EXPECT_FALSE(dialog_child<QPushButton>(d, "encode")->isEnabled());
    dialog_click(d, "start");
    int loudest = 0;
    const double seconds = static_cast<double>(input.size()) / RECORD_RATE;
    // Runs until the recorder holds as much time as the input lasts, or for about 10 s. The level
    // goes up and down with the speech, so the highest value seen is kept.
    for (int i = 0; i < 2000 && recorder_seconds() < seconds; i++) {
        ui_wait(5);
        loudest = std::max(loudest, dialog_child<QProgressBar>(d, "level")->value());
    }
    dialog_click(d, "stop");
    // Put back at once, so that sound opened later is not slowed by this pacing.
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    EXPECT_GT(loudest, 10);
    // The take can run on past the end of the input before the stop takes effect, so it may be
    // longer, and only the part that came from the file is compared.
    ASSERT_GE(recorder_samples().size(), input.size());
    // Dividing a 16-bit value by 32768, a power of two, is exact in a float (16384 becomes 0.5),
    // so the samples can be compared without a tolerance.
    for (size_t i = 0; i < input.size(); i++) ASSERT_EQ(recorder_samples()[i], input[i] / 32768.0f) << i;

    std::vector<float> speech;
    std::string error;
    // The expected chain is made from the whole take, with whatever was recorded after the input,
    // because that is what the dialog encodes.
    ASSERT_TRUE(speech_from_interleaved(recorder_samples(), 1, RECORD_RATE, speech, error)) << error;
    const std::vector<LpcFrame> expected = encode_speech(speech, EncoderOptions(ChipId::tms5220));
    ASSERT_TRUE(dialog_child<QPushButton>(d, "encode")->isEnabled());
    dialog_click(d, "encode");
    ASSERT_TRUE(closes(d));
    EXPECT_EQ(chain(), bytes_of(expected));
    EXPECT_EQ(document_name(), "micro.lpc");
    EXPECT_TRUE(kept_recording().present);
    // The take is kept as a file too, which reads back as the take.
    std::vector<float> kept;
    ASSERT_TRUE(read_speech(kept_recording().path, kept, error)) << kept_recording().path << ": " << error;
    // Exact equality: writing the take to a file and reading it back may not change a single
    // sample.
    EXPECT_EQ(kept, speech);
    ASSERT_NE(sound_view()->compare(), nullptr);
    EXPECT_EQ(sound_view()->compare()->recording.samples, speech);
}

TEST_F(RecordingDialogs, NoSoundDeviceIsSaidInFrenchWithItsAccents) {
    // A sound system that cannot start: no device at all.
    wave_out_shutdown();
    // SDL reads the driver's name when its audio starts, so the sound system has to be shut down
    // before this for the false name to count.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    QPointer<QDialog> d = open("file.record", "record_dialog");
    ASSERT_TRUE(d);
    ui_answer_box("OK");
    dialog_click(d, "start");
    // The working driver is put back before the assertions, which may leave the test early. The
    // shutdown after it makes the next use of sound start afresh with that driver.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    wave_out_shutdown();
    ASSERT_FALSE(ui_boxes().empty());
    const std::string text = ui_boxes().back().text;
    // Searching backwards from position 0 can only match at the start, so the message has to begin
    // with these words; more may follow them.
    EXPECT_EQ(text.rfind("Aucun micro utilisable : Aucun périphérique audio utilisable.", 0), 0u) << text;
    // A question mark would be the trace of an accented letter lost in a conversion, as the
    // message itself asks nothing.
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    dialog_click(d, "cancel");
}
