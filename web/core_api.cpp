// SPDX-License-Identifier: GPL-3.0-or-later
// The core as the web page calls it: plain C functions over bytes in the module's memory.
// A call that gives something back leaves it in the result (bh_result, bh_result_size) until
// the next call; a second array (bh_extra, bh_extra_size) carries what goes beside it (the
// first sample of each frame of a render). Chains are handed in whole on every call: the
// page holds the document, the core holds nothing between calls but the last vocabulary.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <emscripten.h>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "chain/frame_edits.h"
#include "chain/frame_table.h"
#include "encoder/speech_encoder.h"
#include "formats/chain_formats.h"
#include "formats/chip_guess.h"
#include "formats/format_file.h"
#include "formats/format_registry.h"
#include "formats/frame_stream.h"
#include "formats/vocabulary.h"
#include "hardware/model_check.h"
#include "hardware/playback_model.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "transform/chain_transforms.h"
#include "transform/model_fit.h"
#include "web/json_text.h"

namespace {

std::string result;
std::vector<int32_t> extra;
Vocabulary vocabulary;

int set_result(const std::string& text) {
    result = text;
    return static_cast<int>(result.size());
}

bool chip_from(int id, ChipId* chip) {
    if (!chip_valid(static_cast<ChipId>(id))) return false;
    *chip = static_cast<ChipId>(id);
    return true;
}

bool model_from(int id, PlaybackModel* model) {
    if (id < 0 || id >= MODEL_COUNT) return false;
    *model = static_cast<PlaybackModel>(id);
    return true;
}

// The chain becomes the open one, its rows parsed as `chip` reads them.
void open_chain(const uint8_t* bytes, int length, ChipId chip) {
    length = std::max(0, std::min(length, CHAIN_CAPACITY));
    if (length > 0) std::memcpy(chain_buffer.bytes, bytes, static_cast<size_t>(length));
    chain_buffer.chain_length = length;
    std::snprintf(chain_path, CHAIN_PATH_SIZE, "%s", "page");
    chain_parse_all(chip);
}

// The notes of a reading as JSON: what the editor tells about it, as data for the page's words.
std::string notes_json(const Vocabulary& v) {
    static const char* const KINDS[] = {"cut", "left_out", "plain_text", "unread", "too_large", "read_as"};
    std::string j = "[";
    for (size_t i = 0; i < v.notes.size(); i++) {
        const VocabularyNote& n = v.notes[i];
        j += std::string(i ? "," : "") + "{\"kind\":" + json_text(KINDS[n.kind]) + ",\"name\":" + json_text(n.name) +
             ",\"line\":" + std::to_string(n.line) + ",\"length\":" + std::to_string(n.length) +
             ",\"not_bytes\":" + (n.not_bytes ? "true" : "false") +
             ",\"format\":" + std::to_string(static_cast<int>(n.format)) +
             ",\"named\":" + std::to_string(static_cast<int>(n.named)) + "}";
    }
    return j + "]";
}

int chain_result() {
    result.assign(reinterpret_cast<const char*>(chain_buffer.bytes), static_cast<size_t>(chain_buffer.chain_length));
    return static_cast<int>(result.size());
}

}  // namespace

// JavaScript's side of the encoder's progress: the page's worker posts it.
EM_JS(void, bh_progress_out, (double fraction), {
    if (Module.onProgress) Module.onProgress(fraction);
});

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* bh_result() { return result.data(); }
EMSCRIPTEN_KEEPALIVE int bh_result_size() { return static_cast<int>(result.size()); }
EMSCRIPTEN_KEEPALIVE const int32_t* bh_extra() { return extra.data(); }
EMSCRIPTEN_KEEPALIVE int bh_extra_size() { return static_cast<int>(extra.size()); }

