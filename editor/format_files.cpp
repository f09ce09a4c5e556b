// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/format_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "audio/wave_ring.h"
#include "chain/chain_codec.h"
#include "chain/chain_file_io.h"
#include "chain/chain_files.h"
#include "formats/format_file.h"
#include "formats/format_registry.h"
#include "formats/frame_stream.h"
#include "platform/cp1252.h"
#include "platform/window_services.h"
#include "synth/playback_driver.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/editor_shell.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/main_window.h"
#include "editor/open_checks.h"
#include "editor/playback_controls.h"


namespace {

// "Tous les fichiers" first, then one filter per format of the table, in its order:
// "Chaîne LPC brute (*.lpc *.bin)" with the patterns "*.lpc;*.bin". The open chooser lists
// every format that reads, the save choosers every format that is written from chains.
std::string filter_text(bool saving) {
    std::string out = std::string("Tous les fichiers (*)") + '\0' + "*" + '\0';
    for (const ChainFormatEntry* e : format_entries()) {
        if (saving ? !format_writable(e->id) : e->kind != FormatKind::Bytes && !e->read) continue;
        std::string shown_patterns, patterns;
        std::string_view list = e->extensions;
        for (size_t i = 0; i < list.size();) {
            size_t end = std::min(list.find(' ', i), list.size());
            if (end > i) {
                std::string pattern = "*" + std::string(list.substr(i, end - i));
                shown_patterns += (shown_patterns.empty() ? "" : " ") + pattern;
                patterns += (patterns.empty() ? "" : ";") + pattern;
            }
            i = end + 1;
        }
        out += utf8_to_cp1252(e->title_fr) + " (" + shown_patterns + ")" + '\0' + patterns + '\0';
    }
    return out;
}

// The formats a chooser's filters stand for, from its second filter on.
std::vector<ChainFormat> filter_formats(bool saving) {
    std::vector<ChainFormat> out;
    for (const ChainFormatEntry* e : format_entries())
        if (saving ? format_writable(e->id) : e->kind == FormatKind::Bytes || e->read) out.push_back(e->id);
    return out;
}

std::string shown(const std::string& path) { return utf8_to_cp1252(path); }

void error_box(const std::string& text) { MessageBoxA(main_dialog, text.c_str(), "Erreur", MB_OK | MB_ICONERROR); }

// The formats as the choosers name them.
std::string format_label(ChainFormat format) { return utf8_to_cp1252(format_title(format)); }

// What the reader left out or cut, and a reading other than the file's name says, in one box.
void tell_notes(const Vocabulary& v, const std::string& label) {
    std::string text;
    for (const VocabularyNote& n : v.notes) {
        char line[400];
        switch (n.kind) {
        case VocabularyNote::Cut:
            std::snprintf(line, sizeof line, CP1252("%s%s fait %lld octets : seuls les 65536 premiers sont lus."),
                          n.name.empty() ? "Le fichier" : "Le mot ", n.name.c_str(), static_cast<long long>(n.length));
            break;
        case VocabularyNote::LeftOut:
            std::snprintf(line, sizeof line,
                          n.not_bytes ? CP1252("Ligne %d : le tableau %s n'est pas fait d'octets (valeur hors de 0 à "
                                               "255) ; il est laissé de côté.")
                                      : CP1252("Ligne %d : le tableau %s est mal écrit ; il est laissé de côté."),
                          n.line, n.name.empty() ? "sans nom" : n.name.c_str());
            break;
        case VocabularyNote::PlainText:
            std::snprintf(line, sizeof line,
                          CP1252("Ce fichier est du texte, mais aucun format ne le lit (%s, ligne %d) : il est lu "
                                 "comme octets bruts."),
                          n.name.c_str(), n.line);
            break;
        case VocabularyNote::ReadAs:
            std::snprintf(line, sizeof line,
                          CP1252("Son nom dit « %s », mais il ne contient que du texte : il est lu comme %s. Pour "
                                 "lire ses octets tels quels, ouvrez-le avec le filtre « %s »."),
                          format_label(n.named).c_str(), format_label(n.format).c_str(),
                          format_label(n.named).c_str());
            break;
        case VocabularyNote::Unread:
        case VocabularyNote::TooLarge:
            continue;  // they come with a refusal, told by refusal_text
        }
        text += std::string("\n") + line;
    }
    if (!text.empty()) MessageBoxA(main_dialog, (shown(label) + text).c_str(), "Attention", MB_OK | MB_ICONWARNING);
}

// Why a text that was read in no chosen format was refused, from its note; "" without one.
std::string refusal_text(const Vocabulary& v, const std::string& label) {
    for (const VocabularyNote& n : v.notes) {
        const std::string head = CP1252("Aucun format ne lit ce fichier\n") + shown(label) + "\n";
        if (n.kind == VocabularyNote::Unread)
            return head + CP1252("Le format le plus proche, ") + format_label(n.format) +
                   CP1252(", échoue à la ligne ") + std::to_string(n.line) + ".";
        if (n.kind == VocabularyNote::TooLarge)
            return head + "Ce texte de " + std::to_string(n.length) + CP1252(" octets (le format le plus proche : ") +
                   format_label(n.format) + CP1252(") dépasse les ") + std::to_string(FORMAT_FILE_MAX) +
                   CP1252(" octets qu'un format texte lit.");
    }
    return "";
}

// Picks the chain of `v` the document takes: the only one, or the one the user chooses.
// -1 when the user cancels.
int pick(const Vocabulary& v) {
    if (v.chains.size() == 1 || !format_holds_several(v.format)) return 0;
    int index = editor_shell().pick_word(v);
    return index >= 0 && index < static_cast<int>(v.chains.size()) ? index : -1;
}

// Reads `content`; false (after a box) when a forced format does not read it.
bool read_content(const std::string& content, int64_t size, const std::string& label, const std::string& name,
                  bool forced, ChainFormat format, Vocabulary* v) {
    VocabularyRequest request(document_chip());
    request.label = label;
    request.name = name;
    request.content_size = size;
    request.forced = forced;
    request.format = format;
    std::string error;
    if (read_vocabulary(content, request, v, &error)) return true;
    // A format the user chose, or none: then the reader's closest format says why.
    std::string refusal = forced ? std::string() : refusal_text(*v, label);
    error_box(refusal.empty() ? CP1252("Impossible de lire le fichier dans ce format\n") + shown(error) : refusal);
    return false;
}

std::vector<uint8_t> chain_now() { return {chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length}; }

std::string word_name() {
    if (!document_source().word.empty()) return document_source().word;
    std::string name = document_name();
    return name.empty() ? std::string("chain") : path_stem(name);
}

// The bytes written in `format` to `path`: in a format a player reads on past the chain's
// end (an array in flash), a chain without a stop code is completed with the 0xFF bytes
// playback sends after it, unless the user answers Non to the question that says so.
std::vector<uint8_t> bytes_for_players(std::vector<uint8_t> bytes, ChainFormat format, const std::string& path) {
    if (!format_entry(format).player_reads || chain_summary(bytes, document_chip()).stop_inside) return bytes;
    int added = 0;
    std::vector<uint8_t> completed = chain_with_stop_code(bytes, document_chip(), &added);
    if (added == 0) return bytes;
    const std::string question =
        shown(path) +
        CP1252("\nLa chaîne n'a pas de code d'arrêt : un lecteur qui lit ce tableau en mémoire jouerait aussi ce "
               "qui le suit.\nAjouter la trame d'arrêt (") +
        std::to_string(added) + (added == 1 ? CP1252(" octet 0xFF) ?") : CP1252(" octets 0xFF) ?")) +
        CP1252("\nNon : la chaîne est écrite telle quelle.");
    if (MessageBoxA(main_dialog, question.c_str(), "Attention", MB_YESNO | MB_ICONWARNING) == IDNO) return bytes;
    return completed;
}

bool write_text(const std::string& content) {
    return chain_write_content(reinterpret_cast<const uint8_t*>(content.data()), static_cast<int64_t>(content.size()));
}

// Saving a word back into the source it came from: the file is read again, the word found
// by its name, and only its values replaced.
bool write_back_into_source(const std::vector<uint8_t>& bytes) {
    const DocumentSource& src = document_source();
    std::string content, reason;
    int64_t size = 0;
    if (!format_file_read(src.path, &content, &size, &reason)) {
        error_box(CP1252("Impossible de relire le fichier\n") + shown(src.path) + "\n" + reason);
        return false;
    }
    VocabularyRequest request(document_chip());
    request.label = src.path;
    request.forced = true;
    request.format = src.format;
    request.content_size = size;
    Vocabulary v;
    std::string error;
    int index = -1;
    if (read_vocabulary(content, request, &v, &error)) {
        if (src.index < static_cast<int>(v.chains.size()) && v.chains[static_cast<size_t>(src.index)].name == src.word)
            index = src.index;
        else
            index = vocabulary_find(v, src.word);
    }
    if (index < 0 || !chain_replaceable(v, v.chains[static_cast<size_t>(index)])) {
        error_box(CP1252("Le mot ") + shown(src.word) + CP1252(" n'est plus dans le fichier\n") + shown(src.path) +
                  CP1252("\nRien n'a été enregistré."));
        return false;
    }
    std::string written;
    const NamedChain& word = v.chains[static_cast<size_t>(index)];
    if (!chain_write_back(content, src.format, word, bytes, &written, &error)) {
        error_box(CP1252("Le mot ") + shown(src.word) + CP1252(" ne peut pas être réécrit dans le fichier\n") +
                  shown(src.path) + "\n" + shown(error) + CP1252("\nRien n'a été enregistré."));
        return false;
    }
    if (!write_text(written)) return false;
    // Other names that speak the same bytes (an image's shared data) changed with it.
    if (!word.aliases.empty()) {
        std::string names;
        for (const std::string& a : word.aliases) names += (names.empty() ? "" : ", ") + a;
        MessageBoxA(main_dialog,
                    (CP1252("Le mot ") + shown(src.word) + CP1252(" partage ses données avec ") + shown(names) +
                     CP1252(" :\nl'enregistrement les a tous changés."))
                        .c_str(),
                    "Information", MB_OK | MB_ICONINFORMATION);
    }
    return true;
}

}  // namespace

