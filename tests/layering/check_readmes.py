#!/usr/bin/env python3
"""Fails when a developer note names a file or a type that does not exist.

Reads docs/ARCHITECTURE.md and every README.md beside the code (under src/,
tests/, bench/ and fuzz/) and checks what they name in backquotes:
- a path (it has a '/' or a source file's extension) must exist, looked up
  from the note's own folder and each folder above it up to the checkout,
  and from src/; a bare file name anywhere in the checkout; '*' and '…'
  end a pattern that must match something;
- a type name with one of the project's prefixes (DL, DG, KX, GM, NRV, QB,
  QBX, Flick) or in the platform's namespace (platform::Name) must occur as
  a word in a source file.

Usage: check_readmes.py [ROOT]      (ROOT defaults to this checkout)
       check_readmes.py --self-test (plants a missing file and type)
"""
import fnmatch
import glob
import os
import re
import sys

NOTE_FOLDERS = ("src", "tests", "bench", "fuzz")
SOURCE_FOLDERS = ("src", "tests", "bench", "fuzz")
SKIP_FOLDERS = {"node_modules", "fixtures", "build", ".git"}
SOURCE_EXTENSIONS = (".h", ".cpp", ".c", ".m", ".mm", ".java", ".js", ".py", ".sh", ".cmake", ".rules",
                     ".conf", ".json", ".txt", ".xml", ".md", ".modulemap", ".swift", ".cs", ".kt")
SPAN = re.compile(r"`([^`\n]+)`")
TYPE = re.compile(r"^(?:platform::(?:ui::)?)?((?:DL|DG|KX|GM|NRV|QBX|QB|Flick)[A-Z0-9][A-Za-z0-9_]*)")
PLATFORM_TYPE = re.compile(r"^platform::(?:ui::)?([A-Z][A-Za-z0-9_]*)")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def notes(root):
    found = [os.path.join(root, "docs", "ARCHITECTURE.md")]
    for top in NOTE_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_FOLDERS)
            if "README.md" in filenames:
                found.append(os.path.join(dirpath, "README.md"))
    return [n for n in found if os.path.exists(n)]


def source_index(root):
    """The words of the sources, and every tail of every file's and folder's
    path in the checkout ("a/b/c.h", "b/c.h", "c.h"; folders with a '/')."""
    words, names = set(), set()
    for top in SOURCE_FOLDERS + ("cmake", "scripts", "data", "third_party", "docs"):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if d not in ("node_modules", "build", ".git")]
            parts = os.path.relpath(dirpath, root).split(os.sep)
            for i in range(len(parts)):
                names.add("/".join(parts[i:]) + "/")
            for name in filenames:
                for i in range(len(parts) + 1):
                    names.add("/".join(parts[i:] + [name]))
                if top in SOURCE_FOLDERS and name.endswith((".h", ".cpp", ".c", ".m", ".java", ".js", ".rules")):
                    with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                        words.update(WORD.findall(f.read()))
    for name in os.listdir(root):
        names.add(name)
    return words, names


def looks_like_path(span):
    if "<" in span or "..." in span or span.startswith(("build/", "node_modules")):
        return False
    if " " in span or span.startswith(("-", "#", "<", "\"", "http")) or "::" in span or "(" in span:
        return False
    if span.startswith(("/usr/", "/tmp/", "/proc/", "/dev/")) or span.count("/") > 0 and span.startswith("."):
        return False
    if "/" in span:
        # Words joined by a slash ("and/or", "DLMoveTo/DLLineTo") are no paths.
        first = span.split("/", 1)[0]
        return span.endswith("/") or "." in span.rsplit("/", 1)[-1] or first in (
            "src", "tests", "bench", "fuzz", "cmake", "scripts", "data", "docs", "third_party") or \
            first.islower() and not first.isdigit()
    return span.endswith(SOURCE_EXTENSIONS) and not span.startswith(".")


def path_exists(root, note_dir, span, names):
    pattern = span.replace("…", "*")
    tail = pattern[2:] if pattern.startswith("./") else pattern
    if "*" in pattern:
        # A pattern matches some path, anywhere or from the note's folders.
        if fnmatch.filter(names, tail if "/" in tail.rstrip("/") else "*" + tail.rstrip("/")):
            return True
    # A file named without its extension ("src/ui/DLCodeView") is its
    # header or source; a relative path may lie anywhere in the checkout.
    elif any(tail + ext in names for ext in ("", ".h", ".cpp")):
        return True
    pattern = pattern.rstrip("/")
    here = note_dir
    bases = []
    while True:
        bases.append(here)
        if os.path.samefile(here, root):
            break
        here = os.path.dirname(here)
    bases.append(os.path.join(root, "src"))
    for base in bases:
        full = os.path.join(base, pattern)
        if glob.glob(full) if "*" in full else os.path.exists(full):
            return True
    return False


def check(root):
    words, names = source_index(root)
    problems = []
    for note in notes(root):
        rel = os.path.relpath(note, root)
        note_dir = os.path.dirname(note)
        with open(note, encoding="utf-8") as f:
            text = f.read()
        for m in SPAN.finditer(text):
            span = m.group(1).strip()
            line = text.count("\n", 0, m.start()) + 1
            if looks_like_path(span):
                if not path_exists(root, note_dir, span, names):
                    problems.append(f"{rel}:{line}: no file or folder `{span}`")
                continue
            for pattern in (TYPE, PLATFORM_TYPE):
                t = pattern.match(span)
                if not t:
                    continue
                name = t.group(1)
                rest = span[t.end():]
                # A name cut short ("DLCodeSVG*", "QBX…") or a placeholder ("DGNode_<Type>").
                if rest.startswith(("*", "…", "<")) or name.endswith("_"):
                    break
                if name not in words:
                    problems.append(f"{rel}:{line}: no type `{name}` in the sources")
                break
    return problems


def self_test(root):
    import shutil
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "docs"))
        os.makedirs(os.path.join(tmp, "src", "model"))
        with open(os.path.join(tmp, "docs", "ARCHITECTURE.md"), "w") as f:
            f.write("The model (`src/model/`).\n")
        with open(os.path.join(tmp, "src", "model", "DLThing.h"), "w") as f:
            f.write("class DLThing {};\n")
        with open(os.path.join(tmp, "src", "model", "README.md"), "w") as f:
            f.write("`DLThing` in `DLThing.h` (`model/DLThing.h`), `platform::Thing…`.\n")
        clean = check(tmp)
        if clean:
            print("self-test: a true note was refused:", *clean, sep="\n  ")
            return 1
        with open(os.path.join(tmp, "src", "model", "README.md"), "a") as f:
            f.write("`DLGone` lives in `src/model/DLGone.h`.\n")
        found = check(tmp)
        expected = ["src/model/README.md:2: no type `DLGone` in the sources",
                    "src/model/README.md:2: no file or folder `src/model/DLGone.h`"]
        if found != expected:
            print("self-test: the planted names were not reported as expected:", found)
            return 1
    print("self-test: the check refuses a note naming a missing file and a missing type")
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
        print(f"{len(problems)} name(s) in the developer notes do not exist")
        return 1
    print(f"folder notes: every file and type they name exists ({len(notes(root))} notes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
