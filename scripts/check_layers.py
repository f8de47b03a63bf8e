#!/usr/bin/env python3
"""Checks the layering of Purso's folders against the map.

    check_layers.py ROOT [LAYER...]
    check_layers.py --self-test

The rules are read from one place, the layer table of ROOT/ARCHITECTURE.md:
its rows give the layers lowest first, and each row's "may use" column names
(in backticks) the layer folders that layer may include from. A file belongs
to the deepest layer folder that holds it; it may include from its own layer
and from the layers its row names, and from no other. The line of the map
that starts "Headers of `platform/db/` for the layers above:" names the only
headers of platform/db that another layer may include; the database engines'
headers (sqlite3.h, libpq-fe.h) may be reached, directly or through the
headers a file includes, only from platform/db itself. Each folder's
CMakeLists.txt may link (purso_layer DEPENDS) only layers its row names.
No two layers declare a free function of one name in their headers, so that a
name read anywhere means one thing.
LAYERs, when given (PURSO_LAYERS), must be the map's layers in its order.
Files outside every layer (tests, bench, fuzz) are not checked.
Prints each breach and exits 1 when there is any.
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
TICKED = re.compile(r"`([^`]+)`")
ENGINE_HEADERS = {"sqlite3.h", "libpq-fe.h"}
ENGINE_LAYER = "platform/db"
PUBLIC_LINE = "Headers of `platform/db/` for the layers above:"
SOURCE_SUFFIXES = (".cpp", ".h")
LAYER_CALL = re.compile(r"purso_layer\(\s*(\S+)(.*?)\)", re.DOTALL)
# A free function's declaration at the start of a header line: a return type,
# then a capitalised name and its parameter list (members are indented).
FREE_FUNCTION = re.compile(r"^(?!return\b|using\b|typedef\b)[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]([A-Z]\w*)\(",
                           re.MULTILINE)


class LayerMap:
    """The layers lowest first, what each may use, platform/db's public headers."""

    def __init__(self, layers, allowed, public_db):
        self.layers = layers
        self.allowed = allowed
        self.public_db = public_db


def read_map(text):
    layers, allowed, public_db = [], {}, set()
    for line in text.splitlines():
        if line.startswith(PUBLIC_LINE):
            public_db = {f"{ENGINE_LAYER}/{name}" for name in TICKED.findall(line[len(PUBLIC_LINE):])}
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 4 or not line.startswith("| `"):
            continue
        folder = TICKED.findall(cells[0])
        if len(folder) != 1 or not folder[0].endswith("/"):
            continue
        layers.append(folder[0].rstrip("/"))
        allowed[layers[-1]] = [name.rstrip("/") for name in TICKED.findall(cells[-1])]
    for layer, names in allowed.items():
        allowed[layer] = {name for name in names if name in allowed}
    return LayerMap(layers, allowed, public_db)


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


def include_breach(path, mine, name, theirs, layer_map):
    if theirs is None or theirs == mine:
        return None
    if theirs not in layer_map.allowed[mine]:
        return f"{path}: includes {name} from {theirs}/, which {mine}/ may not use"
    if theirs == ENGINE_LAYER and name not in layer_map.public_db:
        return f"{path}: includes {name}, a header platform/db keeps to itself"
    return None


