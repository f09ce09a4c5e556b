// SPDX-License-Identifier: GPL-3.0-or-later
// The editor started with a file that is not what it should be as its argument: the
// window opens, says why it cannot show a file, or shows it, and the view draws it.
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "desktop/sound_view_editor.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

std::string test_data(const std::string& name) {
    return slurp(fs::path(BRANTHOLM_SOURCE) / "tests" / "formats" / "data" / name);
}

// Opens the first word of a vocabulary whenever the word picker is up; a box that was
// not expected is kept and closed.
class PickFirstWord {
  public:
    PickFirstWord() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && ui_answers_pending() == 0) {
                unexpected.push_back(box->text().toStdString());
                box->done(0);
            }
            if (!modal || modal->objectName() != QStringLiteral("word_picker")) return;
            if (auto* open = modal->findChild<QPushButton*>(QStringLiteral("open")))
                QTest::mouseClick(open, Qt::LeftButton);
        });
        m_timer.start(5);
    }
    std::vector<std::string> unexpected;

  private:
    QTimer m_timer;
};

}  // namespace

TEST_F(DesktopEditor, StartingWithEveryHostileFileOpensTheWindowAndDrawsWhatItShows) {
    std::string random(3000, '\0');
    for (size_t i = 0; i < random.size(); i++) random[i] = static_cast<char>((i * 2654435761u) >> 13);
    struct Case {
        std::string name, bytes;
        bool make;
        bool box;  // a box says why the file is not shown, or what of it is not
    } cases[] = {
        {"missing.lpc", "", false, true},
        {"folder", "", false, true},
        {"empty.lpc", "", true, false},
        {"one.lpc", "\x05", true, false},
        {"big.lpc", std::string(70000, '\x5a'), true, true},
        {"nostop.lpc", "\xa9\x30\xd3\x23\xab\x9d", true, false},
        {"zeros.lpc", std::string(65536, '\0'), true, false},
        {"ones.lpc", std::string(65536, '\xff'), true, false},
        {"voix d'été €.lpc", VOICED_CHAIN, true, false},
        {"random.bin", random, true, true},  // the bytes after its stop code are counted
        {"vocabulary.h", test_data("vocabulary.h"), true, true},
        {"empty.h", "", true, false},
        {"empty.c", "const unsigned char sp[] = {};\n", true, false},
        {"comments.h", "// nothing but a comment\n", true, true},
        {"empty.py", "", true, false},
        {"words.py", "HELLO = [0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe]\nBYE = []\n", true, false},
        {"frames.txt", "frame energy pitch\n", true, true},
        {"hello.lpc", test_data("demo/hello.lpc"), true, false},
        {"numbers.lpc", test_data("demo/numbers.lpc"), true, false},
    };
    fs::create_directory(dir / "folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.make ? put(c.name, c.bytes) : (dir / c.name).string();
        DestroyWindow(dlg);
        frame_table.frame_count = 0;
        chain_buffer.chain_length = 0;
        PickFirstWord picker;
        size_t boxes = ui_boxes().size();
        if (c.box) ui_answer_box("OK");
        open_at_start(path.c_str());
        dlg = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
        // The file opens once the window runs: a box may come up before it is active.
        ui_wait(50);
        ui_activate(dlg);
        sound_view_settle();
        // What the view shows is what a picture of it holds.
        EXPECT_TRUE(sound_view_export(QString::fromStdString((dir / "view.png").string())));
        EXPECT_EQ(ui_boxes().size(), boxes + (c.box ? 1 : 0));
        EXPECT_EQ(picker.unexpected, std::vector<std::string>{});
        // Text that no chain format reads is refused, as a missing file is: nothing opens.
        const bool refused = c.name == "missing.lpc" || c.name == "folder" || c.name == "comments.h" ||
                             c.name == "frames.txt";
        if (!refused) {
            EXPECT_TRUE(document_is_open());
            EXPECT_FALSE(lines().empty());
        }
        open_at_start(nullptr);
    }
}
