// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/format_registry.h"

#include <cctype>

namespace {

// Builds the table of chain formats from the list header, one entry address per line and in that
// order, and answers lookups over it. Names and extensions are found by scans that ignore letter
// case, so the first line that matches wins. Lookups by format value go through format_entry,
// which falls back to the Bytes entry when the table has no such value. The table is constant; the
// extension strings are built once, on first use.
const ChainFormatEntry* const TABLE[] = {
#define BRANTHOLM_FORMAT(id, entry) &entry,
#include "formats/format_list.h"
#undef BRANTHOLM_FORMAT
};

bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Whether `extension` (".lpc") is one of the blank-separated `list`.
bool listed(std::string_view list, std::string_view extension) {
    size_t i = 0;
    while (i < list.size()) {
        size_t end = list.find(' ', i);
        if (end == std::string_view::npos) end = list.size();
        // `end > i` skips the empty pieces that doubled blanks leave.
        if (end > i && same_text(list.substr(i, end - i), extension)) return true;
        i = end + 1;
    }
    return false;
}

}  // namespace

std::span<const ChainFormatEntry* const> format_entries() { return TABLE; }

const ChainFormatEntry& format_entry(ChainFormat format) {
    for (const ChainFormatEntry* e : TABLE)
        if (e->id == format) return *e;
    // A value with no line in the list is treated as plain bytes, so the reference is valid for
    // any argument.
    return bytes_format_entry();
}

const ChainFormatEntry& bytes_format_entry() {
    for (const ChainFormatEntry* e : TABLE)
        if (e->kind == FormatKind::Bytes) return *e;
    return *TABLE[0];
}

bool format_writable(ChainFormat format) {
    const ChainFormatEntry& e = format_entry(format);
    return e.kind == FormatKind::Bytes || e.write != nullptr;
}

const char* format_name(ChainFormat format) { return format_entry(format).name; }

bool format_from_name(std::string_view name, ChainFormat* format) {
    for (const ChainFormatEntry* e : TABLE)
        if (same_text(name, e->name) || (e->alias && same_text(name, e->alias))) {
            *format = e->id;
            return true;
        }
    return false;
}

bool format_from_extension(std::string_view path, ChainFormat* format) {
    size_t slash = path.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    // A leading dot marks a hidden file, not an extension: "dir/.lpc" has none, while "a.b.lpc"
    // gives ".lpc". Cutting the directories off first keeps a dot in "v1.2/chain" from counting.
    if (dot == std::string_view::npos || dot == 0) return false;
    for (const ChainFormatEntry* e : TABLE)
        if (listed(e->extensions, base.substr(dot))) {
            *format = e->id;
            return true;
        }
    return false;
}

const char* format_extension(ChainFormat format) {
    // The first of the entry's extensions, kept whole in a table of its own.
    static const auto firsts = [] {
        std::vector<std::pair<ChainFormat, std::string>> out;
        for (const ChainFormatEntry* e : TABLE) {
            std::string_view list = e->extensions;
            // Without a blank, find gives npos and substr takes the whole list. The copy supplies
            // the terminating zero that a view into the list would lack.
            out.emplace_back(e->id, std::string(list.substr(0, list.find(' '))));
        }
        return out;
    }();
    // By reference, since c_str() must point into the static table and not into a copy that ends
    // with the loop.
    for (const auto& [id, extension] : firsts)
        if (id == format) return extension.c_str();
    return "";
}

const char* format_title(ChainFormat format) { return format_entry(format).title_fr; }

bool format_holds_several(ChainFormat format) { return format_entry(format).several; }