void format_choosers_install() {
    // The choosers keep the texts' addresses: they live as long as the window.
    EditorWindow& w = editor_window();
    if (w.open_filters.empty()) {
        w.open_filters = filter_text(false);
        w.save_filters = filter_text(true);
    }
    chain_chooser_filters(w.open_filters.c_str(), w.save_filters.c_str());
}

std::string format_chooser_filters(bool saving) { return filter_text(saving); }

bool format_of_filter(int index, ChainFormat* format, bool saving) {
    const std::vector<ChainFormat> formats = filter_formats(saving);
    int i = index - 2;
    if (i < 0 || i >= static_cast<int>(formats.size())) return false;
    *format = formats[static_cast<size_t>(i)];
    return true;
}

int filter_of_format(ChainFormat format, bool saving) {
    const std::vector<ChainFormat> formats = filter_formats(saving);
    for (size_t i = 0; i < formats.size(); i++)
        if (formats[i] == format) return static_cast<int>(i) + 2;
    return 1;
}

namespace {

// Reads the chosen file (chain_path) in the format its content, or the chooser's filter, says.
// False, with a box, when it cannot be read.
bool read_chosen_file(std::string& path, Vocabulary* v, bool sound_check = false) {
    if (!chain_is_open()) return false;
    path = chain_path;
    std::string content, reason;
    int64_t size = 0;
    if (!format_file_read(path, &content, &size, &reason)) {
        error_box("Impossible de lire le fichier\n" + shown(path) + "\n" + utf8_to_cp1252(reason));
        return false;
    }
    ChainFormat forced = bytes_format_entry().id;
    bool is_forced = format_of_filter(chain_chooser_filter(), &forced, false);
    chain_chooser_forget_filter();
    // A recording is no chain, whatever its bytes would read as; a filter chosen reads it anyway.
    if (const char* kind = sound_check && !is_forced ? sound_file_kind(content) : nullptr) {
        offer_recording_import(path, kind);
        return false;
    }
    return read_content(content, size, path, path_stem(path), is_forced, forced, v);
}

}  // namespace