// What the page offers: chips, models, formats, as JSON.
EMSCRIPTEN_KEEPALIVE int bh_catalogue() {
    std::string j = "{\"chips\":[";
    bool first = true;
    for (ChipId c : CHIP_ORDER) {
        j += first ? "" : ",";
        first = false;
        j += "{\"id\":" + std::to_string(static_cast<int>(c)) + ",\"name\":" + json_text(chip_name(c)) +
             ",\"label\":" + json_text(chip_layout(c).label) +
             ",\"pitch_bits\":" + std::to_string(chip_layout(c).pitch_bits) + "}";
    }
    j += "],\"models\":[";
    for (int m = 0; m < MODEL_COUNT; m++)
        j += std::string(m ? "," : "") + json_text(model_name(static_cast<PlaybackModel>(m)));
    j += "],\"formats\":[";
    first = true;
    for (const ChainFormatEntry* e : format_entries()) {
        j += first ? "" : ",";
        first = false;
        j += "{\"id\":" + std::to_string(static_cast<int>(e->id)) + ",\"name\":" + json_text(e->name) +
             ",\"extension\":" + json_text(format_extension(e->id)) + ",\"extensions\":" + json_text(e->extensions) +
             ",\"title\":" + json_text(e->title_fr) + ",\"several\":" + (e->several ? "true" : "false") +
             ",\"bytes\":" + (e->kind == FormatKind::Bytes ? "true" : "false") +
             ",\"writable\":" + (format_writable(e->id) ? "true" : "false") +
             ",\"write_back\":" + (e->write_back ? "true" : "false") + "}";
    }
    // Text files larger than this are read as raw bytes, their first 65,536 (formats/format_file.h).
    return set_result(j + "],\"file_max\":" + std::to_string(FORMAT_FILE_MAX) + "}");
}

// Reads a file's content in any format (`file_size`: the whole file's, when `content` is only
// its start); the result is the vocabulary as JSON (its chains' names and lengths, warnings and
// notes, the chip the content names) or, on failure, -1 and {"error", "notes"}: the reason, and
// the notes that say why a text was refused.
EMSCRIPTEN_KEEPALIVE int bh_read(const char* content, int size, const char* label, int chip_id, double file_size) {
    VocabularyRequest request(ChipId::tms5220);
    request.label = label;
    request.content_size = static_cast<int64_t>(file_size);
    if (!chip_from(chip_id, &request.chip)) return set_result("{\"error\":\"unknown chip\",\"notes\":[]}"), -1;
    Vocabulary read;
    std::string error;
    if (!read_vocabulary(std::string_view(content, static_cast<size_t>(size)), request, &read, &error)) {
        set_result("{\"error\":" + json_text(error) + ",\"notes\":" + notes_json(read) + "}");
        return -1;
    }
    vocabulary = std::move(read);
    std::string j = "{\"format\":" + std::to_string(static_cast<int>(vocabulary.format)) +
                    ",\"notes\":" + notes_json(vocabulary) +
                    ",\"names_chip\":" + (vocabulary.names_chip ? "true" : "false") +
                    ",\"tells_chip\":" + (vocabulary.tells_chip ? "true" : "false") +
                    ",\"chip\":" + std::to_string(static_cast<int>(vocabulary.chip)) + ",\"warnings\":[";
    for (size_t i = 0; i < vocabulary.warnings.size(); i++) j += (i ? "," : "") + json_text(vocabulary.warnings[i]);
    j += "],\"chains\":[";
    for (size_t i = 0; i < vocabulary.chains.size(); i++)
        j += std::string(i ? "," : "") + "{\"name\":" + json_text(vocabulary.chains[i].name) +
             ",\"length\":" + std::to_string(vocabulary.chains[i].bytes.size()) + ",\"seconds\":" +
             std::to_string(chain_summary(vocabulary.chains[i].bytes, vocabulary.chip).seconds_8000) + "}";
    set_result(j + "]}");
    return static_cast<int>(vocabulary.chains.size());
}

// What the editor asks when it opens a chain read as `chip`: whether it reads cleanly only
// with its bits reversed, and which chip of the other pitch width it was made for (-1: `chip`
// itself), with whether both widths end cleanly.
EMSCRIPTEN_KEEPALIVE int bh_open_checks(const uint8_t* bytes, int length, int chip_id) {
    ChipId chip;
    if (!chip_from(chip_id, &chip)) return -1;
    const std::vector<uint8_t> b(bytes, bytes + length);
    // The editor's guess: the other pitch width's chip when only it ends cleanly, or when both
    // do and only its reading moves like a voice.
    const ChipGuess guess = chain_chip_guess(b, chip);
    const int other = guess.chip == chip ? -1 : static_cast<int>(guess.chip);
    // Where the chain stops when bytes follow its stop code that are not padding: the frames,
    // the byte of the stop code's last bit and how many follow it.
    open_chain(bytes, length, chip);
    const ChainEnd end = chain_scan_end(chip);
    std::string after = "null";
    const StopPlace stop = stop_place(end.stopped, end.stop_end_bit, length);
    if (stop.inside && !end.clean) {
        after = "{\"frames\":" + std::to_string(end.frames) + ",\"stop_byte\":" + std::to_string(stop.byte) +
                ",\"after\":" + std::to_string(stop.after) + "}";
    }
    return set_result(std::string("{\"reversed\":") + (chain_looks_bit_reversed(b, chip) ? "true" : "false") +
                      ",\"other_chip\":" + std::to_string(other) + ",\"both_clean\":" + (guess.both_clean ? "true" : "false") +
                      ",\"after_stop\":" + after + "}");
}

