#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the page's texts (texts.js) from the editor's own sources, so the page says what the
desktop says: the window's controls (editor/bh5220.cpp), the playback models' names
(editor/model_playback.cpp) and the menu items (desktop/*.cpp), each under its name there.

Usage: texts.py SOURCE_ROOT OUT.js
"""

import glob
import json
import os
import re
import sys

CONTROL = re.compile(r'\{(ID_[A-Z_]+), ControlKind::\w+, (?:CP1252\()?"((?:[^"\\]|\\.)*)"')
MENU = re.compile(r'\{?"([a-z_]+\.[a-z_.]+)",\s*(?:QString::fromUtf8|QStringLiteral)\("((?:[^"\\]|\\.)*)"\)')
LABELS = re.compile(r'LABELS\[MODEL_COUNT\]\s*=\s*\{([^}]*)\}')
# The encoder's targets as the import dialog names them: "case EncoderTarget::chip: return ...".
TARGET = re.compile(r'case EncoderTarget::(\w+): return (?:QString::fromUtf8|QStringLiteral)\("([^"]*)"\)')
LITERALS = re.compile(r'"(?:[^"\\]|\\.)*"(?:\s*"(?:[^"\\]|\\.)*")*')

# Sentences of the editor's messages, each found by how it begins in its file (with the
# C library's or Qt's placeholders: %s %d, %1).
PHRASES = {
    "status.none": ("desktop/model_marks.cpp", "Aucune trame ne sature"),
    "status.clip_many": ("desktop/model_marks.cpp", "%1 trames saturent"),
    "status.clip_one": ("desktop/model_marks.cpp", "%1 trame sature"),
    "status.wrap_many": ("desktop/model_marks.cpp", "%1 sifflent"),
    "status.wrap_one": ("desktop/model_marks.cpp", "%1 siffle"),
    "question.reversed": ("editor/open_checks.cpp", "Lue telle quelle"),
    "question.reversed.title": ("editor/open_checks.cpp", "Ordre des bits"),
    "question.chip": ("editor/open_checks.cpp", "Lue comme %s (hauteur sur %d bits), cette chaîne n'atteint pas"),
    "question.chip.both": ("editor/open_checks.cpp", "Lue comme %s (hauteur sur %d bits), cette chaîne atteint"),
    "word.title": ("desktop/word_picker.cpp", "Choisir un mot"),
    "word.question": ("desktop/word_picker.cpp", "Ce fichier contient %1 mots"),
    "word.column.word": ("desktop/word_picker.cpp", "Mot"),
    "word.column.bytes": ("desktop/word_picker.cpp", "Octets"),
    "word.column.seconds": ("desktop/word_picker.cpp", "Durée (s)"),
    "word.play": ("desktop/word_picker.cpp", "Jouer"),
    "word.filter": ("desktop/word_picker.cpp", "Filtrer les mots"),
    "word.open": ("desktop/word_picker.cpp", "Ouvrir"),
    "word.cancel": ("desktop/word_picker.cpp", "Annuler"),
    "chip.title": ("editor/open_checks.cpp", "Puce"),
    "warning.after_stop": ("editor/open_checks.cpp", "La chaîne s'arrête à son code de fin"),
    "read.failed": ("editor/format_files.cpp", "Impossible de lire le fichier\n"),
    "refusal.head": ("editor/format_files.cpp", "Aucun format ne lit ce fichier\n"),
    "refusal.unread": ("editor/format_files.cpp", "Le format le plus proche, "),
    "refusal.unread.line": ("editor/format_files.cpp", ", échoue à la ligne "),
    "refusal.too_large": ("editor/format_files.cpp", "Ce texte de "),
    "refusal.too_large.closest": ("editor/format_files.cpp", " octets (le format le plus proche : "),
    "refusal.too_large.over": ("editor/format_files.cpp", ") dépasse les "),
    "refusal.too_large.end": ("editor/format_files.cpp", " octets qu'un format texte lit."),
    "note.cut": ("editor/format_files.cpp", "%s%s fait %lld octets"),
    "note.cut.file": ("editor/format_files.cpp", "Le fichier"),
    "note.cut.word": ("editor/format_files.cpp", "Le mot "),
    "note.left_out.not_bytes": ("editor/format_files.cpp", "Ligne %d : le tableau %s n'est pas fait d'octets"),
    "note.left_out": ("editor/format_files.cpp", "Ligne %d : le tableau %s est mal écrit"),
    "note.unnamed": ("editor/format_files.cpp", "sans nom"),
    "note.plain_text": ("editor/format_files.cpp", "Ce fichier est du texte, mais aucun format ne le lit"),
    "note.read_as": ("editor/format_files.cpp", "Son nom dit « %s »"),
    "save.word": ("editor/format_files.cpp", "Le mot "),
    "save.not_back": ("editor/format_files.cpp", " ne peut pas être réécrit dans le fichier\n"),
    "save.nothing": ("editor/format_files.cpp", "\nRien n'a été enregistré."),
}


def phrase(root, path, start):
    """The string (adjacent literals joined) of `path` that is `start`, else the first that
    begins with it."""
    with open(os.path.join(root, path), encoding="utf-8") as f:
        strings = ["".join(re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(0))) for m in LITERALS.finditer(f.read())]
    strings = [t.replace("\\n", "\n").replace('\\"', '"') for t in strings]
    return next((t for t in strings if t == start), next((t for t in strings if t.startswith(start)), None))


def plain(text):
    """A menu text without its accelerator mark and its shortcut hint."""
    return text.split("\\t")[0].replace("&&", "\0").replace("&", "").replace("\0", "&")


def main(root, out):
    texts = {"controls": {}, "menu": {}, "models": [], "targets": {}, "phrases": {}}
    with open(os.path.join(root, "editor/bh5220.cpp"), encoding="utf-8") as f:
        for ident, text in CONTROL.findall(f.read()):
            if ident != "ID_NONE" and text.strip():
                texts["controls"][ident] = text
    with open(os.path.join(root, "editor/model_playback.cpp"), encoding="utf-8") as f:
        labels = LABELS.search(f.read())
        texts["models"] = re.findall(r'"([^"]*)"', labels.group(1))
    for path in sorted(glob.glob(os.path.join(root, "desktop/*.cpp"))):
        with open(path, encoding="utf-8") as f:
            for name, text in MENU.findall(f.read()):
                texts["menu"].setdefault(name, plain(text))
    with open(os.path.join(root, "desktop/recording_parts.cpp"), encoding="utf-8") as f:
        for target, text in TARGET.findall(f.read()):
            texts["targets"][target] = text
    for key, (path, start) in PHRASES.items():
        found = phrase(root, path, start)
        if found is not None:
            texts["phrases"][key] = found
    wanted = ["ID_MODIFY", "ID_DUPLICATE", "ID_DELETE", "ID_ENERGY_UP", "ID_ENERGY_DOWN", "ID_LOOP",
              "ID_HIGH_RATE", "ID_VOLUME_LABEL", "ID_PLAY", "ID_SAVE"]
    missing = [w for w in wanted if w not in texts["controls"]] + (["models"] if len(texts["models"]) < 3 else [])
    missing += [k for k in PHRASES if k not in texts["phrases"]] + (["targets"] if len(texts["targets"]) < 3 else [])
    if missing:
        print("texts.py: not found in the editor's sources: " + ", ".join(missing), file=sys.stderr)
        return 1
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Written by web/texts.py from the editor's sources.\n")
        f.write("export const TEXTS = " + json.dumps(texts, ensure_ascii=False, indent=1, sort_keys=True) + ";\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
