#!/usr/bin/env python3
"""Fails when a source file includes upward across the layers, or includes Qt outside the
Qt driver and the desktop host. The layers, lowest first (docs/testing.md):

  platform/rt < platform/db < platform/ui < platform/abc < platform/report
    < klvdata < siblings < klvap < demo < host
  qt (the Qt driver) sits on the platform only; host/desktop is the one host on Qt.

A file may include its own layer and the layers below it. Tests follow the layer they
test (tests/platform/db as platform/db ...); tests/support is at the data layer, and
tests/qt and tests/robot drive the library as a host does. The demo's posted history
(src/demo) is above the library, which never includes it; the hosts and every test may.

Inside the library (src/klvap) the folders form layers of their own (docs/architecture.md):
the start-up and the exported procedures at the top, the subsystems in between, the pieces
every subsystem uses at the bottom. A library file may include its own folder and the
folders of the levels below its folder's, never a folder of its own level or above; a
folder the order does not place is a fault, so a new one is placed when it is made. The
library's tests are not held to this order: they link the whole library and drive it as a
host does (the books' tests post through every subsystem, the demo printouts print every
subsystem's saved formats).

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository holding this script)
"""
import pathlib
import re
import sys

# The layers in order; a layer may include every layer before it. qt is beside the
# library: on the platform, below the hosts.
ORDER = ["platform/rt", "platform/db", "platform/ui", "platform/abc", "platform/report",
         "klvdata", "siblings", "klvap", "demo", "host"]
RANK = {name: i for i, name in enumerate(ORDER)}
RANK_QT = RANK["platform/report"] + 0.5  # above the platform, below the data layer

# Where Qt headers may be included.
QT_ALLOWED = ("src/qt/", "src/host/desktop/", "tests/qt/")

# The library's folders, lowest level first. "linked" is the table of windows opened by name
# (linked.hpp, linked.cpp at the top of src/klvap, under the subsystems that call upward by
# name); "top" is every other file at the top of src/klvap: the exported procedures
# (exports.*), the start-up (KLVAP_INIT.*) and what fills the table (linked_windows.cpp).
KLVAP_LEVELS = [
    ["frame", "posting", "dragdrop", "linked"],
    ["shared"],
    ["pdf"],
    ["vendors"],
    ["reports", "invoices"],
    ["tax1099", "liens", "payments", "aging"],
    ["purchasing", "checks"],
    ["subcontracts", "interchange"],
    ["top"],
]
KLVAP_LEVEL = {name: i for i, names in enumerate(KLVAP_LEVELS) for name in names}
KLVAP_BOTTOM = ("linked.hpp", "linked.cpp")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r'^(Qt[A-Za-z]*/|Q[A-Z][A-Za-z0-9]*$|q[a-z0-9]+\.h$)')
SOURCES = {".cpp", ".hpp", ".h", ".cc", ".hh", ".ipp", ".inc"}


def layer_of_path(rel):
    """The layer of a repository file, or None for a file outside the layers."""
    parts = rel.split("/")
    if parts[0] == "src":
        rest = parts[1:]
    elif parts[0] == "tests":
        rest = parts[1:]
        if rest and rest[0] == "support":
            return "klvdata"
        if rest and rest[0] in ("qt", "robot"):
            return "host"
    else:
        return None
    if not rest:
        return None
    if rest[0] == "platform" and len(rest) > 2:
        return "platform/" + rest[1]
    if rest[0] == "host":
        return "host"
    if rest[0] in ("klvdata", "siblings", "klvap", "qt", "demo"):
        return rest[0]
    return None


def layer_of_include(target):
    """The layer an include names by its prefix, or None for any other header."""
    parts = target.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    if parts[0] in ("klvdata", "siblings", "klvap", "qt", "host", "demo"):
        return parts[0] if parts[0] != "host" else "host"
    if parts[0] == "support" and len(parts) > 1:
        return "klvdata"
    return None


def klvap_unit(rest):
    """The library's folder (or "linked", "top") of a path inside src/klvap, given as parts."""
    if len(rest) == 1:
        return "linked" if rest[0] in KLVAP_BOTTOM else "top"
    return rest[0]


def klvap_unit_of_path(rel):
    """The library's folder a file of src/klvap belongs to, or None for any other file."""
    parts = rel.split("/")
    if len(parts) < 3 or parts[:2] != ["src", "klvap"]:
        return None
    return klvap_unit(parts[2:])


def klvap_fault(frm, target):
    """Why a library file may not include `target`, or None when it may."""
    parts = target.split("/")
    if parts[0] != "klvap" or len(parts) < 2:
        return None
    to = klvap_unit(parts[1:])
    for unit in (frm, to):
        if unit not in KLVAP_LEVEL:
            return f"the library's folder {unit}/ has no place in its order (tools/check_layers.py, KLVAP_LEVELS)"
    if frm == to or KLVAP_LEVEL[to] < KLVAP_LEVEL[frm]:
        return None
    return (f"{frm}/ includes \"{target}\" of {to}/, a folder on its level or above it "
            "(docs/architecture.md)")


def rank(layer):
    return RANK_QT if layer == "qt" else RANK[layer]


def allowed(frm, to):
    if frm == to:
        return True
    if to == "qt":
        return frm == "host"  # only the hosts drive the Qt driver
    if frm == "qt":
        return to.startswith("platform/")
    return rank(to) < rank(frm)


def check(root):
    faults = []
    for top in ("src", "tests"):
        base = root / top
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            frm = layer_of_path(rel)
            text = path.read_text(encoding="utf-8", errors="replace")
            for m in INCLUDE.finditer(text):
                kind, target = m.group(1), m.group(2)
                line = text.count("\n", 0, m.start()) + 1
                if kind == "<" and QT_HEADER.match(target) and not rel.startswith(QT_ALLOWED):
                    faults.append(f"{rel}:{line}: includes the Qt header <{target}>; only src/qt and the "
                                  "desktop host use Qt")
                    continue
                to = layer_of_include(target)
                if frm is None or to is None:
                    continue
                if to == "demo" and rel.startswith("tests/"):
                    continue  # the tests link the demo library whatever layer they test
                if not allowed(frm, to):
                    faults.append(f"{rel}:{line}: {frm} includes \"{target}\" of {to}, a layer it may not "
                                  "depend on")
                    continue
                unit = klvap_unit_of_path(rel)
                if unit is not None and kind == '"':
                    why = klvap_fault(unit, target)
                    if why:
                        faults.append(f"{rel}:{line}: {why}")
    return faults


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = check(root)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) across the layers; see docs/testing.md for the order.")
        return 1
    print("layers: no include crosses the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
