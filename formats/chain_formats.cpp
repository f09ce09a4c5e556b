#include "formats/chain_formats.h"

#include <cctype>

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Extension {
    const char* text;
    ChainFormat format;
};

constexpr Extension EXTENSIONS[] = {
    {".lpc", ChainFormat::Raw}, {".bin", ChainFormat::Raw},    {".hex", ChainFormat::Hex},
    {".txt", ChainFormat::Hex}, {".c", ChainFormat::C},        {".h", ChainFormat::C},
    {".cpp", ChainFormat::C},   {".ino", ChainFormat::Arduino}, {".py", ChainFormat::Python},
    {".frames", ChainFormat::Frames},
};

// C and Python words that cannot name an array.
constexpr const char* RESERVED[] = {
    "and",    "as",     "assert", "auto",   "break",  "case",     "char",   "class",  "const",
    "continue", "def",  "default", "del",   "do",     "double",   "elif",   "else",   "enum",
    "except", "extern", "False",  "finally", "float", "for",      "from",   "global", "goto",
    "if",     "import", "in",     "int",    "is",     "lambda",   "long",   "None",   "nonlocal",
    "not",    "or",     "pass",   "raise",  "register", "return", "short",  "signed", "sizeof",
    "static", "struct", "switch", "True",   "try",    "typedef",  "union",  "unsigned", "void",
    "volatile", "while", "with",  "yield",
};

}  // namespace

const char* format_name(ChainFormat format) {
    switch (format) {
    case ChainFormat::Raw: return "bin";
    case ChainFormat::Hex: return "hex";
    case ChainFormat::C: return "c";
    case ChainFormat::Arduino: return "arduino";
    case ChainFormat::Python: return "python";
    case ChainFormat::Frames: return "frames";
    }
    return "bin";
}

bool format_from_name(std::string_view name, ChainFormat* format) {
    std::string n = lower(name);
    if (n == "raw") {
        *format = ChainFormat::Raw;
        return true;
    }
    for (ChainFormat f : ALL_CHAIN_FORMATS)
        if (n == format_name(f)) {
            *format = f;
            return true;
        }
    return false;
}

bool format_from_extension(std::string_view path, ChainFormat* format) {
    size_t slash = path.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string ext = lower(base.substr(dot));
    for (const Extension& e : EXTENSIONS)
        if (ext == e.text) {
            *format = e.format;
            return true;
        }
    return false;
}

const char* format_extension(ChainFormat format) {
    switch (format) {
    case ChainFormat::Raw: return ".lpc";
    case ChainFormat::Hex: return ".hex";
    case ChainFormat::C: return ".c";
    case ChainFormat::Arduino: return ".ino";
    case ChainFormat::Python: return ".py";
    case ChainFormat::Frames: return ".frames";
    }
    return ".lpc";
}

const char* format_title(ChainFormat format) {
    switch (format) {
    case ChainFormat::Raw: return "Chaîne LPC brute";
    case ChainFormat::Hex: return "Texte hexadécimal";
    case ChainFormat::C: return "Tableau C/C++";
    case ChainFormat::Arduino: return "Tableau Arduino PROGMEM";
    case ChainFormat::Python: return "Liste Python";
    case ChainFormat::Frames: return "Texte de trames";
    }
    return "";
}

bool format_holds_several(ChainFormat format) {
    return format == ChainFormat::C || format == ChainFormat::Arduino || format == ChainFormat::Python;
}

std::string chain_identifier(std::string_view name) {
    std::string id;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80 && u < 0xC0) continue;  // the rest of a UTF-8 character: one "_" stands for it
        id += (std::isalnum(u) && u < 0x80) || c == '_' ? c : '_';
    }
    if (id.empty()) return "chain";
    if (std::isdigit(static_cast<unsigned char>(id[0]))) id = "_" + id;
    for (const char* word : RESERVED)
        if (id == word) return id + "_";
    return id;
}

std::string path_stem(std::string_view path) {
    size_t slash = path.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    return std::string(base);
}
