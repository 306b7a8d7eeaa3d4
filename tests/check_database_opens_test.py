#!/usr/bin/env python3
"""The database-opens check names plain opens of the company's database and its engine's
files, streams in the SQLite backend and file dialogs without the program's icon provider,
and passes what reads through the engine."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tools"))
import check_database_opens  # noqa: E402


def tree(files):
    root = pathlib.Path(tempfile.mkdtemp(prefix="klvdbopens"))
    for rel, text in files.items():
        p = root / rel
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_text(text)
    return root


class CheckDatabaseOpens(unittest.TestCase):
    def test_plain_opens_of_the_database_are_named(self):
        for rel, text in [
            ("src/klvdata/a.cpp", "// x\nstd::ifstream in(folder / CompanyDatabaseName,\n                  std::ios::binary);\n"),
            ("src/host/a.cpp", "// x\nconst int fd = ::open((Database::path() + \"-shm\").c_str(), O_RDONLY);\n"),
            ("src/qt/a.cpp", "// x\nQFile f(QString::fromStdString(company_database_path(folder)));\n"),
            ("src/platform/db/backup.cpp", "// x\nfs::copy_file(db, backup / \"company.db\", ec);\n"),
            ("src/platform/db/sqlite_backend.cpp", "// x\n  std::ifstream in(path, std::ios::binary);\n"),
            ("src/platform/db/sqlite_backend.cpp", "// x\n  int fd = ::open(path.c_str(), O_RDONLY);\n"),
            ("src/qt/dialogs.cpp", "// x\nauto* d = new QFileDialog(parent, title);\nd->exec();\n"),
        ]:
            with self.subTest(rel=rel, text=text):
                found = check_database_opens.check(tree({rel: text}))
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(rel + ":"), found)

    def test_reads_through_the_engine_and_other_files_pass(self):
        root = tree({
            "src/klvdata/a.cpp": "// x\nif (!fs::exists(folder / CompanyDatabaseName, ec)) return;\n"
                                 "std::ifstream in(\"/proc/self/stat\");\n",
            "src/platform/db/sqlite_backend.cpp": "// x\n  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, m);\n"
                                                  "  sqlite3_open_v2(path.c_str(), &db, flags, nullptr);\n",
            "src/qt/dialogs.cpp": "// x\nauto* d = new QFileDialog(parent, title);\nd->setIconProvider(&named);\n",
            "src/klvdata/b.cpp": "// std::ifstream in(CompanyDatabaseName) in a comment is no opening\n",
        })
        self.assertEqual(check_database_opens.check(root), [])


if __name__ == "__main__":
    unittest.main()
