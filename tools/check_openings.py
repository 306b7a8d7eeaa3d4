#!/usr/bin/env python3
"""Fails when a hand-written C++ source file does not open with a paragraph on what it
holds: the file's first line must begin a comment ("//" or "/*") and the comment that
opens the file must say something (at least MIN_WORDS words), as every header's does
after its "#pragma once". Generated files (src/klvdata/files, written by
tools/gen_klvdata.py) are the generator's and are not checked.

Usage: check_openings.py [ROOT]   (ROOT defaults to the repository holding this script)
"""
import pathlib
import re
import sys

# The folders whose .cpp files are written by hand.
FOLDERS = ("src", "tests", "bench", "tools", "fuzz")
# Written by the dictionary's generator.
GENERATED = ("src/klvdata/files/",)
MIN_WORDS = 3
WORD = re.compile(r"[A-Za-z0-9][A-Za-z0-9'\-]*")


def opening_comment(text):
    """The text of the comment the file opens with, or None when it opens otherwise."""
    text = text.lstrip("\ufeff")
    lines = text.split("\n")
    if not lines or not lines[0].lstrip().startswith(("//", "/*")):
        return None
    if lines[0].lstrip().startswith("/*"):
        end = text.find("*/")
        return text[text.find("/*") + 2:end if end >= 0 else len(text)]
    said = []
    for line in lines:
        stripped = line.strip()
        if not stripped.startswith("//"):
            break
        said.append(stripped[2:])
    return " ".join(said)


def check(root):
    faults = []
    for top in FOLDERS:
        base = root / top
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*.cpp")):
            if not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            if rel.startswith(GENERATED) or "/build/" in "/" + rel:
                continue
            comment = opening_comment(path.read_text(encoding="utf-8", errors="replace"))
            if comment is None:
                faults.append(f"{rel}:1: does not open with a comment on what the file holds")
            elif len(WORD.findall(comment)) < MIN_WORDS:
                faults.append(f"{rel}:1: its opening comment says too little of what the file holds")
    return faults


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = check(root)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} source file(s) without an opening paragraph; see docs/testing.md.")
        return 1
    print("openings: every source file says what it holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
