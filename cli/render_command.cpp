#include "cli/render_command.h"

#include <vector>

#include <sndfile.h>

#include "chain/chain_format.h"
#include "cli/cli_io.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"

int cli_render(const ChainInput& input, const std::string& out, int rate, int volume, ChipId chip,
               PlaybackModel model) {
    if (!cli_load_chain(input)) return 1;
    volume_level = volume;
    std::vector<uint8_t> samples;
    if (model == PlaybackModel::brantholm)
        render_chain(samples, chip);
    else
        samples = model_render(model, chip, chain_buffer.bytes, chain_buffer.chain_length, volume).samples;

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    SNDFILE* wav = sf_open(out.c_str(), SFM_WRITE, &info);
    if (wav == nullptr) {
        cli_error(out + ": " + sf_strerror(nullptr));
        return 1;
    }
    sf_count_t written = sf_write_raw(wav, samples.data(), static_cast<sf_count_t>(samples.size()));
    bool ok = written == static_cast<sf_count_t>(samples.size());
    std::string reason = ok ? "" : sf_strerror(wav);
    if (sf_close(wav) != 0 && ok) {
        ok = false;
        reason = "could not be completed";
    }
    if (!ok) {
        cli_error(out + ": " + reason);
        return 1;
    }
    return 0;
}
