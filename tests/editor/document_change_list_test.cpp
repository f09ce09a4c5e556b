// SPDX-License-Identifier: GPL-3.0-or-later
// The document's listener list, without a window: this binary links no Qt.
#include "editor/document_change.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(DocumentChangeList, ListenersAreToldInOrderUntilTheyStop) {
    std::vector<std::string> told;
    DocumentListening a = document_listen([&](unsigned c) { told.push_back("a" + std::to_string(c)); });
    DocumentListening b;
    // A listener that stops the next one while it is told: that one is not told any more.
    DocumentListening c = document_listen([&](unsigned changed) {
        told.push_back("c" + std::to_string(changed));
        b.stop();
    });
    b = document_listen([&](unsigned changed) { told.push_back("b" + std::to_string(changed)); });
    document_announce(DocumentChange::bytes | DocumentChange::chip);
    document_announce(0); // nothing changed: nobody is told
    a.stop();
    document_announce(DocumentChange::file);
    {
        // A handle that goes stops listening.
        DocumentListening gone = std::move(c);
    }
    EXPECT_FALSE(c.listening());
    document_announce(DocumentChange::rows);
    EXPECT_EQ(told, (std::vector<std::string>{"a9", "c9", "c16"}));
}

} // namespace

namespace {

// The list is told first whenever it started listening, with the place the change named.
TEST(DocumentChangeList, AFirstListenerIsToldBeforeTheOthersWithThePlaceOfTheChange) {
    std::vector<std::string> told;
    DocumentListening a = document_listen([&](unsigned) {
        FrameSpan s = document_changed_frames();
        told.push_back("a" + std::to_string(document_list_place().selection) + "@" + std::to_string(s.first) + "-" +
                       std::to_string(s.removed) + "+" + std::to_string(s.added));
    });
    DocumentListening first = document_listen_first([&](unsigned) {
        ListPlace p = document_list_place();
        told.push_back("first" + std::to_string(p.selection) + "/" + std::to_string(p.top) + (p.fields ? "f" : ""));
    });
    document_announce(DocumentChange::rows, ListPlace{7, 3, false, false}, FrameSpan{7, 2, 0});
    // No place named: line 0, its fields at once; no frames named: every frame.
    document_announce(DocumentChange::rows);
    EXPECT_EQ(told, (std::vector<std::string>{"first7/3", "a7@7-2+0", "first0/-1f", "a0@0--1+-1"}));
}

} // namespace
