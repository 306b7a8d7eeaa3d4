#!/usr/bin/env python3
"""The schema checker: the real schema files pass, and faulty definitions are reported."""
import os
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'tools'))
import schema_check  # noqa: E402


def check(**files):
    """Runs the checker over schema files given as label=text; returns the error lines."""
    with tempfile.TemporaryDirectory() as d:
        for label, text in files.items():
            with open(os.path.join(d, label + '.schema'), 'w') as fh:
                fh.write(textwrap.dedent(text))
        return schema_check.load_all(d)[1]


GOOD = '''\
    file AAA prefix AA
    alias AAAALIAS AA1
    field ID LONG
    field Name STRING 30
    field Amount DECIMAL 15 2
    key KeyID unique primary auto +ID
    key KeyName nocase +Name -ID
'''


class RealSchema(unittest.TestCase):
    def test_the_data_library_is_clean(self):
        files, errors = schema_check.load_all(os.path.join(ROOT, 'src', 'klvdata', 'schema'))
        self.assertEqual(errors, [])
        labels = {f.label for f in files} | {a for f in files for a, _ in f.aliases}
        # the library binds 163 files, aliases included
        self.assertEqual(len(labels), 163)


class Faults(unittest.TestCase):
    def test_a_sound_file_passes(self):
        self.assertEqual(check(AAA=GOOD), [])

    def test_faults_are_reported(self):
        cases = [
            ('field Name STRING 10\n', 'duplicate field'),
            ('field name BYTE\n', 'duplicate field'),          # names ignore case
            ('key KeyX +Missing\n', 'unknown field Missing'),
            ('key KeyY +name\n', 'spells name'),
            ('key KeyZ +ID +ID\n', 'twice'),
            ('key KeyID +Name\n', 'duplicate key'),
            ('key KeyP primary +Name\n', 'must be unique'),
            ('key KeyQ unique primary +Name\n', 'more than one primary'),
            ('key KeyA unique auto +Name\n', 'integer field'),
            ('field F DECIMAL 32 2\n', 'out of range'),
            ('field G DECIMAL 5 6\n', 'out of range'),
            ('field H STRING\n', 'takes 1'),
            ('field I STRING 0\n', 'at least 1'),
            ('field J TEXT 5\n', 'unknown type'),
            ('key KeyB\n', 'expected: key'),
            ('key KeyB unique\n', 'no components'),
            ('index KeyC +ID\n', 'unknown line kind'),
            ('key KeyD numbers=Seq +ID +Name\n', 'must be one integer field'),
            ('key KeyE numbers=Seq +Name\n', 'must be one integer field'),
            ('key KeyF numbers=9x +ID\n', 'bad sequence name'),
            ('key KeyG +ID numbers=Seq\n', 'after the key components'),
        ]
        for extra, message in cases:
            with self.subTest(extra=extra):
                errors = check(AAA=GOOD + '    ' + extra)
                self.assertTrue(any(message in e for e in errors), f'{message!r} not in {errors}')

    def test_names_clash_between_files(self):
        errors = check(AAA=GOOD, BBB='file BBB prefix AA1\nfield X BYTE\n')
        self.assertTrue(any('clashes' in e for e in errors), errors)
        errors = check(AAA=GOOD, BBB='file BBB prefix AAA\nfield X BYTE\n')
        self.assertTrue(any('clashes' in e for e in errors), errors)

    def test_the_file_name_follows_the_label(self):
        errors = check(AAA='file BBB prefix BB\nfield X BYTE\n')
        self.assertTrue(any('does not match' in e for e in errors), errors)

    def test_a_text_file_has_one_text_field(self):
        self.assertEqual(check(TXT='file TXT prefix TX driver text name "T.txt"\nfield Line STRING 256\n'), [])
        errors = check(TXT='file TXT prefix TX driver text\nfield Line STRING 9\nfield N BYTE\n')
        self.assertTrue(any('text file' in e for e in errors), errors)


if __name__ == '__main__':
    unittest.main()
