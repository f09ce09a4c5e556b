// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/document_change.h"

#include <utility>
#include <vector>

namespace {

// Keeps a list of listeners and calls them in order with the flags of each change, the place meant
// for the list being readable through document_list_place during the calls. Ids come from a
// growing counter and are not reused, so removing a listener cannot hit a later one.
struct Listening {
    int id;
    DocumentListener listener;
};

// Who listens to the document, and the change being told.
struct Listeners {
    std::vector<Listening> listeners;
    int next_id = 0;
    ListPlace place;
    FrameSpan span;
    PlaybackRequests playback;
};

// Never destroyed: a handle that outlives main (a static one) may still stop listening.
Listeners& bus = *new Listeners;

void unlisten(int id) {
    for (auto it = bus.listeners.begin(); it != bus.listeners.end(); ++it) {
        if (it->id == id) {
            bus.listeners.erase(it);
            return;
        }
    }
}

} // namespace

DocumentListening& DocumentListening::operator=(DocumentListening&& other) noexcept {
    if (this != &other) {
        stop();
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void DocumentListening::stop() {
    if (m_id != 0) unlisten(m_id);
    m_id = 0;
}

DocumentListening document_listen(DocumentListener listener) {
    bus.listeners.push_back({++bus.next_id, std::move(listener)});
    return DocumentListening(bus.next_id);
}

DocumentListening document_listen_first(DocumentListener listener) {
    bus.listeners.insert(bus.listeners.begin(), {++bus.next_id, std::move(listener)});
    return DocumentListening(bus.next_id);
}

void document_announce(unsigned changed) { document_announce(changed, ListPlace{}, FrameSpan{}); }

ListPlace document_list_place() { return bus.place; }
FrameSpan document_changed_frames() { return bus.span; }

void document_announce(unsigned changed, ListPlace where, FrameSpan frames) {
    if (changed == 0) return;
    // A listener may announce a change of its own.
    ListPlace outer = bus.place;
    FrameSpan outer_span = bus.span;
    bus.place = where;
    bus.span = frames;
    // A copy: a listener may start or stop listening while it is told.
    std::vector<Listening> told = bus.listeners;
    for (const Listening& l : told) {
        bool still = false;
        for (const Listening& now : bus.listeners)
            still = still || now.id == l.id;
        if (still) l.listener(changed);
    }
    bus.place = outer;
    bus.span = outer_span;
}

void document_playback_requests(PlaybackRequests answer) { bus.playback = std::move(answer); }

void document_ask_playback(PlaybackRequest request) {
    if (bus.playback) bus.playback(request);
}