// The bytes of chain `index` of the last vocabulary read.
EMSCRIPTEN_KEEPALIVE int bh_chain(int index) {
    if (index < 0 || static_cast<size_t>(index) >= vocabulary.chains.size()) return -1;
    const std::vector<uint8_t>& b = vocabulary.chains[static_cast<size_t>(index)].bytes;
    result.assign(b.begin(), b.end());
    return static_cast<int>(result.size());
}

// The frame list's lines, as the editor and `list` show them, one per line.
EMSCRIPTEN_KEEPALIVE int bh_list(const uint8_t* bytes, int length, int chip_id) {
    ChipId chip;
    if (!chip_from(chip_id, &chip)) return -1;
    open_chain(bytes, length, chip);
    return set_result(frame_list_text());
}

// The chain played through a model at volume 0..4: unsigned 8-bit samples in the result, the
// first sample of each frame in the extra array (none for the built-in synthesizer, whose
// frames are 200 samples each).
EMSCRIPTEN_KEEPALIVE int bh_render(const uint8_t* bytes, int length, int chip_id, int model_id, int volume) {
    ChipId chip;
    PlaybackModel model;
    if (!chip_from(chip_id, &chip) || !model_from(model_id, &model)) return -1;
    volume = std::max(0, std::min(volume, 4));
    extra.clear();
    std::vector<uint8_t> samples;
    if (model == PlaybackModel::brantholm) {
        open_chain(bytes, length, chip);
        volume_level = volume;
        render_chain(samples, chip);
    } else {
        ModelRender r = model_render({model, chip, volume}, bytes, length);
        samples = std::move(r.samples);
        extra = std::move(r.frame_start);
    }
    result.assign(samples.begin(), samples.end());
    return static_cast<int>(result.size());
}

// `check`'s figures: one line per frame that clips or wraps, then "summary: ...".
EMSCRIPTEN_KEEPALIVE int bh_check(const uint8_t* bytes, int length, int chip_id, int model_id) {
    ChipId chip;
    PlaybackModel model;
    if (!chip_from(chip_id, &chip) || !model_from(model_id, &model)) return -1;
    std::string lines;
    std::vector<FrameMarks> marks;
    CheckSummary s = check_chain(std::vector<uint8_t>(bytes, bytes + length), model, chip, &lines, &marks);
    // Whether each frame clips or wraps, for the list's marks.
    extra.clear();
    for (const FrameMarks& m : marks) extra.push_back((m.clipped > 0 ? 1 : 0) | (m.wrapped > 0 ? 2 : 0));
    return set_result(lines + "summary: " + check_summary_text(s) + "\n");
}

// One chain written in a format, named `name`.
EMSCRIPTEN_KEEPALIVE int bh_write(const uint8_t* bytes, int length, int format_id, const char* name, int chip_id) {
    ChipId chip;
    if (!chip_from(chip_id, &chip)) return -1;
    for (ChainFormat f : ALL_CHAIN_FORMATS)
        if (static_cast<int>(f) == format_id)
            return set_result(write_chain(std::vector<uint8_t>(bytes, bytes + length), f, name, chip));
    return -1;
}

