#!/usr/bin/env python3
"""Checks that every static library includes only what it links.

CMake links static libraries in a cycle without a word, and a library that
includes a header of one it does not link still builds as long as every
program happens to link both. So the layering of the libraries is only as
good as this check: for every static library, each quoted include in its
sources and in the headers beside them must name a file of the library
itself, of a library it links (directly or through those), or of no library.
It also lists the cycles among the libraries' link dependencies, and checks
that the game's folders include one way, down their levels (FOLDER_LEVELS).

  check_library_includes.py [--build-dir DIR] [--only REGEX] [--no-cycles]

The libraries' sources and links come from a configure run of the project
in a temporary folder (no build needed), or from the configured build DIR
(cmake --graphviz runs there again). --only limits the libraries checked
(names matched from the start); --no-cycles makes a cycle among them a
failure too. Exit status 1 on any failure.
"""

import argparse
import collections
import json
import os
import re
import subprocess
import sys
import shutil
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SOURCE_EXTENSIONS = (".h", ".hpp", ".inl", ".cpp", ".cc", ".c")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
NODE_RE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"\s*,\s*shape\s*=\s*(\w+)')
EDGE_RE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')
STATIC_SHAPE = "octagon"
INTERFACE_SHAPE = "pentagon"

# The game's folders from the floor up. A file may include files of its own
# folder and of the levels below, never of a folder on its own level or
# above: a newcomer reads the layers off the folders, and an include that
# climbs fails here as a library that includes what it does not link does.
FOLDER_LEVELS = [
    ["platform"],
    ["shell"],
    ["engine"],
    ["media", "world"],
    ["framegate", "figures", "effects"],
    ["gui"],
    ["race"],
    ["menus"],
    ["game"],
]
def link_graph(build_dir):
    """Each target's direct link dependencies and its kind, from cmake --graphviz."""
    with tempfile.TemporaryDirectory() as scratch:
        dot = os.path.join(scratch, "targets.dot")
        subprocess.run(["cmake", "--graphviz=" + dot, "."], cwd=build_dir, check=True,
                       stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as f:
            text = f.read()
    names, shapes, links = {}, {}, collections.defaultdict(set)
    for line in text.splitlines():
        node = NODE_RE.match(line)
        if node:
            names[node.group(1)] = node.group(2)
            shapes[node.group(2)] = node.group(3)
            continue
        edge = EDGE_RE.match(line)
        if edge:
            links[edge.group(1)].add(edge.group(2))
    named_links = {names[a]: {names[b] for b in bs if b in names} for a, bs in links.items() if a in names}
    return shapes, named_links


def closure(target, links):
    seen, stack = set(), [target]
    while stack:
        for dep in links.get(stack.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                stack.append(dep)
    return seen


def library_sources(build_dir, libraries):
    """Each library's source files (paths from the project root)."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    sources = collections.defaultdict(set)
    for entry in commands:
        output = entry.get("output") or entry.get("command", "") or " ".join(entry.get("arguments", []))
        match = re.search(r"CMakeFiles/([^/\s]+)\.dir/", output)
        if not match or match.group(1) not in libraries:
            continue
        path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), ROOT)
        if not path.startswith(".."):
            sources[match.group(1)].add(path)
    return sources


def folder_owners(sources):
    """The library whose sources sit in each folder; a folder shared by
    several has none (its headers are checked for no one)."""
    owners = collections.defaultdict(set)
    for library, files in sources.items():
        for path in files:
            owners[os.path.dirname(path)].add(library)
    return {folder: next(iter(libs)) for folder, libs in owners.items() if len(libs) == 1}


def owner_of(path, owners):
    return owners.get(os.path.dirname(path))


def resolve(includer, name):
    beside = os.path.normpath(os.path.join(os.path.dirname(includer), name))
    if os.path.isfile(os.path.join(ROOT, beside)):
        return beside
    rooted = os.path.normpath(name)
    if os.path.isfile(os.path.join(ROOT, rooted)):
        return rooted
    return None


def headers_beside(folder):
    full = os.path.join(ROOT, folder)
    return [os.path.join(folder, name) for name in sorted(os.listdir(full))
            if name.endswith(SOURCE_EXTENSIONS) and not name.endswith((".cpp", ".cc", ".c"))]


def folder_of(path):
    """The layered folder a file of the tree belongs to, or None."""
    top = path.split("/", 1)[0]
    return top if any(top in level for level in FOLDER_LEVELS) else None


def folder_order_failures():
    """Every include of a layered folder's file that names a file of its own
    level or of one above it."""
    level = {folder: i for i, folders in enumerate(FOLDER_LEVELS) for folder in folders}
    failures = []
    for folders in FOLDER_LEVELS:
        for top in folders:
            if not os.path.isdir(os.path.join(ROOT, top)):
                continue
            for directory, _, names in os.walk(os.path.join(ROOT, top)):
                for name in sorted(names):
                    if not name.endswith(SOURCE_EXTENSIONS):
                        continue
                    path = os.path.relpath(os.path.join(directory, name), ROOT)
                    source = folder_of(path)
                    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                        text = f.read()
                    for included in INCLUDE_RE.findall(text):
                        target = resolve(path, included)
                        folder = folder_of(target) if target else None
                        if folder and source and folder != source and level[folder] >= level[source]:
                            failures.append("%s (%s) includes %s (%s)" % (path, source, target, folder))
    return failures


def cycles(nodes, links):
    """The strongly connected groups of more than one node among nodes, each
    sorted, in the order Tarjan's walk closes them; links maps a node to the
    nodes it points at (those outside nodes are ignored)."""
    members = set(nodes)
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(links.get(node, ())):
            if succ not in members:
                continue
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(max(sys.getrecursionlimit(), 10000))
    for node in sorted(members):
        if node not in index:
            visit(node)
    return groups


def configure_scratch(scratch):
    """A configure run of the project: enough for its link graph and its
    compile commands. The tests and benchmarks are left out (no library of
    the game lives there)."""
    command = ["cmake", "-S", ROOT, "-B", scratch, "-DQV7_BUILD_TESTS=OFF", "-DQV7_BUILD_BENCH=OFF"]
    if shutil.which("ninja"):
        command += ["-G", "Ninja"]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", help="a configured build to read instead of a scratch configure")
    parser.add_argument("--only", default="", help="check only the libraries whose names match")
    parser.add_argument("--no-cycles", action="store_true", help="a cycle among the checked libraries fails too")
    args = parser.parse_args()
    if args.build_dir:
        return check(os.path.abspath(args.build_dir), args)
    with tempfile.TemporaryDirectory() as scratch:
        configure_scratch(scratch)
        return check(scratch, args)


def check(build_dir, args):
    shapes, links = link_graph(build_dir)
    libraries = {name for name, shape in shapes.items() if shape == STATIC_SHAPE}
    sources = library_sources(build_dir, libraries)
    owners = folder_owners(sources)
    checked = sorted(lib for lib in sources if re.match(args.only, lib))

    failures = collections.defaultdict(list)
    for library in checked:
        reachable = closure(library, links)
        files = set(sources[library])
        for folder in {os.path.dirname(p) for p in sources[library]}:
            if owners.get(folder) == library:
                files.update(headers_beside(folder))
        for path in sorted(files):
            with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for name in INCLUDE_RE.findall(text):
                target = resolve(path, name)
                owner = owner_of(target, owners) if target else None
                if owner and owner != library and owner not in reachable:
                    failures[library].append("%s includes %s (%s)" % (path, target, owner))

    for library in checked:
        for line in failures.get(library, []):
            print("%s does not link what it includes: %s" % (library, line))
    groups = cycles(set(checked), links)
    for group in groups:
        print("cycle among linked libraries: " + " ".join(group))
    failed = set(failures)
    if args.no_cycles:
        failed |= {lib for group in groups for lib in group}
    climbing = folder_order_failures() if not args.only else []
    for line in climbing:
        print("include against the folders' levels: " + line)
    print("%d libraries checked, %d include what they do not link, %d cycles" % (len(checked), len(failures), len(groups)))
    print("%d passed, %d failed; %d includes climb the folders' levels" % (len(checked) - len(failed), len(failed),
                                                                          len(climbing)))
    return 1 if failed or climbing else 0


if __name__ == "__main__":
    sys.exit(main())
