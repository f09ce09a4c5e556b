#include "cli/cli_io.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "chain/chain_file_io.h"
#include "chain/chain_format.h"

void cli_error(const std::string& text) { std::fprintf(stderr, "brantholm-cli: %s\n", text.c_str()); }

namespace {

bool read_stdin(int* count, int64_t* size) {
    int64_t total = 0;
    int stored = 0;
    uint8_t spill[4096];
    for (;;) {
        size_t n;
        if (stored < CHAIN_CAPACITY) {
            n = std::fread(chain_buffer.bytes + stored, 1, static_cast<size_t>(CHAIN_CAPACITY - stored), stdin);
            stored += static_cast<int>(n);
        } else {
            n = std::fread(spill, 1, sizeof spill, stdin);
        }
        total += static_cast<int64_t>(n);
        if (n == 0) break;
    }
    if (std::ferror(stdin)) return false;
    *count = stored;
    *size = total;
    return true;
}

void set_path(const std::string& file) {
    std::snprintf(chain_path, CHAIN_PATH_SIZE, "%s", file.c_str());
}

}  // namespace

bool cli_load_chain(const std::string& file) {
    int count = 0;
    int64_t size = 0;
    if (file == "-") {
        if (!read_stdin(&count, &size)) {
            cli_error("standard input: " + std::string(std::strerror(errno)));
            return false;
        }
    } else {
        char reason[FILE_REASON_SIZE];
        if (!chain_file_read(file.c_str(), chain_buffer.bytes, CHAIN_CAPACITY, &count, &size, reason)) {
            cli_error(file + ": " + reason);
            return false;
        }
    }
    if (size > CHAIN_CAPACITY)
        cli_error("warning: " + (file == "-" ? std::string("standard input") : file) + " holds " +
                  std::to_string(size) + " bytes; only the first 65536 are read");
    chain_buffer.chain_length = count;
    set_path(file.size() < CHAIN_PATH_SIZE ? file : std::string("-"));
    return true;
}

bool cli_write_chain(const std::string& out) {
    int length = chain_buffer.chain_length;
    if (out == "-") {
        size_t n = std::fwrite(chain_buffer.bytes, 1, static_cast<size_t>(length), stdout);
        if (n != static_cast<size_t>(length) || std::fflush(stdout) != 0) {
            cli_error("standard output: " + std::string(std::strerror(errno)));
            return false;
        }
        return true;
    }
    char reason[FILE_REASON_SIZE];
    if (!chain_file_write(out.c_str(), chain_buffer.bytes, length, reason)) {
        cli_error(out + ": " + reason);
        return false;
    }
    return true;
}