bool chain_load_any() {
    std::string path;
    Vocabulary v;
    if (!read_chosen_file(path, &v, true)) return false;
    tell_notes(v, path);
    int index = pick(v);
    if (index < 0) return false;
    std::vector<uint8_t> bytes = v.chains[static_cast<size_t>(index)].bytes;
    bool asked = false;
    bool reversed = ask_reversed(bytes, &asked);
    if (reversed) bytes = bytes_bit_reversed(bytes);
    if (!bytes.empty()) std::memcpy(chain_buffer.bytes, bytes.data(), bytes.size());
    chain_buffer.chain_length = static_cast<int32_t>(bytes.size());
    chain_cursor.chain_pos = 0;
    // Frame text that names its chip was encoded in that chip's layout: read it as that chip.
    // Other content that reads cleanly only in the other pitch width is said so.
    // A speech ROM image's words are read as the chip its product speaks.
    if ((v.names_chip || v.tells_chip) && v.chip != document_chip()) document_set_chip(v.chip);
    else if (!v.names_chip && !asked) asked = ask_chip_for(bytes);
    // A question about the end already said the chain does not end cleanly.
    if (format_entry(v.format).kind == FormatKind::Bytes && !asked) tell_bytes_after_stop(path);
    document_source() = {path, v.format, v.chains[static_cast<size_t>(index)].name, index,
                       static_cast<int>(v.chains.size()), reversed};
    return true;
}

