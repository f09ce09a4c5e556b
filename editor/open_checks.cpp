// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/open_checks.h"

#include <cstdio>
#include <cstring>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "formats/frame_stream.h"
#include "platform/cp1252.h"
#include "platform/window_services.h"
#include "formats/chip_guess.h"
#include "editor/document.h"
#include "editor/editor_shell.h"
#include "editor/main_window.h"

namespace {

// Checks on a file being opened that end in a question or a warning to the user. sound_file_kind
// names a recording from its magic bytes, and that name goes into offer_recording_import's
// question. ask_reversed and ask_chip_for judge the raw bytes against the document's current chip,
// so a chip accepted in the second changes what later checks compare with. tell_bytes_after_stop
// reads the shared chain_buffer instead, which must already hold the chain.
bool starts(const std::string& s, size_t at, const char* magic) {
    size_t n = std::strlen(magic);
    // The length test comes first because compare throws when at lies past the end of s; a file
    // too short for the magic just gives false.
    return s.size() >= at + n && s.compare(at, n, magic) == 0;
}

}  // namespace

const char* sound_file_kind(const std::string& s) {
    // RIFF and FORM containers also carry other kinds of data, so the type at byte 8 must match
    // too; the size in bytes 4 to 7 is skipped.
    if (starts(s, 0, "RIFF") && starts(s, 8, "WAVE")) return "WAV";
    if (starts(s, 0, "RIFX") && starts(s, 8, "WAVE")) return "WAV";
    if (starts(s, 0, "RF64") && starts(s, 8, "WAVE")) return "WAV";
    if (starts(s, 0, "riff") && s.size() >= 16 && static_cast<unsigned char>(s[4]) == 0x2e) return "Wave64";
    if (starts(s, 0, "fLaC")) return "FLAC";
    if (starts(s, 0, "OggS")) return "Ogg";
    if (starts(s, 0, "FORM") && (starts(s, 8, "AIFF") || starts(s, 8, "AIFC"))) return "AIFF";
    if (starts(s, 0, ".snd")) return "AU";
    if (starts(s, 0, "caff")) return "CAF";
    if (starts(s, 0, "Creative Voice File")) return "VOC";
    if (starts(s, 0, "ID3")) return "MP3";
    return nullptr;
}

void offer_recording_import(const std::string& path, const char* kind) {
    // MessageBoxA takes ANSI text, so the path is converted for display only; the import receives
    // it as it came.
    std::string text = utf8_to_cp1252(path) + CP1252("\nCe fichier est un enregistrement (") + kind +
                       CP1252("), pas une chaîne LPC.\nL'ouvrir avec Importer un enregistrement") + "\x85" + " ?";
    // The version is read after the answer, so it describes the document as it stands when the
    // import starts.
    if (MessageBoxA(main_dialog, text.c_str(), CP1252("Fichier sonore"), MB_YESNO | MB_ICONQUESTION) == IDYES)
        editor_shell().import_recording(path.c_str(), document_version());
}

bool ask_reversed(const std::vector<uint8_t>& bytes, bool* asked) {
    // Cleared before the early return, so that false with *asked true means the user refused, and
    // false with *asked false means there was nothing to ask.
    if (asked) *asked = false;
    if (!chain_looks_bit_reversed(bytes, document_chip())) return false;
    if (asked) *asked = true;
    return MessageBoxA(main_dialog,
                       CP1252("Lue telle quelle, cette chaîne n'atteint pas de code de fin à sa fin ; lue avec les "
                              "bits de chaque octet dans l'ordre inverse, si (un vidage de ROM rangé à l'envers ?).\n"
                              "Lire les octets inversés ?"),
                       CP1252("Ordre des bits"), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool ask_chip_for(const std::vector<uint8_t>& bytes) {
    const ChipId now = document_chip();
    const ChipGuess guess = chain_chip_guess(bytes, now);
    if (guess.chip == now) return false;
    const ChipLayout& here = chip_layout(now);
    const ChipLayout& there = chip_layout(guess.chip);
    char text[700];
    // When both layouts reach the stop code, the guess rests on how the pitch moves from frame to
    // frame, and the text gives that reason.
    if (guess.both_clean)
        std::snprintf(text, sizeof text,
                      CP1252("Lue comme %s (hauteur sur %d bits), cette chaîne atteint son code de fin, mais sa "
                             "hauteur saute d'une trame à l'autre comme aucune voix ; lue comme %s (hauteur sur %d "
                             "bits), elle suit une voix : elle a sans doute été faite pour cette puce.\n"
                             "La lire comme %s ?"),
                      here.label, here.pitch_bits, there.label, there.pitch_bits, there.label);
    else
        std::snprintf(text, sizeof text,
                      CP1252("Lue comme %s (hauteur sur %d bits), cette chaîne n'atteint pas proprement son code de "
                             "fin ; lue comme %s (hauteur sur %d bits), si : elle a sans doute été faite pour cette "
                             "puce.\nLa lire comme %s ?"),
                      here.label, here.pitch_bits, there.label, there.pitch_bits, there.label);
    if (MessageBoxA(main_dialog, text, "Puce", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        document_set_chip(guess.chip);
        // The chip chosen so is the one the next start reads chains as, as the Puce menu's.
        editor_shell().set_setting(CHIP_SETTING, chip_name(guess.chip));
    }
    // True after a No as well: it reports that the question was put, so a caller learns the
    // outcome from document_chip().
    return true;
}

void tell_bytes_after_stop(const std::string& label) {
    ChainEnd end = chain_scan_end(document_chip());
    int64_t length = chain_buffer.chain_length;
    const StopPlace stop = stop_place(end.stopped, end.stop_end_bit, length);
    if (!stop.inside || end.clean) return;
    const int64_t after = stop.after;
    // Two leftover bytes pass silently; a third brings the warning.
    if (after <= 2) return;
    char text[400];
    std::snprintf(text, sizeof text,
                  CP1252("La chaîne s'arrête à son code de fin après %d trame%s (octet %lld) : les %lld octets qui "
                         "suivent sont ignorés. Ce fichier n'est peut-être pas une chaîne LPC."),
                  end.frames, end.frames > 1 ? "s" : "", static_cast<long long>(stop.byte),
                  static_cast<long long>(after));
    // Only the label is converted, as text is already in code page 1252.
    MessageBoxA(main_dialog, (utf8_to_cp1252(label) + "\n" + text).c_str(), "Attention", MB_OK | MB_ICONWARNING);
}
