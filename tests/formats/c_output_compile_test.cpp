// SPDX-License-Identifier: GPL-3.0-or-later
// The C-family and Python outputs given to the compilers and the interpreter they are for:
// gcc and g++ on this host, avr-g++ for an ATmega328P (where the arrays must sit in flash),
// python3. A tool that is not installed skips its part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/chain/chain_test_util.h"
#include "tests/formats/formats_test_util.h"

namespace fs = std::filesystem;

namespace {

bool have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Runs `command` in `dir`; its output goes to dir/log, which a failure shows.
bool run(const fs::path& dir, const std::string& command, std::string* log) {
    int status = std::system(("cd '" + dir.string() + "' && " + command + " >log 2>&1").c_str());
    *log = command + "\n" + slurp(dir / "log");
    return status == 0;
}

// What Arduino.h gives a sketch before its own text, as far as the names below need it:
// program memory, the pin levels and modes, the byte and word types, the analog pins.
const char* ARDUINO_PRELUDE =
    "#include <stdint.h>\n#include <stdbool.h>\n"
    "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#else\n#define PROGMEM\n#endif\n"
    "#define HIGH 0x1\n#define LOW 0x0\n#define INPUT 0x0\n#define OUTPUT 0x1\n#define PI 3.14159\n"
    "#define DEFAULT 1\n#define F(s) s\n"
    "typedef uint8_t byte;\ntypedef unsigned int word;\ntypedef bool boolean;\n"
    "static const uint8_t A0 = 14, A1 = 15;\nvoid setup(void);\nvoid loop(void);\n";

// Names that a C, C++ or Python compiler would take for something else.
const char* AWKWARD_NAMES[] = {
    "new",      "delete", "this",   "true",   "bool",      "namespace", "template", "HIGH",    "LOW",
    "PROGMEM",  "inline", "_Bool",  "uint8_t", "int16_t",  "UINT8_MAX", "NULL",     "_BV",     "__AVR__",
    "async",    "await",  "class",  "None",   "__debug__", "lambda",    "byte",     "word",    "boolean",
    "A1",       "loop",   "F",      "restrict", "nullptr", "char8_t",   "co_await", "typeof",  "and",
};

std::vector<NamedChain> awkward_vocabulary() {
    std::vector<NamedChain> chains;
    std::vector<uint8_t> bytes = demo_chain("hello");
    for (const char* name : AWKWARD_NAMES) {
        NamedChain c;
        c.name = name;
        c.bytes = bytes;
        chains.push_back(c);
    }
    return chains;
}

// The symbol's section in an AVR object, from avr-objdump's symbol table.
std::string avr_section(const fs::path& dir, const std::string& object, const std::string& symbol) {
    std::string log;
    run(dir, "avr-objdump -t " + object, &log);
    size_t at = 0;
    while ((at = log.find(symbol, at)) != std::string::npos) {
        size_t end = at + symbol.size();
        size_t line = log.rfind('\n', at) + 1;
        if (end == log.size() || log[end] == '\n') {
            std::string row = log.substr(line, at - line);
            size_t dot = row.find(" .");
            return dot == std::string::npos ? row : row.substr(dot + 1, row.find_first_of(" \t", dot + 1) - dot - 1);
        }
        at = end;
    }
    return "(no " + symbol + ")";
}

}  // namespace