def link_breaches(root, layer_map):
    """Layers a folder's purso_layer() links beyond what its row names."""
    target_of = {}
    calls = {}
    for layer in layer_map.layers:
        cmake = os.path.join(root, layer, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            continue
        with open(cmake, encoding="utf-8") as f:
            call = LAYER_CALL.search(f.read())
        if call:
            target_of[call.group(1)] = layer
            calls[layer] = call.group(2)
    found = []
    for layer, arguments in calls.items():
        public = arguments.split("PRIVATE_DEPENDS")[0].split("DEPENDS")[-1].split()
        for target in public:
            used = target_of.get(target)
            if used is not None and used not in layer_map.allowed[layer]:
                found.append(f"{layer}/CMakeLists.txt: links {target} ({used}/), "
                             f"which {layer}/ may not use")
    return found


def name_breaches(root, layer_map):
    """Free functions of one name declared by the headers of two layers."""
    layers_of = {}
    for path in layer_files(root, layer_map.layers):
        if path.endswith(".h"):
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for name in FREE_FUNCTION.findall(f.read()):
                    layers_of.setdefault(name, {}).setdefault(owner(path, layer_map.layers), path)
    return [f"{name}: declared by {' and '.join(sorted(places.values()))}"
            for name, places in sorted(layers_of.items()) if len(places) > 1]


def breaches(root, layer_map):
    layers = layer_map.layers
    rank = {layer: i for i, layer in enumerate(layers)}
    found = []
    for path in layer_files(root, layers):
        mine = owner(path, layers)
        for kind, name in includes(root, path):
            theirs = owner(name, layers) if kind == '"' else None
            breach = include_breach(path, mine, name, theirs, layer_map)
            if breach:
                found.append(breach)
        if rank[mine] > rank.get(ENGINE_LAYER, len(layers)):
            chain = engine_chain(root, path, set())
            if chain:
                found.append(f"{path}: reaches an engine header: {' -> '.join(chain)}")
    return found + link_breaches(root, layer_map) + name_breaches(root, layer_map)


SELF_TEST_MAP = """\
| folder | library | what it holds | may use |
|---|---|---|---|
| `platform/db/` | `db` | the engine | Qt Core; SQLite, privately |
| `store/` | `store` | statements | `platform/db` |
| `report/` | `report` | layout | `store` |
| `ui/` | `ui` | the window | `report`, `store` |

Headers of `platform/db/` for the layers above: `ado.h`.
"""

SELF_TEST_FILES = {
    "platform/db/engine.h": "#include <sqlite3.h>\n",
    "platform/db/ado.h": "#pragma once\n",
    "store/low.h": '#include "platform/db/ado.h"\n',
    "store/leak.cpp": '#include "store/low.h"\n#include "platform/db/engine.h"\n',
    "store/up.cpp": '#include "ui/window.h"\n',
    "report/skip.cpp": '#include "platform/db/ado.h"\n',
    "ui/window.h": '#include "store/low.h"\n#include "report/skip.h"\n',
    "report/skip.h": "#pragma once\nint Skip(int rows);\n",
    "store/twice.h": "#pragma once\nQString Skip(const QString& text);\n  int Member(int);\n",
    "ui/CMakeLists.txt": "purso_layer(ui DEPENDS report store db)\n",
    "report/CMakeLists.txt": "purso_layer(report DEPENDS store\n PRIVATE_DEPENDS db)\n",
    "platform/db/CMakeLists.txt": "purso_layer(db)\n",
}

SELF_TEST_EXPECTED = sorted([
    "store/leak.cpp: includes platform/db/engine.h, a header platform/db keeps to itself",
    "store/leak.cpp: reaches an engine header: "
    "store/leak.cpp -> platform/db/engine.h -> sqlite3.h",
    "store/up.cpp: includes ui/window.h from ui/, which store/ may not use",
    "report/skip.cpp: includes platform/db/ado.h from platform/db/, which report/ may not use",
    "ui/CMakeLists.txt: links db (platform/db/), which ui/ may not use",
    "Skip: declared by report/skip.h and store/twice.h",
])


def self_test():
    """The checker finds a breach of each kind in a small tree made here."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in SELF_TEST_FILES.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        layer_map = read_map(SELF_TEST_MAP)
        if layer_map.layers != ["platform/db", "store", "report", "ui"]:
            print(f"self-test failed: the map's layers read as {layer_map.layers}")
            return 1
        found = sorted(breaches(root, layer_map))
        if found != SELF_TEST_EXPECTED:
            print("self-test failed; found:\n  " + "\n  ".join(found))
            return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 2:
        print(__doc__)
        return 2
    root, built = argv[1], argv[2:]
    with open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8") as f:
        layer_map = read_map(f.read())
    if not layer_map.layers or not layer_map.public_db:
        print("ARCHITECTURE.md: no layer table or no line naming platform/db's public headers")
        return 1
    if built and built != layer_map.layers:
        print(f"PURSO_LAYERS {built} differs from the map's layers {layer_map.layers}")
        return 1
    found = breaches(root, layer_map)
    for line in found:
        print(line)
    print(f"{len(layer_files(root, layer_map.layers))} files in {len(layer_map.layers)} layers "
          f"checked, {len(found)} breach(es)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