bool chain_append_any(int64_t* file_size) {
    std::string path;
    Vocabulary v;
    if (!read_chosen_file(path, &v)) return false;
    // The cut to the room left is told by the caller, from the chain's whole length.
    Vocabulary shown_notes = v;
    std::erase_if(shown_notes.notes, [](const VocabularyNote& n) { return n.kind == VocabularyNote::Cut; });
    tell_notes(shown_notes, path);
    int index = pick(v);
    if (index < 0) return false;
    const NamedChain& chosen = v.chains[static_cast<size_t>(index)];
    std::vector<uint8_t> bytes = chosen.bytes;
    if (ask_reversed(bytes)) bytes = bytes_bit_reversed(bytes);
    int old_length = chain_buffer.chain_length;
    size_t room = static_cast<size_t>(CHAIN_CAPACITY - old_length);
    size_t n = bytes.size() < room ? bytes.size() : room;
    if (n > 0) std::memcpy(chain_buffer.bytes + old_length, bytes.data(), n);
    chain_cursor.chain_pos = 0;
    append_offset = old_length;
    chain_buffer.chain_length = old_length + static_cast<int32_t>(n);
    *file_size = chosen.source_length;
    return true;
}

bool document_write_any(bool chosen) {
    if (!chain_is_open()) return false;
    std::vector<uint8_t> bytes = chain_now();
    DocumentSource& src = document_source();
    if (src.path == chain_path) {
        const ChainFormatEntry& entry = format_entry(src.format);
        bytes = bytes_for_players(bytes, src.format, chain_path);
        std::vector<uint8_t> stored = src.reversed ? bytes_bit_reversed(bytes) : bytes;
        if (entry.kind == FormatKind::Bytes)
            return src.reversed ? write_text(std::string(stored.begin(), stored.end())) : chain_write();
        if (entry.write_back) return write_back_into_source(stored);
        return write_text(write_chain(stored, src.format, src.word, document_chip()));
    }
    ChainFormat format = bytes_format_entry().id;
    if (!format_from_extension(chain_path, &format) &&
        !(chosen && format_of_filter(chain_chooser_filter(), &format, true)))
        format = bytes_format_entry().id;
    if (!format_writable(format)) {
        error_box(CP1252("Un fichier ") + format_label(format) + CP1252(" ne s'écrit pas à partir d'une chaîne\n") +
                  shown(chain_path) + CP1252("\nRien n'a été enregistré."));
        return false;
    }
    std::string name = word_name();
    bool written = format_entry(format).kind == FormatKind::Bytes
                       ? chain_write()
                       : write_text(write_chain(bytes_for_players(bytes, format, chain_path), format, name,
                                                document_chip()));
    if (written) src = {chain_path, format, name, 0, 1, false};
    return written;
}

bool document_write_own() {
    if (!chain_is_open()) return false;
    if (document_source().path != chain_path) {
        error_box(CP1252("Ce document n'a pas été lu dans le fichier\n") + shown(chain_path) +
                  CP1252("\nL'enregistrer là pourrait remplacer ce fichier par un fichier d'une autre sorte. "
                         "Choisissez Enregistrer sous") + "\x85" +
                  CP1252(" pour l'écrire dans un fichier.\nRien n'a été enregistré."));
        return false;
    }
    return document_write_any(false);
}

