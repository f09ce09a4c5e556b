// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/render_command.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <sndfile.h>

#include "chain/chain_format.h"
#include "cli/atomic_output.h"
#include "cli/cli_io.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"

namespace {

// libsndfile writes the WAV into memory, which then goes to the file whole.
struct MemoryFile {
    std::string bytes;
    // Position of the next read or write. A seek may put it past the end; a write there fills the
    // gap with zero bytes.
    sf_count_t at = 0;
};

sf_count_t memory_length(void* m) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(m)->bytes.size()); }
// Returns the new position, or -1 with the old one kept when the target lies before the start. In
// a file of 100 bytes, -4 from the end gives 96.
sf_count_t memory_seek(sf_count_t offset, int whence, void* m) {
    MemoryFile& f = *static_cast<MemoryFile*>(m);
    sf_count_t size = static_cast<sf_count_t>(f.bytes.size());
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f.at + offset : size + offset;
    if (to < 0) return -1;
    return f.at = to;
}
sf_count_t memory_read(void* out, sf_count_t count, void* m) {
    MemoryFile& f = *static_cast<MemoryFile*>(m);
    // Cut to what is left: 10 bytes asked for at 96 of 100 give 4. At the end or beyond, the
    // difference is zero or negative and the read returns 0.
    sf_count_t n = std::min(count, static_cast<sf_count_t>(f.bytes.size()) - f.at);
    if (n <= 0) return 0;
    std::memcpy(out, f.bytes.data() + f.at, static_cast<size_t>(n));
    f.at += n;
    return n;
}
sf_count_t memory_write(const void* data, sf_count_t count, void* m) {
    MemoryFile& f = *static_cast<MemoryFile*>(m);
    size_t end = static_cast<size_t>(f.at + count);
    // Grows the store but never shrinks it, so going back to rewrite the header keeps the sound
    // behind it: 4 bytes written at 40 in a store of 1000 leave it at 1000.
    if (f.bytes.size() < end) f.bytes.resize(end);
    std::memcpy(f.bytes.data() + f.at, data, static_cast<size_t>(count));
    f.at += count;
    return count;
}
sf_count_t memory_tell(void* m) { return static_cast<MemoryFile*>(m)->at; }

// An 8-bit unsigned mono WAV of `samples` at `rate`; false with libsndfile's reason.
bool wav_bytes(const std::vector<uint8_t>& samples, int rate, std::string* bytes, std::string* reason) {
    // libsndfile keeps the address of this object and calls back into it until sf_close, so it
    // must stay in place until then.
    MemoryFile memory;
    SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    SNDFILE* wav = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (wav == nullptr) {
        *reason = sf_strerror(nullptr);
        return false;
    }
    // The samples are already unsigned 8-bit, the format of the file, so they go in as raw bytes
    // without conversion.
    sf_count_t written = sf_write_raw(wav, samples.data(), static_cast<sf_count_t>(samples.size()));
    bool ok = written == static_cast<sf_count_t>(samples.size());
    if (!ok) *reason = sf_strerror(wav);
    // Closes even after a short write, since this releases the handle. It also completes the
    // header, so the bytes are taken only afterwards. The reason of an earlier failure is kept.
    if (sf_close(wav) != 0 && ok) {
        ok = false;
        *reason = "the sound could not be completed";
    }
    *bytes = std::move(memory.bytes);
    // `bytes` has been filled on failure here too, so the caller has to go by this result.
    return ok;
}

}  // namespace

int cli_render(const ChainInput& input, const std::string& out, int rate, int volume, ChipId chip,
               PlaybackModel model) {
    if (!cli_load_chain(input)) return 1;
    // render_chain takes no volume argument, so the level is set here before it runs; model_render
    // is given the volume directly.
    volume_level = volume;
    std::vector<uint8_t> samples;
    if (model == PlaybackModel::brantholm)
        render_chain(samples, chip);
    else
        samples = model_render({model, chip, volume}, chain_buffer.bytes, chain_buffer.chain_length).samples;
    std::string bytes, reason;
    // The WAV is complete in memory before the output is touched, so a failure at this point
    // leaves an existing file as it was.
    if (!wav_bytes(samples, rate, &bytes, &reason)) {
        cli_error(out + ": " + reason);
        return 1;
    }
    return cli_write_file(out, bytes) ? 0 : 1;
}
