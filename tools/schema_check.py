#!/usr/bin/env python3
"""Check the data file definitions in src/klvdata/schema.

Parses every <LABEL>.schema file (format: src/klvdata/schema/README.md) and reports
errors: unknown lines, bad types, duplicate fields, keys naming unknown fields, clashes
of labels and prefixes between files. Exit status 1 when any error is found.

Also usable as a module: load_all(folder) returns the parsed files for the generator.
"""
import os
import re
import shlex
import sys

TYPES = {
    # name: (number of arguments, numeric)
    'BYTE': (0, True), 'SHORT': (0, True), 'USHORT': (0, True), 'LONG': (0, True),
    'ULONG': (0, True), 'SREAL': (0, True), 'REAL': (0, True), 'DECIMAL': (2, True),
    'STRING': (1, False), 'CSTRING': (1, False), 'DATE': (0, True), 'TIME': (0, True),
    'MEMO': (1, False), 'BLOB': (0, False),
}
KEY_FLAGS = {'unique', 'primary', 'auto', 'nocase', 'sparse', 'folded'}
DRIVERS = {'sql', 'text'}
IDENT = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')
LABEL = re.compile(r'^[A-Z][A-Z0-9_]*$')


class SchemaError(Exception):
    pass


class Field:
    def __init__(self, name, type_, args, dim, line):
        self.name, self.type, self.args, self.dim, self.line = name, type_, args, dim, line

    @property
    def numeric(self):
        return TYPES[self.type][1]


class Key:
    def __init__(self, name, flags, parts, line, numbers=''):
        self.name, self.flags, self.parts, self.line = name, flags, parts, line  # parts: [(field, descending)]
        self.numbers = numbers  # the sequence shared with other files' keys ('' for none)


class File:
    def __init__(self, path):
        self.path = path
        self.label = None
        self.prefix = None
        self.size = None
        self.driver = 'sql'
        self.name = None
        self.aliases = []   # [(label, prefix)]
        self.fields = []
        self.keys = []
        self.comments = []  # leading comment lines (description)

    def field(self, name):
        low = name.lower()
        for f in self.fields:
            if f.name.lower() == low:
                return f
        return None


