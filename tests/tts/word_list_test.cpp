// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tts/word_list.h"

TEST(WordList, LinesAreNamedOrNamedAfterTheirText) {
    std::vector<SpokenWord> words;
    std::string error;
    // Blank lines give no word but still count, so the line numbers expected below jump from 1 to
    // 3 to 5. Only the first colon splits "fr_1 : bonjour : ça va", while "the time is 10:30"
    // stays whole because what precedes its colon is not a name.
    ASSERT_TRUE(word_list_parse("hello: Hello there\r\n"
                                "\n"
                                "Good morning!\n"
                                "  \t\n"
                                "fr_1 : bonjour : ça va\n"
                                "Été à Noël\n"
                                "the time is 10:30\n"
                                "<b>&amp;</b>",
                                words, error))
        << error;
    struct Expected {
        const char* name;
        const char* text;
        int line;
    } expected[] = {
        {"hello", "Hello there", 1},
        {"good_morning", "Good morning!", 3},
        {"fr_1", "bonjour : ça va", 5},
        {"ete_a_noel", "Été à Noël", 6},
        {"the_time_is_10_30", "the time is 10:30", 7},
        {"b_amp_b", "<b>&amp;</b>", 8},
    };
    // This has to be fatal: the loop below runs over words and uses the same index in expected.
    ASSERT_EQ(words.size(), std::size(expected));
    for (size_t i = 0; i < words.size(); i++) {
        EXPECT_EQ(words[i].name, expected[i].name);
        EXPECT_EQ(words[i].text, expected[i].text);
        EXPECT_EQ(words[i].line, expected[i].line);
    }
    // Text that leaves no usable character still gets a name.
    EXPECT_EQ(word_name("!!!"), "word");
    EXPECT_EQ(word_name("\xe4\xb8\xad"), "word");  // no Latin letter
}

TEST(WordList, AmbiguousOrEmptyListsAreRefused) {
    // In the first case both lines reduce to the name "hello", once case and punctuation are gone.
    struct Case {
        const char* list;
        const char* error;
    } cases[] = {
        {"hello\nHello!\n", "line 2: the name \"hello\" is already used on line 1"},
        {"a: one\nb:\n", "line 2: \"b:\" has no text"},
        {"\n \n", "the list has no words"},
        {"", "the list has no words"},
    };
    for (const Case& c : cases) {
        // The two words put in beforehand show that a refused list clears the output.
        std::vector<SpokenWord> words(2);
        std::string error;
        EXPECT_FALSE(word_list_parse(c.list, words, error)) << c.list;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(words.empty());
    }
}
