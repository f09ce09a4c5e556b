// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tts/speech_text.h"

TEST(SpeechText, ControlCharactersAndBrokenUtf8BecomeSpaces) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"hello world", "hello world"},
        {"a\x01" "5Ab", "a 5Ab"},                 // the library's own command introducer
        {"a\tb\nc\rd\x1b[0m\x7f", "a b c d [0m "},  // C0 and DEL
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // é and € stay
        {"x\xc2\x85y", "x y"},                     // C1 (next line)
        {"\xff\xfe", "  "},                        // not UTF-8
        {"\xc0\xaf", "  "},                        // overlong '/'
        {"\xed\xa0\x80", "   "},                   // a UTF-16 surrogate
        {"\xe2\x82", "  "},                        // cut short
        {"<speak>[[h@l'oU]]</speak>", "<speak>[[h@l'oU]]</speak>"},  // markup is text, left to be read
        {std::string("a\0b", 3), "a b"},
    };
    for (const Case& c : cases) EXPECT_EQ(speech_plain_text(c.in), c.out) << c.in;
}