std::string document_text(ChainFormat format) {
    return write_chain(bytes_for_players(chain_now(), format, "Presse-papiers"), format, word_name(), document_chip());
}

void export_command() {
    if (!document_is_open()) return;
    // The chooser works on chain_path: the document's own path comes back afterwards.
    std::string before = chain_path, folder = chain_folder;
    std::string proposed = path_stem(word_name()) + format_extension(ChainFormat::C);
    std::snprintf(chain_path, CHAIN_PATH_SIZE, "%s/%s", chain_folder, proposed.c_str());
    chain_chooser_select_filter(filter_of_format(ChainFormat::C, true));
    bool chosen = choose_save_file();
    std::string target = chain_path;
    std::snprintf(chain_path, CHAIN_PATH_SIZE, "%s", before.c_str());
    if (!chosen) {
        std::snprintf(chain_folder, CHAIN_PATH_SIZE, "%s", folder.c_str());
        return;
    }
    ChainFormat format = bytes_format_entry().id;
    if (!format_from_extension(target, &format) && !format_of_filter(chain_chooser_filter(), &format, true))
        format = bytes_format_entry().id;
    if (!format_writable(format)) {
        error_box(CP1252("Un fichier ") + format_label(format) + CP1252(" ne s'écrit pas à partir d'une chaîne\n") +
                  shown(target) + CP1252("\nRien n'a été enregistré."));
        return;
    }
    std::string content = write_chain(bytes_for_players(chain_now(), format, target), format, word_name(),
                                      document_chip());
    char reason[FILE_REASON_SIZE];
    if (!chain_file_write(target.c_str(), reinterpret_cast<const uint8_t*>(content.data()),
                          static_cast<int>(content.size()), reason))
        error_box("Impossible d'enregistrer le fichier\n" + shown(target) + "\n" + utf8_to_cp1252(reason));
}

bool open_chain_text(const std::string& text) {
    Vocabulary v;
    VocabularyRequest request(document_chip());
    request.label = "Presse-papiers";
    request.name = "collage";
    std::string error;
    if (!read_vocabulary(text, request, &v, &error) || format_entry(v.format).kind == FormatKind::Bytes) {
        MessageBoxA(main_dialog, CP1252("Le presse-papiers ne contient pas de chaîne LPC sous forme de texte."),
                    "Attention", MB_OK | MB_ICONWARNING);
        return false;
    }
    tell_notes(v, "Presse-papiers");
    // The pasted chain takes the place of the document: unsaved changes are asked about
    // first, as on opening a file.
    if (!confirm_discard()) return false;
    int index = pick(v);
    if (index < 0) return false;
    std::vector<uint8_t> bytes = v.chains[static_cast<size_t>(index)].bytes;
    if (ask_reversed(bytes)) bytes = bytes_bit_reversed(bytes);
    const std::string& name = v.chains[static_cast<size_t>(index)].name;
    if (!document_open_untitled(bytes.data(), static_cast<int>(bytes.size()), name.c_str())) return false;
    document_source() = {"", v.format, name, 0, 1, false};
    return true;
}

void play_word_preview(const std::vector<uint8_t>& bytes) {
    stop_playback();
    // The word goes through the chip in place of the chain, which comes back at once: a
    // word that fits the wave ring is queued whole by play_chain.
    const auto saved = std::make_unique<ChainBuffer>(chain_buffer);
    ChainCursor cursor = chain_cursor;
    std::string path = chain_path;
    if (!chain_is_open()) std::strcpy(chain_path, "-");
    std::vector<uint8_t> word = bytes;
    ChainFrames frames = chain_frames_read(word, document_chip());
    if (frames.frames.size() >= WAVE_SLOTS - 1) {
        frames.frames.resize(WAVE_SLOTS - 2);
        word = chain_frames_write(frames.frames, nullptr, document_chip());
    }
    std::memcpy(chain_buffer.bytes, word.data(), word.size());
    chain_buffer.chain_length = static_cast<int32_t>(word.size());
    high_rate = IsDlgButtonChecked(main_dialog, ID_HIGH_RATE) != BST_UNCHECKED;
    audio_reopen();
    play_chain(document_chip());
    chain_buffer = *saved;
    chain_cursor = cursor;
    std::snprintf(chain_path, CHAIN_PATH_SIZE, "%s", path.c_str());
}