TEST(COutput, CompilesOnTheHostAndOnAvrWithTheArraysInFlash) {
    TempDir dir;
    std::vector<uint8_t> bytes = demo_chain("bonjour");
    put(dir.path / "word.c", write_chain(bytes, ChainFormat::C, "bonjour", ChipId::tms5220));
    put(dir.path / "word.h", write_chain(bytes, ChainFormat::C, "bonjour", ChipId::tms5220));
    put(dir.path / "twice.cpp", "#include \"word.h\"\n#include \"word.h\"\nconst uint8_t* p = bonjour;\n");
    put(dir.path / "twice.c", "#include \"word.h\"\n#include \"word.h\"\nconst uint8_t* p = bonjour;\n");
    std::string log;
    const std::string strict = " -std=c11 -Wall -Wextra -Wpedantic -Werror -c ";
    const std::string strictxx = " -std=c++17 -Wall -Wextra -Wpedantic -Werror -c ";
    if (have("gcc")) {
        EXPECT_TRUE(run(dir.path, "gcc" + strict + "word.c -o host_c.o", &log)) << log;
        EXPECT_TRUE(run(dir.path, "gcc" + strict + "twice.c -o twice_c.o", &log)) << log;
    }
    if (have("g++")) {
        EXPECT_TRUE(run(dir.path, "g++" + strictxx + "-x c++ word.c -o host_cpp.o", &log)) << log;
        EXPECT_TRUE(run(dir.path, "g++" + strictxx + "twice.cpp -o twice_cpp.o", &log)) << log;
    }
    if (!have("avr-g++") || !have("avr-objdump")) GTEST_SKIP() << "no avr-g++";
    const std::string avr = "avr-g++ -mmcu=atmega328p -Os -Wall -Wextra -Werror -c ";
    // In C++ an unused const array is dropped: the one of twice.cpp is used.
    EXPECT_TRUE(run(dir.path, avr + "-x c++ word.c -o avr.o", &log)) << log;
    EXPECT_TRUE(run(dir.path, avr + "twice.cpp -o avr_twice.o", &log)) << log;
    EXPECT_EQ(avr_section(dir.path, "avr_twice.o", "bonjour"), ".progmem.data");
    if (have("avr-gcc")) {
        EXPECT_TRUE(run(dir.path, "avr-gcc -mmcu=atmega328p -Os -std=c11 -Wall -Werror -c word.c -o avr_c.o", &log))
            << log;
        EXPECT_EQ(avr_section(dir.path, "avr_c.o", "bonjour"), ".progmem.data");
    }
    // A sketch: Arduino.h comes first.
    put(dir.path / "prelude.h", ARDUINO_PRELUDE);
    put(dir.path / "sketch.cpp", write_chain(bytes, ChainFormat::Arduino, "bonjour", ChipId::tms5220) + "const uint8_t* p = bonjour;\n");
    EXPECT_TRUE(run(dir.path, avr + "-include prelude.h sketch.cpp -o sketch.o", &log)) << log;
    EXPECT_EQ(avr_section(dir.path, "sketch.o", "bonjour"), ".progmem.data");
}

TEST(COutput, NamesThatAreKeywordsOrMacrosAreEscaped) {
    TempDir dir;
    std::vector<NamedChain> chains = awkward_vocabulary();
    std::string log;
    // Every name keeps being told apart, and reads back as the name written.
    std::string c = write_vocabulary(chains, ChainFormat::C, ChipId::tms5220);
    Vocabulary back = read_text(c);
    ASSERT_EQ(back.chains.size(), chains.size());
    for (size_t i = 0; i < chains.size(); i++) EXPECT_EQ(back.chains[i].name, chain_identifier(chains[i].name));
    put(dir.path / "vocab.c", c);
    put(dir.path / "uint8_t.c", write_chain(chains[0].bytes, ChainFormat::C, path_stem("/a/uint8_t.lpc"), ChipId::tms5220));
    put(dir.path / "sketch.cpp", write_vocabulary(chains, ChainFormat::Arduino, ChipId::tms5220));
    put(dir.path / "prelude.h", ARDUINO_PRELUDE);
    put(dir.path / "vocab.py", write_vocabulary(chains, ChainFormat::Python, ChipId::tms5220));
    if (have("gcc")) {
        EXPECT_TRUE(run(dir.path, "gcc -std=c11 -Wall -Werror -c vocab.c -o c.o", &log)) << log;
        EXPECT_TRUE(run(dir.path, "gcc -std=c2x -Wall -Werror -c vocab.c -o c2x.o", &log)) << log;
        EXPECT_TRUE(run(dir.path, "gcc -Wall -Werror -c uint8_t.c -o u.o", &log)) << log;
    }
    if (have("g++")) {
        EXPECT_TRUE(run(dir.path, "g++ -std=c++20 -Wall -Werror -c -x c++ vocab.c -o cpp.o", &log)) << log;
        EXPECT_TRUE(run(dir.path, "g++ -std=c++20 -Wall -Werror -include prelude.h -c sketch.cpp -o s.o", &log)) << log;
    }
    if (have("avr-g++")) {
        EXPECT_TRUE(run(dir.path, "avr-g++ -mmcu=atmega328p -Os -Werror -include prelude.h -c sketch.cpp -o a.o", &log))
            << log;
    }
    if (have("python3")) {
        std::string check = "import runpy; g = runpy.run_path('vocab.py'); names = [";
        for (const NamedChain& n : chains) check += "'" + chain_identifier(n.name) + "',";
        check += "]; assert all(isinstance(g[n], list) and len(g[n]) > 0 for n in names)";
        EXPECT_TRUE(run(dir.path, "python3 -c \"" + check + "\"", &log)) << log;
    }
}
