#!/usr/bin/env python3
"""The openings check names the source files that do not say what they hold, and passes
the ones that do."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tools"))
import check_openings  # noqa: E402


def tree(files):
    root = pathlib.Path(tempfile.mkdtemp(prefix="klvopenings"))
    for rel, text in files.items():
        p = root / rel
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_text(text)
    return root


class CheckOpenings(unittest.TestCase):
    def test_files_that_do_not_open_with_a_paragraph_are_named(self):
        for rel, text in [
            ("src/klvap/a.cpp", '#include "klvap/a.hpp"\n'),
            ("tests/platform/rt/a_test.cpp", "\n// The comment comes after a blank line.\n#include <x>\n"),
            ("bench/bench_a.cpp", "#include <x>\n// Too late.\n"),
            ("tools/a.cpp", "// x\n#include <x>\n"),
            ("fuzz/fuzz_a.cpp", "/* */\nint x;\n"),
        ]:
            with self.subTest(rel=rel):
                found = check_openings.check(tree({rel: text}))
                self.assertEqual(len(found), 1, found)
                self.assertIn(rel + ":1:", found[0])

    def test_files_that_say_what_they_hold_pass(self):
        root = tree({
            "src/klvap/a.cpp": "// The vendor form's save rules, in the order the form runs them.\n#include <x>\n",
            "tests/klvap/a_test.cpp": "// The vendor form: its save rules\n// and their messages.\n#include <x>\n",
            "src/platform/rt/b.cpp": "/* Exact decimals: the arithmetic and its rounding. */\n#include <x>\n",
            "src/klvap/a.hpp": "#pragma once\n",  # headers are not this check's
            "docs/a.cpp": "int x;\n",  # outside the source folders
        })
        self.assertEqual(check_openings.check(root), [])

    def test_generated_files_are_the_generators(self):
        root = tree({"src/klvdata/files/APINV.cpp": '#include "klvdata/files/APINV.hpp"\n'})
        self.assertEqual(check_openings.check(root), [])


if __name__ == "__main__":
    unittest.main()
