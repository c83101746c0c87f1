#!/usr/bin/env python3
"""Finds file-local functions that a unity batch turns into overloads.

  check-unity-overloads.py <build dir>

In a batch, two files' file-local functions of one name but different
parameters do not clash: they become one overload set, and a call in the
later file may silently pick the earlier file's function. (Same names with the
same parameters, and repeated variables or types, fail to compile and need no
check.) For every unity object of the build, this lists the file-local
functions (anonymous namespace or static) whose name has several signatures
and is defined in more than one of the batch's files. Build at -O0 so that no
such function is inlined away. Exits 1 when it finds one.
"""
import collections
import glob
import os
import re
import subprocess
import sys


def main():
    build = sys.argv[1]
    found = 0
    for obj in sorted(glob.glob(os.path.join(build, '**', 'Unity', '*.o'), recursive=True)):
        unity = obj[:-2]
        if not os.path.exists(unity):
            continue
        files = re.findall(r'#include "([^"]+)"', open(unity).read())
        out = subprocess.run(['nm', '-C', '--defined-only', obj], capture_output=True, text=True).stdout
        signatures = collections.defaultdict(set)
        for line in out.splitlines():
            parts = line.split(' ', 2)
            if len(parts) < 3 or parts[1] not in ('t', 'T', 'W', 'w'):
                continue
            name = parts[2]
            if 'lambda' in name or '$_' in name:
                continue
            # What a function holds (its local classes' members, and the
            # templates made for them) is named after the function but is
            # no overload of anything.
            if ')::' in name.replace('(anonymous namespace)::', ''):
                continue
            m = re.match(r'^(?:[\w:<>,\s*&]+\s)?(?:\(anonymous namespace\)::)?([A-Za-z_]\w*)(?:<.*>)?\(', name)
            if not m:
                continue
            if '(anonymous namespace)::' not in name and parts[1] != 't':
                continue
            signatures[m.group(1)].add(name)
        for base, names in sorted(signatures.items()):
            if len(names) < 2:
                continue
            pattern = re.compile(r'^[\w:<>,\s*&]*\b' + re.escape(base) + r'\s*\(', re.M)
            definers = [f for f in files if pattern.search(open(f, errors='replace').read())]
            if len(definers) > 1:
                found += 1
                print(f'{os.path.basename(obj)}: {base} defined in {", ".join(map(os.path.basename, definers))}')
                for n in sorted(names):
                    print(f'    {n}')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
