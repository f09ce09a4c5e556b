// SPDX-License-Identifier: GPL-3.0-or-later
// The document's listener list, without a window: this binary links no Qt.
#include "editor/document_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DocumentChangeList, ListenersAreToldInOrderUntilTheyStop) {
    std::vector<std::string> told;
    int a = document_listen([&](unsigned c) { told.push_back("a" + std::to_string(c)); });
    int b = 0;
    // A listener that stops the next one while it is told: that one is not told any more.
    int c = document_listen([&](unsigned changed) {
        told.push_back("c" + std::to_string(changed));
        document_unlisten(b);
    });
    b = document_listen([&](unsigned changed) { told.push_back("b" + std::to_string(changed)); });
    document_announce(DocumentChange::bytes | DocumentChange::chip);
    document_announce(0); // nothing changed: nobody is told
    document_unlisten(a);
    document_announce(DocumentChange::file);
    document_unlisten(c);
    document_announce(DocumentChange::rows);
    EXPECT_EQ(told, (std::vector<std::string>{"a9", "c9", "c16"}));
}

} // namespace

namespace {

// The list is told first whenever it started listening, with the place the change named.
TEST(DocumentChangeList, AFirstListenerIsToldBeforeTheOthersWithThePlaceOfTheChange) {
    std::vector<std::string> told;
    int a = document_listen([&](unsigned) { told.push_back("a" + std::to_string(document_list_place().selection)); });
    int first = document_listen_first([&](unsigned) {
        ListPlace p = document_list_place();
        told.push_back("first" + std::to_string(p.selection) + "/" + std::to_string(p.top) + (p.fields ? "f" : ""));
    });
    document_announce(DocumentChange::rows, ListPlace{7, 3, false, false});
    document_announce(DocumentChange::rows); // no place named: line 0, its fields at once
    document_unlisten(a);
    document_unlisten(first);
    EXPECT_EQ(told, (std::vector<std::string>{"first7/3", "a7", "first0/-1f", "a0"}));
}

} // namespace