// The file `file` read as `format_id`, with its word `word` (chain `index` when it still bears
// that name, else the chain found by the name) holding `bytes`, every other byte of the file
// kept: the whole file in the result, as the editor's Enregistrer writes a word back. -1 and
// the reason when the word is no longer in the file or the format cannot take it back.
EMSCRIPTEN_KEEPALIVE int bh_write_back(const char* file, int file_size, int format_id, const char* word, int index,
                                       const uint8_t* bytes, int length, int chip_id) {
    ChipId chip;
    if (!chip_from(chip_id, &chip)) return -1;
    VocabularyRequest request(chip);
    request.forced = true;
    bool known = false;
    for (ChainFormat f : ALL_CHAIN_FORMATS)
        if (static_cast<int>(f) == format_id) request.format = f, known = true;
    if (!known) return -1;
    const std::string_view content(file, static_cast<size_t>(file_size));
    Vocabulary v;
    std::string error;
    int found = -1;
    if (read_vocabulary(content, request, &v, &error)) {
        if (index >= 0 && static_cast<size_t>(index) < v.chains.size() && v.chains[static_cast<size_t>(index)].name == word)
            found = index;
        else
            found = vocabulary_find(v, word);
    }
    if (found < 0 || !chain_replaceable(v, v.chains[static_cast<size_t>(found)]))
        return set_result(std::string(word) + ": not in the file"), -1;
    std::string written;
    if (!chain_write_back(content, request.format, v.chains[static_cast<size_t>(found)],
                          std::vector<uint8_t>(bytes, bytes + length), &written, &error))
        return set_result(error), -1;
    return set_result(written);
}

// An edit of frames first..last (0-based) of the chain, the new chain in the result:
//   0 remove them, 1 duplicate them after the range, 2 energy + value (kept speaking),
//   3 frame `first` takes the fields in values[0..12] (energy, repeat, pitch, k1..k10),
//   4 speed x value/1000, 5 pitch + value/1000 semitones, 6 monotone at index value,
//   7 soften the frames that clip or wrap on model `value`, 8 every frame's energy + value
//   as the editor's "Energie" buttons (first and last play no part).
// -1 and the reason when the edit cannot be made (the chain is then as it was).
EMSCRIPTEN_KEEPALIVE int bh_edit(const uint8_t* bytes, int length, int chip_id, int op, int first, int last,
                                 int value, const int32_t* values) {
    ChipId chip;
    if (!chip_from(chip_id, &chip)) return -1;
    open_chain(bytes, length, chip);
    std::string error;
    if (op == 8) {
        if (int over = frame_rows_shift_energy(value, chip))
            return set_result(std::to_string(over) + " frames too many for 65536 bytes"), -1;
        return chain_result();
    }
    std::vector<LpcFrame> frames = chain_frames();
    FrameRange range{first, last};
    if (!range_valid(frames, range)) return set_result("no such frames"), -1;
    const auto at = frames.begin() + first;
    switch (op) {
        case 0: frames.erase(at, at + range.size()); break;
        case 1: {
            std::vector<LpcFrame> copy(at, at + range.size());
            frames.insert(frames.begin() + last + 1, copy.begin(), copy.end());
            break;
        }
        case 2: frames = transform_gain(frames, value, range); break;
        case 3: frames[static_cast<size_t>(first)] = frame_fields_bounded(values, chip); break;
        case 4: frames = transform_speed(frames, value / 1000.0, &range, chip); break;
        case 5: frames = transform_pitch(frames, value / 1000.0, range, chip); break;
        case 6: frames = transform_monotone(frames, value, range, chip); break;
        case 7: {
            PlaybackModel model;
            if (!model_from(value, &model)) return -1;
            frames_fit_model(frames, model, chip);
            break;
        }
        default: return -1;
    }
    if (!chain_set_frames(frames, error, chip)) return set_result(error), -1;
    return chain_result();
}

// Speech at 8000 samples/s encoded for `chip` and a target (an EncoderTarget), on this thread.
EMSCRIPTEN_KEEPALIVE int bh_encode(const float* samples, int count, int chip_id, int target, int trim) {
    EncoderOptions options(ChipId::tms5220);
    if (!chip_from(chip_id, &options.chip)) return -1;
    options.target = static_cast<EncoderTarget>(target);
    options.trim = trim != 0;
    options.threads = 1;
    std::vector<float> input(samples, samples + count);
    std::vector<LpcFrame> frames = encode_speech(input, options, nullptr, [](double f) { bh_progress_out(f); });
    std::string error;
    if (!frames_to_chain(frames, error, options.chip)) return set_result(error), -1;
    return chain_result();
}

}  // extern "C"
