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

std::vector<Listening> listeners;
int next_id = 0;
ListPlace place;

} // namespace

int document_listen(DocumentListener listener) {
    listeners.push_back({++next_id, std::move(listener)});
    return next_id;
}

int document_listen_first(DocumentListener listener) {
    listeners.insert(listeners.begin(), {++next_id, std::move(listener)});
    return next_id;
}

void document_unlisten(int id) {
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->id == id) {
            listeners.erase(it);
            return;
        }
    }
}

void document_announce(unsigned changed) { document_announce(changed, ListPlace{}); }

ListPlace document_list_place() { return place; }

void document_announce(unsigned changed, ListPlace where) {
    if (changed == 0) return;
    ListPlace outer = place; // a listener may announce a change of its own
    place = where;
    // A copy: a listener may start or stop listening while it is told.
    std::vector<Listening> told = listeners;
    for (const Listening& l : told) {
        // The copy may still hold a listener that an earlier one has just removed; looking its id
        // up in the live list keeps it from being called. One added during the round waits for the
        // next announcement.
        bool still = false;
        for (const Listening& now : listeners)
            still = still || now.id == l.id;
        if (still) l.listener(changed);
    }
    place = outer;
}
