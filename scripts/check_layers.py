#!/usr/bin/env python3
"""Checks the layering of Purso's folders.

    check_layers.py ROOT LAYER... [--engine-exempt FILE...]
    check_layers.py --self-test

LAYERs are folders relative to ROOT, lowest first (PURSO_LAYERS in
CMakeLists.txt). A file belongs to the deepest layer folder that holds it; it
may include from its own layer and the ones before it, never from a later one.
The database engines' headers (sqlite3.h, libpq-fe.h) belong to platform/db:
no file of a later layer may reach one, directly or through the headers it
includes. Files outside every layer (tests, bench, fuzz) are not checked.
Prints each breach with the include chain and exits 1 when there is any.
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
ENGINE_HEADERS = {"sqlite3.h", "libpq-fe.h"}
ENGINE_LAYER = "platform/db"
SOURCE_SUFFIXES = (".cpp", ".h")


def owner(path, layers):
    """The deepest layer folder holding path (relative, with "/"), or None."""
    folder = os.path.dirname(path)
    best = None
    for layer in layers:
        if folder == layer or folder.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return INCLUDE.findall(f.read())


def layer_files(root, layers):
    found = []
    for layer in layers:
        folder = os.path.join(root, layer)
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            path = f"{layer}/{name}"
            if name.endswith(SOURCE_SUFFIXES) and owner(path, layers) == layer:
                found.append(path)
    return found


def engine_chain(root, path, seen):
    """The include chain from path to an engine header, or None."""
    if path in seen:
        return None
    seen.add(path)
    for kind, name in includes(root, path):
        if kind == "<" and name in ENGINE_HEADERS:
            return [path, name]
        if kind == '"' and os.path.isfile(os.path.join(root, name)):
            chain = engine_chain(root, name, seen)
            if chain:
                return [path] + chain
    return None


def breaches(root, layers, engine_exempt=()):
    rank = {layer: i for i, layer in enumerate(layers)}
    found = []
    for path in layer_files(root, layers):
        mine = owner(path, layers)
        for kind, name in includes(root, path):
            theirs = owner(name, layers) if kind == '"' else None
            if theirs is not None and rank[theirs] > rank[mine]:
                found.append(f"{path}: includes {name} from {theirs}/, which comes after {mine}/")
        if rank[mine] > rank.get(ENGINE_LAYER, len(layers)) and path not in engine_exempt:
            chain = engine_chain(root, path, set())
            if chain:
                found.append(f"{path}: reaches an engine header: {' -> '.join(chain)}")
    return found


def self_test():
    """The checker finds a breach of each kind in a small tree made here."""
    files = {
        "platform/db/engine.h": "#include <sqlite3.h>\n",
        "platform/db/ado.h": "#pragma once\n",
        "store/low.h": '#include "platform/db/ado.h"\n',
        "store/leak.cpp": '#include "store/low.h"\n#include "platform/db/engine.h"\n',
        "store/up.cpp": '#include "ui/window.h"\n',
        "ui/window.h": '#include "store/low.h"\n',
    }
    layers = ["platform/db", "store", "ui"]
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        found = breaches(root, layers)
        expected = [
            "store/leak.cpp: reaches an engine header: "
            "store/leak.cpp -> platform/db/engine.h -> sqlite3.h",
            "store/up.cpp: includes ui/window.h from ui/, which comes after store/",
        ]
        if sorted(found) != expected:
            print("self-test failed; found:\n  " + "\n  ".join(found))
            return 1
        if breaches(root, layers, engine_exempt={"store/leak.cpp"}) != expected[1:]:
            print("self-test failed: the exemption was not honoured")
            return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    args = argv[1:]
    exempt = []
    if "--engine-exempt" in args:
        at = args.index("--engine-exempt")
        args, exempt = args[:at], args[at + 1:]
    if len(args) < 2:
        print(__doc__)
        return 2
    root, layers = args[0], args[1:]
    found = breaches(root, layers, set(exempt))
    for line in found:
        print(line)
    print(f"{len(layer_files(root, layers))} files in {len(layers)} layers checked, "
          f"{len(found)} breach(es)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