def parse_file(path, errors):
    sf = File(path)
    base = os.path.basename(path)

    def err(n, msg):
        errors.append(f'{base}:{n}: {msg}')

    with open(path, encoding='utf-8') as fh:
        lines = fh.read().split('\n')
    for n, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line:
            continue
        if line.startswith('#'):
            if sf.label is None or not sf.fields:
                sf.comments.append(line[1:].strip())
            continue
        try:
            tok = shlex.split(line, comments=True)
        except ValueError as e:
            err(n, f'cannot split line: {e}')
            continue
        if not tok:
            continue
        kind = tok[0]
        if kind == 'file':
            if sf.label is not None:
                err(n, 'second file line')
                continue
            if len(tok) < 4 or tok[2] != 'prefix':
                err(n, 'expected: file LABEL prefix PFX [size N] [driver sql|text] [name "file name"]')
                continue
            sf.label, sf.prefix = tok[1], tok[3]
            if not LABEL.match(sf.label):
                err(n, f'bad label {sf.label}')
            if not IDENT.match(sf.prefix):
                err(n, f'bad prefix {sf.prefix}')
            rest = tok[4:]
            while rest:
                if len(rest) < 2:
                    err(n, f'attribute {rest[0]} without value')
                    break
                a, v = rest[0], rest[1]
                rest = rest[2:]
                if a == 'size':
                    if not v.isdigit() or int(v) <= 0:
                        err(n, f'bad size {v}')
                    else:
                        sf.size = int(v)
                elif a == 'driver':
                    if v not in DRIVERS:
                        err(n, f'unknown driver {v}')
                    sf.driver = v
                elif a == 'name':
                    sf.name = v
                else:
                    err(n, f'unknown file attribute {a}')
            continue
        if sf.label is None:
            err(n, f'{kind} line before the file line')
            continue
        if kind == 'alias':
            if len(tok) != 3 or not LABEL.match(tok[1]) or not IDENT.match(tok[2]):
                err(n, 'expected: alias LABEL PFX')
                continue
            sf.aliases.append((tok[1], tok[2]))
        elif kind == 'field':
            if len(tok) < 3:
                err(n, 'expected: field Name TYPE [args] [dim N]')
                continue
            name, type_ = tok[1], tok[2]
            rest = tok[3:]
            dim = 0
            if len(rest) >= 2 and rest[-2] == 'dim':
                if not rest[-1].isdigit() or int(rest[-1]) < 2:
                    err(n, f'bad dim {rest[-1]}')
                else:
                    dim = int(rest[-1])
                rest = rest[:-2]
            if not IDENT.match(name):
                err(n, f'bad field name {name}')
                continue
            if type_ not in TYPES:
                err(n, f'unknown type {type_}')
                continue
            want = TYPES[type_][0]
            if len(rest) != want or not all(x.isdigit() for x in rest):
                err(n, f'{type_} takes {want} numeric argument(s), got {" ".join(rest) or "none"}')
                continue
            args = [int(x) for x in rest]
            if type_ in ('STRING', 'CSTRING', 'MEMO') and args[0] < 1:
                err(n, f'{type_} width must be at least 1')
            if type_ == 'DECIMAL' and not (1 <= args[0] <= 31 and 0 <= args[1] <= args[0]):
                err(n, f'DECIMAL({args[0]},{args[1]}) out of range (digits 1-31, places 0-digits)')
            if sf.field(name):
                err(n, f'duplicate field {name} (first at line {sf.field(name).line})')
                continue
            sf.fields.append(Field(name, type_, args, dim, n))
        elif kind == 'key':
            if len(tok) < 3:
                err(n, 'expected: key Name [flags] +Field ...')
                continue
            name = tok[1]
            flags, parts, numbers = set(), [], ''
            for t in tok[2:]:
                if t[0] in '+-':
                    parts.append((t[1:], t[0] == '-'))
                elif t.startswith('numbers='):
                    numbers = t[len('numbers='):]
                    if parts:
                        err(n, f'{t} after the key components')
                    if not IDENT.match(numbers):
                        err(n, f'bad sequence name in {t}')
                elif t in KEY_FLAGS:
                    if parts:
                        err(n, f'flag {t} after the key components')
                    flags.add(t)
                else:
                    err(n, f'unknown key word {t}')
            if not IDENT.match(name):
                err(n, f'bad key name {name}')
            if any(k.name.lower() == name.lower() for k in sf.keys):
                err(n, f'duplicate key {name}')
                continue
            if not parts:
                err(n, f'key {name} has no components')
                continue
            sf.keys.append(Key(name, flags, parts, n, numbers))
        else:
            err(n, f'unknown line kind {kind}')
    if sf.label is None:
        errors.append(f'{base}: no file line')
        return sf
    if base != sf.label + '.schema':
        errors.append(f'{base}: file name does not match label {sf.label}')
    if not sf.fields:
        errors.append(f'{base}: no fields')
    if sf.driver == 'text' and (len(sf.fields) != 1 or sf.fields[0].type != 'STRING' or sf.keys):
        errors.append(f'{base}: a text file has exactly one STRING field and no keys')
    # keys against fields
    prim = [k for k in sf.keys if 'primary' in k.flags]
    if len(prim) > 1:
        errors.append(f'{base}: more than one primary key ({", ".join(k.name for k in prim)})')
    for k in sf.keys:
        seen = set()
        for comp, _ in k.parts:
            f = sf.field(comp)
            if f is None:
                errors.append(f'{base}:{k.line}: key {k.name} names unknown field {comp}')
                continue
            if f.name != comp:
                errors.append(f'{base}:{k.line}: key {k.name} spells {comp}, field is {f.name}')
            if comp.lower() in seen:
                errors.append(f'{base}:{k.line}: key {k.name} names {comp} twice')
            seen.add(comp.lower())
            if f.type in ('MEMO', 'BLOB'):
                errors.append(f'{base}:{k.line}: key {k.name} on {f.type} field {comp}')
        if 'primary' in k.flags and 'unique' not in k.flags:
            errors.append(f'{base}:{k.line}: primary key {k.name} must be unique')
        if k.numbers:
            only = sf.field(k.parts[0][0])
            if len(k.parts) != 1 or (only is not None and only.type not in ('BYTE', 'SHORT', 'USHORT', 'LONG', 'ULONG')):
                errors.append(f'{base}:{k.line}: key {k.name} numbered with other files must be one integer field')
        if 'auto' in k.flags:
            last = sf.field(k.parts[-1][0])
            if last is not None and last.type not in ('BYTE', 'SHORT', 'USHORT', 'LONG', 'ULONG'):
                errors.append(f'{base}:{k.line}: auto-numbered key {k.name} must end in an integer field')
    return sf


def load_all(folder):
    errors = []
    files = []
    for name in sorted(os.listdir(folder)):
        if name.endswith('.schema'):
            files.append(parse_file(os.path.join(folder, name), errors))
    # names across files: labels and prefixes (with aliases) are unique, and no label is a prefix
    owner = {}
    for sf in files:
        if sf.label is None:
            continue
        base = os.path.basename(sf.path)
        for what, n in [('label', sf.label), ('prefix', sf.prefix)] + \
                [(w, x) for a in sf.aliases for w, x in (('alias label', a[0]), ('alias prefix', a[1]))]:
            low = n.upper()
            if low in owner and owner[low][0] != base:
                errors.append(f'{base}: {what} {n} clashes with {owner[low][1]} of {owner[low][0]}')
            owner.setdefault(low, (base, what))
    return files, errors


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[1] if len(argv) > 1 else os.path.join(here, '..', 'src', 'klvdata', 'schema')
    files, errors = load_all(folder)
    for e in errors:
        print(e)
    nf = sum(len(f.fields) for f in files)
    nk = sum(len(f.keys) for f in files)
    print(f'{len(files)} files, {nf} fields, {nk} keys, {len(errors)} error(s)', file=sys.stderr)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
