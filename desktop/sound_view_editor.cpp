// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/sound_view_editor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/chain_analysis.h"
#include "audio/sample_player.h"
#include "audio/wave_ring.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "desktop/sound_view_layout.h"
#include "hardware/model_trace.h"
#include "hardware/playback_model.h"
#include "desktop/warning_box.h"
#include "desktop/sound_view_widget.h"
#include "platform/qt/dialog_window.h"
#include "platform/window_services.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/document_change.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"
#include "editor/playback_controls.h"
#include "editor/selection_play.h"
#include "editor/model_playback.h"

namespace {

// The list shows the range's tint again.
void repaint_list() {
    if (auto* items = qobject_cast<QAbstractItemView*>(widgetOf(list_box))) items->viewport()->update();
}

// The sound of `render` in place of the synthesizer's, frame for frame: each frame's 200
// samples from where the model began it (the chip's lead-in before the first frame is left
// out; a frame the model cut short or never reached is silent), and its clip count.
void take_model_sound(ChainSound& sound, const ModelRender& render) {
    const size_t frames = sound.frames.size();
    std::fill(sound.samples.begin(), sound.samples.end(), uint8_t{128});
    for (size_t j = 0; j < frames; j++) {
        FrameTrack& t = sound.frames[j];
        t.clipped_samples = 0;
        if (j >= render.frame_start.size()) continue;
        const size_t from = static_cast<size_t>(render.frame_start[j]);
        const size_t end = j + 1 < render.frame_start.size() ? static_cast<size_t>(render.frame_start[j + 1])
                                                              : render.samples.size();
        const size_t n = std::min<size_t>({FRAME_SAMPLES, end > from ? end - from : 0,
                                           render.samples.size() > from ? render.samples.size() - from : 0});
        std::copy_n(render.samples.begin() + static_cast<std::ptrdiff_t>(from), n,
                    sound.samples.begin() + static_cast<std::ptrdiff_t>(j * FRAME_SAMPLES));
        if (j < render.frames.size()) t.clipped_samples = render.frames[j].clipped + render.frames[j].wrapped;
    }
}

class Follower final : public QObject {
  public:
    Follower(QWidget* window, SoundView* view) : QObject(window), m_window(window), m_view(view) {
        // The chain is analysed again when the document says its bytes or its chip changed
        // (the sound depends on nothing else); the timer follows the list's selection and
        // the sound.
        m_listening = document_listen([this](unsigned changed) {
            if (changed & (DocumentChange::bytes | DocumentChange::chip)) m_changed = true;
        });
        connect(&m_timer, &QTimer::timeout, this, [this] { follow(); });
        m_timer.start(15);
    }
    ~Follower() override {
        if (m_worker.joinable()) m_worker.join();
    }

    // The chain goes first: when it has been closed, m_shown is already empty by the time
    // followSound() looks at it.
    void follow() {
        followChain();
        followList();
        followSound();
    }

    // A change that came during an analysis leaves m_changed set, so this stays false after
    // finished() until that change has been analysed too.
    bool settled() const { return !m_busy && !chainChanged(); }

    void showCompare(std::shared_ptr<const CompareAnalysis> c) { m_view->setCompare(std::move(c)); }

  private:
    static int chainRate() { return IsDlgButtonChecked(main_dialog, ID_HIGH_RATE) != BST_UNCHECKED ? 10000 : 8000; }

    // A change announced since the last analysis began, or another sample rate or playback
    // model chosen.
    bool chainChanged() const {
        bool open = chain_is_open();
        return m_changed || open != m_open || (open && (chainRate() != m_rate || editor_model() != m_model));
    }

