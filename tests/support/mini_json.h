// SPDX-License-Identifier: GPL-3.0-or-later
// A small JSON reader for test fixtures: objects, arrays, strings, integers, true,
// false and null; enough to read a table file and compare it with compiled tables.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Turns JSON text into a tree of values by recursive descent, and throws at text it cannot read.
// read() takes one value and allows only white space after it; value() calls itself for nested
// values, and every step moves the same position forward. One node type serves all kinds: `kind`
// tells which field counts, and the others keep their defaults.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    int64_t number = 0;
    bool boolean = false;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    const JsonValue& operator[](const std::string& key) const {
        auto it = members.find(key);
        if (kind != Kind::Object || it == members.end()) throw std::runtime_error("no member " + key);
        return it->second;
    }
    // Throws on the first item that is not a number. An empty array gives an empty vector, and so
    // does a value that is not an array, as its items are empty.
    std::vector<int64_t> numbers() const {
        std::vector<int64_t> out;
        for (const JsonValue& v : items) {
            if (v.kind != Kind::Number) throw std::runtime_error("not a number array");
            out.push_back(v.number);
        }
        return out;
    }
};

class JsonReader {
public:
    // Only a reference is kept, so the string must outlive the reader.
    explicit JsonReader(const std::string& text) : s_(text) {}

    JsonValue read() {
        JsonValue v = value();
        blank();
        if (at_ != s_.size()) fail("text after the value");
        return v;
    }

private:
    const std::string& s_;
    size_t at_ = 0;

    [[noreturn]] void fail(const char* what) {
        throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(at_));
    }
    void blank() {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) at_++;
    }
    // Skips white space in either case but consumes the character only on a match, so a caller can
    // try one and then another.
    bool take(char c) {
        blank();
        if (at_ < s_.size() && s_[at_] == c) {
            at_++;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) fail("unexpected character");
    }
    std::string string_body() {
        expect('"');
        std::string out;
        while (at_ < s_.size() && s_[at_] != '"') {
            char c = s_[at_++];
            if (c == '\\') {
                if (at_ >= s_.size()) fail("cut escape");
                char e = s_[at_++];
                if (e == 'u') {
                    at_ += 4;  // kept out of the text: fixtures compare numbers only
                    continue;
                }
                // An escape other than n, t or u yields the character after the backslash, such as
                // a quote or a second backslash.
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
            out += c;
        }
        if (at_ >= s_.size()) fail("unterminated string");
        at_++;
        return out;
    }
    JsonValue value() {
        blank();
        if (at_ >= s_.size()) fail("missing value");
        JsonValue v;
        char c = s_[at_];
        if (c == '{') {
            at_++;
            v.kind = JsonValue::Kind::Object;
            // The empty object is handled first because the loop insists on a key. For the same
            // reason a comma before the closing brace fails.
            if (take('}')) return v;
            do {
                blank();
                std::string key = string_body();
                expect(':');
                // When a key occurs twice, the later value replaces the earlier one.
                v.members[key] = value();
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            at_++;
            v.kind = JsonValue::Kind::Array;
            if (take(']')) return v;
            do v.items.push_back(value());
            while (take(','));
            expect(']');
        } else if (c == '"') {
            v.kind = JsonValue::Kind::String;
            v.text = string_body();
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            v.kind = JsonValue::Kind::Number;
            size_t used = 0;
            // An int64 takes at most 20 characters with its sign, so a 24-character piece is
            // enough and the rest of the text is not copied for each number. For "-12," `used`
            // becomes 3.
            v.number = std::stoll(s_.substr(at_, 24), &used);
            at_ += used;
            // stoll stops at the point of 1.5 and returns 1, so the fraction is refused here by
            // name.
            if (at_ < s_.size() && (s_[at_] == '.' || s_[at_] == 'e' || s_[at_] == 'E')) fail("not an integer");
        } else if (s_.compare(at_, 4, "true") == 0 || s_.compare(at_, 5, "false") == 0) {
            v.kind = JsonValue::Kind::Bool;
            v.boolean = s_[at_] == 't';
            at_ += v.boolean ? 4 : 5;
        } else if (s_.compare(at_, 4, "null") == 0) {
            at_ += 4;
        } else {
            fail("unexpected character");
        }
        return v;
    }
};
