#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the include edges between the source folders and fails on one that runs up a floor.

Each folder is one library. The floors, lowest first (folders on one floor may include
each other):

  platform, fft | chain | synth | hardware | audio |
  encoder, formats, analysis, transform, recording, tts, rom | editor | desktop | cli | web

A file of a folder may include headers of its own floor and of the floors below it. An
include of a higher floor's header is a wrong edge: it is printed with the file and line,
and the exit status is 1. With --counts, every edge is printed with the number of
includes it stands for.

Usage: include_graph.py [--counts] [SOURCE_ROOT]
"""

import os
import re
import sys

FLOORS = [
    ["platform", "fft"],
    ["chain"],
    ["synth"],
    ["hardware"],
    ["audio"],
    ["encoder", "formats", "analysis", "transform", "recording", "tts", "rom"],
    ["editor"],
    ["desktop"],
    ["cli"],
    ["web"],
]
FLOOR = {folder: n for n, names in enumerate(FLOORS) for folder in names}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')


def edges(root):
    """Yields (from_folder, to_folder, file, line) for every include across folders."""
    for folder in FLOOR:
        top = os.path.join(root, folder)
        for base, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, text in enumerate(source, 1):
                        match = INCLUDE.match(text)
                        if match and match.group(1) in FLOOR and match.group(1) != folder:
                            yield folder, match.group(1), os.path.relpath(path, root), number


def main(argv):
    counts_wanted = "--counts" in argv
    args = [a for a in argv if a != "--counts"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    counts = {}
    wrong = []
    for source, target, path, line in edges(root):
        counts[(source, target)] = counts.get((source, target), 0) + 1
        if FLOOR[target] > FLOOR[source]:
            wrong.append(f"{path}:{line}: {source} includes {target}, a higher floor")
    order = sorted(counts, key=lambda e: (FLOOR[e[0]], e[0], FLOOR[e[1]], e[1]))
    for source, target in order:
        suffix = f" ({counts[(source, target)]})" if counts_wanted else ""
        print(f"{source} -> {target}{suffix}")
    print(f"{len(counts)} edges between {len(FLOOR)} folders")
    for text in wrong:
        print(text, file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
