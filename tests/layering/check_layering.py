#!/usr/bin/env python3
"""Fails when a source file includes a header from a higher floor.

The floors are read from docs/ARCHITECTURE.md (the line starting with
"Floors:"), so they are written once. A file's floor is the one of its
top-level folder under src/; src/main.cpp stands above every floor. A file may
include headers of its own floor and of every floor below it.

Usage: check_layering.py [ROOT]      (ROOT defaults to this checkout)
       check_layering.py --self-test (plants an upward include in a copy)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Includes allowed although they reach up, each with its reason. Keep empty
# where possible: a lower floor declares an interface that a higher one
# implements instead.
EXCEPTIONS = {
    # ("src/folder/File.cpp", "higher/Header.h"): "reason",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_floors(root):
    with open(os.path.join(root, "docs", "ARCHITECTURE.md"), encoding="utf-8") as f:
        for line in f:
            line = line.strip().strip("`")
            if line.startswith("Floors:"):
                floors = {}
                for level, group in enumerate(line[len("Floors:"):].split("<")):
                    for name in group.split(","):
                        name = name.strip().strip("`")
                        if name:
                            floors[name] = level
                return floors
    raise SystemExit("docs/ARCHITECTURE.md has no line starting with 'Floors:'")


def check(root):
    floors = read_floors(root)
    top = max(floors.values()) + 1
    src = os.path.join(root, "src")
    problems = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if os.path.isdir(path) and folder not in floors:
            problems.append(f"src/{folder}/ has no floor in docs/ARCHITECTURE.md")
    for dirpath, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root)
            parts = os.path.relpath(full, src).split(os.sep)
            own = top if len(parts) == 1 else floors.get(parts[0])
            if own is None:
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                target = m.group(1)
                first = target.split("/", 1)[0]
                if "/" not in target or first not in floors:
                    continue  # same-folder or outside headers
                if floors[first] > own and (rel, target) not in EXCEPTIONS:
                    line = text.count("\n", 0, m.start()) + 1
                    problems.append(f"{rel}:{line}: includes \"{target}\" from a higher floor "
                                    f"({first} above {parts[0] if len(parts) > 1 else 'main'})")
    return problems


def self_test(root):
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copytree(os.path.join(root, "docs"), os.path.join(tmp, "docs"))
        os.makedirs(os.path.join(tmp, "src", "model"))
        os.makedirs(os.path.join(tmp, "src", "ui"))
        with open(os.path.join(tmp, "src", "ui", "View.h"), "w") as f:
            f.write("#pragma once\n")
        with open(os.path.join(tmp, "src", "model", "Good.cpp"), "w") as f:
            f.write('#include "platform/Value.h"\n#include "model/Good.h"\n')
        clean = check(tmp)
        if clean:
            print("self-test: a clean tree was refused:", *clean, sep="\n  ")
            return 1
        with open(os.path.join(tmp, "src", "model", "Bad.cpp"), "w") as f:
            f.write('// planted\n#include "ui/View.h"\n')
        found = check(tmp)
        if found != ['src/model/Bad.cpp:2: includes "ui/View.h" from a higher floor (ui above model)']:
            print("self-test: the planted upward include was not reported as expected:", found)
            return 1
        os.makedirs(os.path.join(tmp, "src", "stray"))
        if not any("src/stray/" in p for p in check(tmp)):
            print("self-test: a folder without a floor was not reported")
            return 1
    print("self-test: the check refuses a planted upward include and a folder without a floor")
    return 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(os.path.join(here, "..", ".."))
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        return self_test(root)
    if len(sys.argv) > 1:
        root = os.path.abspath(sys.argv[1])
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) reach a higher floor")
        return 1
    print("layering: every include stays on its floor or below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
