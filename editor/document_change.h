// SPDX-License-Identifier: GPL-3.0-or-later
// The document announces each change to whoever listens: the window's title and
// controls, the menus, the sound view, the marks. A change says what it touched, as a set
// of bits, and which frames: where they begin, how many went and how many came.
//
// Listeners run on the window thread, at once, in the order they started listening (the
// list first), after the change is complete (the bytes, the rows and the list as they now
// stand).
//
// What playback must do about a change (stop a pass still reading the chain, stop for
// another document, start a pass again through another chip) is not announced here: the
// document asks it of playback alone (document_playback_requests).
#pragma once

#include <cstdint>
#include <functional>

namespace DocumentChange {
inline constexpr unsigned bytes = 1u << 0;     // the chain's bytes
inline constexpr unsigned rows = 1u << 1;      // the frame table's rows
inline constexpr unsigned selection = 1u << 2; // the selected line or the list's top line
inline constexpr unsigned chip = 1u << 3;      // the chip the bytes are read as
inline constexpr unsigned file = 1u
                                 << 4; // which document, its file and name, whether it is modified
inline constexpr unsigned all = bytes | rows | selection | chip | file;
} // namespace DocumentChange

// Where the list's selection lands once its rows are listed again.
struct ListPlace {
    int32_t selection = 0; // the selected line
    int32_t top = -1;      // the list's top line; -1: where listing the rows leaves it
    bool fields = true;    // the edit boxes show that line's fields at once (false: at the next tick)
    bool closed = false;   // the document holds no chain: the list is emptied
};

// The frames a change touched: from frame `first` on, `removed` frames of the chain before
// it gave way to `added` frames; the frames before `first` are as they were, and so are
// those after the span (moved by added - removed). -1 in removed and added: every frame
// from `first` on may differ (a chain replaced whole, another chip, another document).
struct FrameSpan {
    int32_t first = 0;
    int32_t removed = -1;
    int32_t added = -1;
    bool whole() const { return removed < 0 || added < 0; }
};

using DocumentListener = std::function<void(unsigned changed)>;

// A listener's subscription: it is told until the handle is stopped or destroyed.
class DocumentListening {
  public:
    DocumentListening() = default;
    explicit DocumentListening(int id) : m_id(id) {}
    DocumentListening(DocumentListening&& other) noexcept : m_id(other.m_id) { other.m_id = 0; }
    DocumentListening& operator=(DocumentListening&& other) noexcept;
    DocumentListening(const DocumentListening&) = delete;
    DocumentListening& operator=(const DocumentListening&) = delete;
    ~DocumentListening() { stop(); }
    void stop();
    bool listening() const { return m_id != 0; }

  private:
    int m_id = 0;
};

// Starts calling `listener` on every change, until the handle returned goes.
[[nodiscard]] DocumentListening document_listen(DocumentListener listener);
// The same, told before every listener already listening (the list, whose rows the others read).
[[nodiscard]] DocumentListening document_listen_first(DocumentListener listener);
// Tells every listener that `changed` (DocumentChange bits) changed. No bits: nothing.
void document_announce(unsigned changed);
// The same for a change of the rows whose selection lands at `place`, and which touched
// the frames of `frames`.
void document_announce(unsigned changed, ListPlace place, FrameSpan frames = {});
// The place of the change being announced (line 0 and its fields when the change named none).
ListPlace document_list_place();
// The frames of the change being announced (every frame when the change named none).
FrameSpan document_changed_frames();

// What the document asks of playback before and after a change of the chain.
enum class PlaybackRequest {
    stop_reading, // the chain is about to change: a pass still reading it stops
    halt,         // whatever sounds stops (another document)
    restart,      // the chip is about to change: a pass under way stops...
    replay,       // ...and, the change made, starts again through the chip as it now stands
};
using PlaybackRequests = std::function<void(PlaybackRequest)>;
// Who answers the requests (playback, once, at start-up); null: nobody.
void document_playback_requests(PlaybackRequests answer);
void document_ask_playback(PlaybackRequest request);
