// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/chain_formats.h"

#include <cctype>

namespace {

// Words that cannot name an array in the C, C++, Arduino or Python files written here:
// keywords of C (up to C23), C++ (up to C++20) and Python, the macros and typedefs of the
// headers those files are compiled with (stdint.h, stdbool.h, avr/pgmspace.h, Arduino.h),
// and the Python name that cannot be assigned. Identifiers that begin with "__" or with
// "_" and a capital belong to the compiler and the C library and are escaped as well.
constexpr std::string_view RESERVED[] = {
    // C and C++
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast",
    "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid",
    "typename", "typeof", "typeof_unqual", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq", "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex",
    "_Decimal32", "_Decimal64", "_Decimal128", "_Generic", "_Imaginary", "_Noreturn", "_Pragma",
    "_Static_assert", "_Thread_local",
    // stddef.h, stdint.h, stdbool.h
    "NULL", "offsetof", "size_t", "ptrdiff_t", "max_align_t", "nullptr_t", "intptr_t", "uintptr_t",
    "intmax_t", "uintmax_t", "INTPTR_MIN", "INTPTR_MAX", "UINTPTR_MAX", "INTMAX_MIN", "INTMAX_MAX",
    "UINTMAX_MAX", "PTRDIFF_MIN", "PTRDIFF_MAX", "SIZE_MAX", "SIG_ATOMIC_MIN", "SIG_ATOMIC_MAX", "WCHAR_MIN",
    "WCHAR_MAX", "WINT_MIN", "WINT_MAX", "INTMAX_C", "UINTMAX_C",
    // avr/pgmspace.h, avr/io.h
    "PROGMEM", "PGM_P", "PGM_VOID_P", "PSTR", "_BV", "prog_void", "prog_char", "prog_uchar", "prog_int8_t",
    "prog_uint8_t", "prog_int16_t", "prog_uint16_t", "prog_int32_t", "prog_uint32_t", "prog_int64_t",
    "prog_uint64_t", "SREG", "SP", "SPH", "SPL", "RAMEND", "FLASHEND", "E2END", "XRAMEND",
    // Arduino.h
    "HIGH", "LOW", "INPUT", "OUTPUT", "INPUT_PULLUP", "LED_BUILTIN", "PI", "HALF_PI", "TWO_PI", "DEG_TO_RAD",
    "RAD_TO_DEG", "EULER", "SERIAL", "DISPLAY", "LSBFIRST", "MSBFIRST", "CHANGE", "FALLING", "RISING",
    "DEFAULT", "EXTERNAL", "INTERNAL", "INTERNAL1V1", "INTERNAL2V56", "NOT_A_PIN", "NOT_A_PORT",
    "NOT_ON_TIMER", "byte", "word", "boolean", "String", "Serial", "Serial1", "Serial2", "Serial3", "F",
    "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "A11", "A12", "A13", "A14", "A15",
    "SS", "MOSI", "MISO", "SCK", "SDA", "SCL", "setup", "loop", "main",
    // Python
    "False", "None", "True", "as", "assert", "async", "await", "class", "def", "del", "elif", "except",
    "finally", "from", "global", "import", "in", "is", "lambda", "nonlocal", "pass", "raise", "with", "yield",
    "__debug__",
};

// The names of stdint.h's types and limits: [u]intN_t, [u]int_leastN_t, [u]int_fastN_t,
// INTn_MIN, UINT_LEASTn_MAX, INT8_C, ... for N of 8, 16, 32 and 64.
bool stdint_name(std::string_view id) {
    // The names are built rather than listed: four widths, three kinds and two signs give 24
    // types, each tried with its limits. "UINT_LEAST16_MAX" is met at width "16", kind "_least"
    // and u "u".
    for (std::string_view width : {"8", "16", "32", "64"}) {
        for (std::string_view kind : {"", "_least", "_fast"}) {
            for (std::string_view u : {"", "u"}) {
                std::string type = std::string(u) + "int" + std::string(kind) + std::string(width) + "_t";
                if (id == type) return true;
                // Dropping the "_t" leaves the stem the macros share: "uint_least16_t" becomes
                // "uint_least16", then "UINT_LEAST16" in capitals.
                std::string limit = type.substr(0, type.size() - 2);
                for (char& c : limit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (id == limit + "_MIN" || id == limit + "_MAX") return true;
                // The constant macros exist for the exact widths alone, so "INT8_C" matches here
                // while "INT_LEAST8_C" stays an ordinary name.
                if (kind.empty() && id == limit + "_C") return true;
            }
        }
    }
    return false;
}

// Compares with case, as C and Python do: "HIGH" is reserved but "high" is free. The fixed list is
// tried first, then the underscore prefixes, then the generated stdint names.
bool reserved(std::string_view id) {
    for (std::string_view word : RESERVED)
        if (id == word) return true;
    if (id.size() >= 2 && id[0] == '_' && (id[1] == '_' || (id[1] >= 'A' && id[1] <= 'Z'))) return true;
    return stdint_name(id);
}

}  // namespace

// The steps build on each other: characters are replaced first, then an empty result, a leading
// digit and a reserved word are handled. Different names can end up equal, "a-b" and "a b" both
// giving "a_b", so a caller that writes several arrays must make them unique itself, as
// write_vocabulary does.
std::string chain_identifier(std::string_view name) {
    std::string id;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes 0x80 to 0xBF continue a UTF-8 character whose lead byte has already given its "_".
        // "été" is C3 A9 74 C3 A9 and becomes "_t_".
        if (u >= 0x80 && u < 0xC0) continue;  // the rest of a UTF-8 character: one "_" stands for it
        // The test against 0x80 keeps the result ASCII even in a locale where isalnum accepts
        // higher bytes.
        id += (std::isalnum(u) && u < 0x80) || c == '_' ? c : '_';
    }
    // Must come before id[0] is examined. Besides an empty name, a name made only of continuation
    // bytes ends here.
    if (id.empty()) return "chain";
    // "8bit" becomes "_8bit".
    if (std::isdigit(static_cast<unsigned char>(id[0]))) id = "_" + id;
    // "new" -> "new_"; "new_" itself is no keyword and stays.
    if (reserved(id)) id += "_";
    return id;
}

// Splits the path by the same rules as format_from_extension. Only the last extension goes, so
// "a.tar.gz" gives "a.tar"; ".hex" stays whole, and a path ending in "/" gives an empty string.
std::string path_stem(std::string_view path) {
    size_t slash = path.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    return std::string(base);
}
