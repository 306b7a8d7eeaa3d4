#!/usr/bin/env python3
"""Fails when the program's own code could open the company's database file (or the
engine's files beside it, "-wal", "-shm", "-journal") with a plain file of its own.

The embedded engine's locks on those files are POSIX locks: they belong to the process,
and closing any other descriptor of the same file lets every one of them go, for every
connection the process has open. With them gone another station may remove or restart the
log under this one's connection, and the company file is damaged. So the file is read only
through the engine (or before any connection of the process is open), and:

- no plain open (a stream, fopen, open(), QFile, a copy) names the database, its path or
  the engine's files beside it, anywhere in src/;
- the SQLite backend, where every path is a database's, opens no stream, and open()s only
  to make a new file (O_EXCL), before the engine has it;
- every file dialog gets the program's icon provider: Qt's own reads the beginning of each
  file it lists (the company folder lists the database and its "-wal" and "-shm").

Usage: check_database_opens.py [ROOT]   (ROOT defaults to the repository holding this script)
"""
import pathlib
import re
import sys

PLAIN_OPEN = re.compile(
    r"std::(?:i|o)?fstream\b|\bfopen\s*\(|(?<![\w.>])::open\s*\(|\bQFile\b|\bQSaveFile\b|copy_file\s*\(|"
    r"\bfs::copy\s*\(|std::filesystem::copy\s*\(")
NAMES_DATABASE = re.compile(
    r"CompanyDatabaseName|Database::path\s*\(|company_database_path\s*\(|\"-wal\"|\"-shm\"|\"-journal\"|company\.db")
BACKEND = "src/platform/db/sqlite_backend.cpp"
STREAM = re.compile(r"std::(?:i|o)?fstream\b|\bfopen\s*\(")


def statements(text):
    """(line number, statement text) for each statement: lines joined up to a ';', '{' or '}'."""
    out, start, parts = [], None, []
    for n, line in enumerate(text.split("\n"), 1):
        code = line.split("//", 1)[0]
        if not code.strip():
            continue
        if start is None:
            start = n
        parts.append(code)
        if code.rstrip().endswith((";", "{", "}")):
            out.append((start, " ".join(parts)))
            start, parts = None, []
    if parts:
        out.append((start, " ".join(parts)))
    return out


def check(root):
    faults = []
    base = root / "src"
    if not base.is_dir():
        return faults
    for path in sorted(p for p in base.rglob("*") if p.suffix in (".cpp", ".hpp") and p.is_file()):
        rel = path.relative_to(root).as_posix()
        text = path.read_text(encoding="utf-8", errors="replace")
        for n, statement in statements(text):
            if PLAIN_OPEN.search(statement) and NAMES_DATABASE.search(statement):
                faults.append(f"{rel}:{n}: opens the company's database (or a file of its engine) with a plain file: "
                              "read it through the engine")
            if rel == BACKEND:
                if STREAM.search(statement):
                    faults.append(f"{rel}:{n}: a stream in the SQLite backend (its paths are databases): read through "
                                  "the engine's file layer")
                elif re.search(r"(?<![\w.>])::open\s*\(", statement) and "O_EXCL" not in statement:
                    faults.append(f"{rel}:{n}: opens a database file with open(): only a new file (O_EXCL) is made so")
        if re.search(r"\bnew\s+QFileDialog\b|\bQFileDialog\s+\w+\s*[({]", text) and "setIconProvider(" not in text:
            faults.append(f"{rel}:1: a file dialog without the program's icon provider (Qt's reads every file it "
                          "lists)")
    return faults


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = check(root)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} plain opening(s) of the company's database; see docs/data-files.md.")
        return 1
    print("database opens: the company's database is read through its engine only")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