    void followChain() {
        if (m_busy || !chainChanged()) return;
        m_changed = false;
        m_open = chain_is_open();
        m_rate = chainRate();
        m_chip = document_chip();
        const PlaybackModel before_model = m_model;
        m_model = editor_model();
        if (!m_open) {
            m_bytes.clear();
            m_shown.reset();
            m_view->setAnalysis(nullptr, true);
            return;
        }
        m_bytes.assign(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
        // The whole analysis on a worker: the synthesizer's part runs on a voice of its own,
        // from the frame the edit reached on when the chain shown is the one edited.
        m_busy = true;
        // The last analysis serves again only for the same model's sound.
        std::shared_ptr<const ChainAnalysis> before = before_model == m_model ? m_shown : nullptr;
        // Another model's sound comes from its last render brought up to date; only the
        // worker touches the trace while it runs.
        m_worker = std::thread([this, before, trace = m_trace, bytes = m_bytes, rate = m_rate, chip = m_chip,
                                model = m_model] {
            ChainSound sound;
            // The frames' tracks and the synthesizer's states come from the analysis for
            // every model (an analysis of the same model's sound serves again for those).
            analyse_chain(bytes.data(), static_cast<int>(bytes.size()), rate, ANALYSIS_VOLUME, sound, chip,
                          before ? &before->sound : nullptr);
            if (model != PlaybackModel::brantholm) {
                model_trace_update({model, chip, ANALYSIS_VOLUME}, bytes.data(), static_cast<int64_t>(bytes.size()),
                                   *trace);
                take_model_sound(sound, trace->render);
            }
            auto next = std::make_shared<ChainAnalysis>();
            if (before && before->sound.rate == sound.rate && before->sound.chip == sound.chip) {
                *next = *before;
                std::vector<uint8_t> old = std::move(next->sound.samples);
                next->sound = std::move(sound);
                update_derived(*next, old);
            } else {
                next->sound = std::move(sound);
                analyse_derived(*next);
            }
            QMetaObject::invokeMethod(this, [this, next] { finished(next); }, Qt::QueuedConnection);
        });
    }

    void finished(std::shared_ptr<const ChainAnalysis> next) {
        // The posting is the worker's last act, so this hardly waits. The join must come before
        // followChain() assigns a new thread to m_worker.
        m_worker.join();
        m_busy = false;
        // True for the first result, and again after a closed chain has emptied m_shown.
        bool first = m_shown == nullptr;
        m_shown = std::move(next);
        m_view->setAnalysis(m_shown, first);
        m_listSeen = -2;  // the highlight follows the list again
    }

    void followList() {
        if (list_selection == m_listSeen) return;
        m_listSeen = list_selection;
        const FrameRange& r = document_frame_range();
        if (r.first >= 0 && (list_selection < r.first || list_selection > r.last)) document_frame_range() = {-1, -1};
        if (document_frame_range().first >= 0)
            m_view->setSelection(document_frame_range().first, document_frame_range().last, true);
        else
            m_view->setSelection(list_selection, list_selection, true);
        repaint_list();
    }

    void followSound() {
        if (!m_shown || free_slots() >= WAVE_SLOTS) {
            m_view->setCursorSample(-1);
            m_played = -1;
            return;
        }
        int32_t played = wave_ring.buffers_played;
        if (played != m_played) {
            m_played = played;
            m_since.restart();
        }
        // Inside the frame sounding now, by the clock; never past it.
        int rate = static_cast<int>(wave_ring.format.nSamplesPerSec);
        int64_t within = std::min<int64_t>(FRAME_SAMPLES - 1, m_since.elapsed() * rate / 1000);
        // A pass through another model: the frame whose start its samples reached.
        const int64_t frame = model_pass_running() ? model_pass_line(played) : sounding_first_frame() + played;
        m_view->setCursorSample(frame * FRAME_SAMPLES + within);
    }

    QWidget* m_window;
    SoundView* m_view;
    QTimer m_timer;
    DocumentListening m_listening;
    bool m_changed = true;  // the chain as it stands has not been analysed yet
    bool m_open = false;
    int m_rate = 0;
    ChipId m_chip = ChipId::tms5220;
    PlaybackModel m_model = PlaybackModel::brantholm;
    std::vector<uint8_t> m_bytes;
    std::shared_ptr<const ChainAnalysis> m_shown;
    std::shared_ptr<ModelTrace> m_trace = std::make_shared<ModelTrace>();  // another model's render
    std::thread m_worker;
    bool m_busy = false;
    int32_t m_listSeen = -2;
    int32_t m_played = -1;
    QElapsedTimer m_since;
};

// The window's sound view: the window it sits in, the view and the follower that feeds it
// (both the window's children).
struct WindowSoundView {
    QWidget* window = nullptr;
    SoundView* view = nullptr;
    Follower* follower = nullptr;
};

WindowSoundView parts;

// Callers set frame_range first, since followList() checks the new selection against it. The list
// is repainted even when the line stays the same, because the range's tint may have changed.
void select_line(int line) {
    SendMessageA(list_box, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    selection_sync();
    repaint_list();
}

void view_menu(const QPoint& at) {
    QMenu menu(parts.view);
    menu.addAction(QStringLiteral("Jouer la sélection"), [] { editor_command(ID_PLAY_SELECTION); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Comparer avec un enregistrement…"), [] { sound_view_compare_command(); });
    QAction* play_recording = menu.addAction(QStringLiteral("Écouter l'enregistrement"), [] { sound_view_play_recording(); });
    play_recording->setEnabled(parts.view->compare() != nullptr);
    menu.addAction(QStringLiteral("Exporter l'image…"), [] { sound_view_export_command(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Zoom avant"), [] { parts.view->zoom(1.5, parts.view->layout().plot.center().x()); });
    menu.addAction(QStringLiteral("Zoom arrière"), [] { parts.view->zoom(1 / 1.5, parts.view->layout().plot.center().x()); });
    menu.addAction(QStringLiteral("Tout afficher"), [] { parts.view->fitAll(); });
    menu.exec(at);
}

}  // namespace

void sound_view_attach(QWidget* window) {
    if (parts.view) return;
    parts.window = window;
    parts.view = new SoundView(window);
    parts.view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(parts.view, &QWidget::customContextMenuRequested, parts.view,
                     [](const QPoint& p) { view_menu(parts.view->mapToGlobal(p)); });
    QObject::connect(parts.view, &SoundView::frameClicked, parts.view, [](int frame) {
        document_frame_range() = {-1, -1};
        select_line(frame);
    });
    QObject::connect(parts.view, &SoundView::rangeSelected, parts.view, [](int first, int last) {
        int top = std::max(0, frame_table.frame_count - 1);
        document_frame_range() = {std::min(first, top), std::min(last, top)};
        select_line(document_frame_range().first);
    });
    parts.follower = new Follower(window, parts.view);
    sound_view_make_room(window, parts.view);
    parts.view->show();
    // The view and its follower are the window's children and go with it.
    QObject::connect(window, &QObject::destroyed, [] {
        parts.view = nullptr;
        parts.follower = nullptr;
        parts.window = nullptr;
    });
}

SoundView* sound_view() { return parts.view; }

void sound_view_follow() {
    if (parts.follower) parts.follower->follow();
}

void sound_view_settle() {
    if (!parts.follower) return;
    QElapsedTimer limit;
    limit.start();
    parts.follower->follow();
    while (!parts.follower->settled() && limit.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        parts.follower->follow();
    }
}

void sound_view_compare_command() {
    if (!parts.view) return;
    QString path = QFileDialog::getOpenFileName(
        parts.window, QStringLiteral("Comparer avec un enregistrement"), QString(),
        QStringLiteral("Enregistrements (*.wav *.flac *.ogg *.aiff *.aif *.au *.caf *.w64);;Tous les fichiers (*)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty()) sound_view_compare(path);
}

bool sound_view_compare(const QString& path) {
    if (!parts.view) return false;
    auto c = std::make_shared<CompareAnalysis>();
    std::string reason;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = read_recording(path.toLocal8Bit().toStdString(), c->recording, reason);
    if (ok) {
        c->name = path.section('/', -1);
        analyse_compare(*c);
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        QMessageBox::warning(parts.window, QStringLiteral("Erreur"),
                             QStringLiteral("Impossible de lire l'enregistrement %1 :\n%2")
                                 .arg(path.section('/', -1), reason_text(reason)));
        return false;
    }
    parts.follower->showCompare(std::move(c));
    editor_refresh();  // the items that need a recording
    return true;
}

bool sound_view_compare_samples(const QString& name, std::vector<float> samples, int rate) {
    if (!parts.view || rate <= 0) return false;
    auto c = std::make_shared<CompareAnalysis>();
    c->name = name;
    c->recording.rate = rate;
    c->recording.samples = std::move(samples);
    analyse_compare(*c);
    parts.follower->showCompare(std::move(c));
    editor_refresh();
    return true;
}

void sound_view_drop_compare() {
    if (parts.view && parts.view->compare()) parts.view->setCompare(nullptr);
}

void sound_view_export_command() {
    if (!parts.view) return;
    QString path = QFileDialog::getSaveFileName(parts.window, QStringLiteral("Exporter l'image"),
                                                QStringLiteral("chaine.png"), QStringLiteral("Images PNG (*.png)"),
                                                nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
    if (!sound_view_export(path))
        QMessageBox::warning(parts.window, QStringLiteral("Erreur"),
                             QStringLiteral("L'image n'a pas pu être écrite dans %1.").arg(path));
}

bool sound_view_export(const QString& path) {
    if (!parts.view) return false;
    sound_view_settle();
    return parts.view->picture().save(path, "PNG");
}

void sound_view_play_recording() {
    const CompareAnalysis* c = parts.view ? parts.view->compare() : nullptr;
    if (!c || c->recording.rate <= 0) return;
    stop_playback();
    // At its own rate where the device takes it, else by linear interpolation to the
    // nearest rate it takes; then to unsigned 8 bits.
    constexpr int RATE_MIN = 4000, RATE_MAX = 48000;
    const int rate = std::clamp(c->recording.rate, RATE_MIN, RATE_MAX);
    const std::vector<float>& in = c->recording.samples;
    double step = static_cast<double>(c->recording.rate) / static_cast<double>(rate);
    std::vector<uint8_t> out;
    for (double at = 0; at + 1 < static_cast<double>(in.size()); at += step) {
        auto i = static_cast<size_t>(at);
        double f = at - static_cast<double>(i);
        double v = in[i] * (1 - f) + in[i + 1] * f;
        out.push_back(static_cast<uint8_t>(std::clamp(128.0 + v * 127.0, 0.0, 255.0)));
    }
    std::string error;
    if (!sample_play(std::move(out), rate, error))
        QMessageBox::warning(parts.window, QStringLiteral("Erreur"),
                             QStringLiteral("L'enregistrement ne peut pas être écouté :\n%1")
                                 .arg(reason_text(error)));
}

