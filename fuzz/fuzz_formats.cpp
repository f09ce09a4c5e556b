// SPDX-License-Identifier: GPL-3.0-or-later
// Any content -> read as every format -> each chain written in every format and read back:
// the same bytes (frame text: the same frames); saving a chain back into its source
// changes that chain only.
#include <string>

#include "formats/format_registry.h"
#include "formats/frame_stream.h"
#include "formats/vocabulary.h"
#include "fuzz/fuzz_check.h"

namespace {

void check_written_chain(const NamedChain& c) {
    FUZZ_CHECK(c.bytes.size() <= 65536);
    for (ChainFormat f : ALL_CHAIN_FORMATS) {
        if (!format_writable(f)) continue;
        std::string text = write_chain(c.bytes, f, c.name, ChipId::tms5220);
        VocabularyRequest request(ChipId::tms5220);
        request.forced = true;
        request.format = f;
        Vocabulary back;
        std::string error;
        FUZZ_CHECK(read_vocabulary(text, request, &back, &error) || (c.bytes.empty() && f != ChainFormat::C));
        if (back.chains.empty()) continue;
        FUZZ_CHECK(back.chains.size() == 1);
        if (f == ChainFormat::Frames)
            FUZZ_CHECK(back.chains[0].bytes == chain_frames_write(chain_frames_read(c.bytes, ChipId::tms5220).frames, nullptr, ChipId::tms5220));
        else
            FUZZ_CHECK(back.chains[0].bytes == c.bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string content(reinterpret_cast<const char*>(data), size);
    VocabularyRequest request(ChipId::tms5220);
    request.label = "fuzz";
    request.name = "fuzz";
    Vocabulary v;
    std::string error;
    // Only plain text that no format reads is refused, with a reason.
    bool read = read_vocabulary(content, request, &v, &error);
    FUZZ_CHECK(read || (!error.empty() && is_plain_text(content.substr(content.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0))));
    FUZZ_CHECK(!read || !v.chains.empty());
    for (const NamedChain& c : v.chains) check_written_chain(c);
    // Every format forced: a clear no or chains within the limit.
    for (ChainFormat f : ALL_CHAIN_FORMATS) {
        request.forced = true;
        request.format = f;
        Vocabulary forced;
        if (!read_vocabulary(content, request, &forced, &error)) FUZZ_CHECK(!error.empty());
        for (const NamedChain& c : forced.chains) FUZZ_CHECK(c.bytes.size() <= 65536);
    }
    // The first chain saved back with other bytes: the others stay as they were.
    if (!v.chains.empty() && chain_replaceable(v, v.chains[0])) {
        std::vector<uint8_t> other = {0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe};
        std::string patched = replace_chain_values(content, v.format, v.chains[0], other);
        request.forced = false;
        Vocabulary again;
        FUZZ_CHECK(read_vocabulary(patched, request, &again, &error));
        FUZZ_CHECK(again.chains.size() == v.chains.size());
        FUZZ_CHECK(again.chains[0].bytes == other);
        for (size_t i = 1; i < v.chains.size() && i < again.chains.size(); i++)
            FUZZ_CHECK(again.chains[i].bytes == v.chains[i].bytes);
    }
    return 0;
}
