#!/usr/bin/env python3
"""Splits race/ into one CMake library per folder, from a mapping file.

race/ grew into one library of everything a race is made of. This tool moves
its files (and their tests under tests/race/) into folders by concern, each
folder a static library qv7_race_<folder> that links only the folders its
files include, and keeps qv7_race as the name of all of them together, so the
rest of the tree links as before. It is meant to be run again on a later
main: the mapping names every file, the link lists and the folders' READMEs
are worked out from the includes each time.

  split_race.py analyse [--mapping FILE]   the folders' include arrows and
                                           the cycles among them, no change
  split_race.py unmapped [--mapping FILE]  files of race/ and tests/race/ the
                                           mapping does not name
  split_race.py apply [--mapping FILE]     git mv, include rewrite, CMake
                                           files and READMEs (clean tree only)

Mapping lines: "race/X.cpp -> race/<folder>/X.cpp" (tests alike, under
tests/race/<folder>/), and one "folder <name>: <what lives there>" line per
folder; '#' starts a comment.
"""

import argparse
import collections
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from graph_cycles import strongly_connected_groups  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The split's own folder (its mapping, tests and notes name the old paths on purpose).
TOOL_DIR = os.path.relpath(os.path.dirname(os.path.abspath(__file__)), ROOT)
DEFAULT_MAPPING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "race_folders.txt")
SOURCE_EXTENSIONS = (".h", ".hpp", ".inl", ".cpp", ".cc", ".c")
TEXT_EXTENSIONS = SOURCE_EXTENSIONS + (".md", ".txt", ".cmake", ".sh", ".py", ".ini")
GAME_DIR = "race"
TESTS_DIR = "tests/race"
AGGREGATE = "qv7_race"

# Where an include outside race/ leads, longest prefix first: the library
# that owns those headers.
EXTERNAL_LIBRARIES = [
    ("shell/framegate/", "qv7_framegate"),
    ("shell/gameengine/", "qv7_game_engine"),
    ("shell/startup/", "qv7_startup"),
    ("shell/", "qv7_shell"),
    ("platform/io/", "qv7_platform_io"),
    ("platform/win/", "qv7_platform_win"),
    ("platform/font/", "qv7_platform_font"),
    ("platform/gfx/", "qv7_platform_gfx"),
    ("platform/d3dx/", "qv7_platform_d3dx"),
    ("platform/input/", "qv7_platform_input"),
    ("platform/sound/", "qv7_platform_sound"),
    ("platform/movie/", "qv7_platform_movie"),
    ("engine/", "qv7_engine"),
    ("media/", "qv7_media"),
    ("gui/", "qv7_gui"),
    ("world/", "qv7_world"),
    ("figures/", "qv7_figures"),
    ("effects/", "qv7_effects"),
    ("menus/", "qv7_menus"),
    ("tools/", "qv7_tools"),
]
# System headers that need a library of their own.
SYSTEM_LIBRARIES = [("ode/", "PkgConfig::ODE")]
# What every test folder links besides the race libraries its tests include.
TEST_SUPPORT_LIBRARIES = ["qv7_tools", "qv7_screen_harness"]

INCLUDE_RE = re.compile(r'^(\s*#\s*include\s*)"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE_RE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.MULTILINE)


def fail(message):
    print("split_race: " + message, file=sys.stderr)
    sys.exit(2)


def git(*args, capture=True):
    result = subprocess.run(["git", "-C", ROOT] + list(args), check=True, text=True,
                            stdout=subprocess.PIPE if capture else None)
    return result.stdout if capture else ""


def tracked_files():
    return [line for line in git("ls-files").splitlines() if line]


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="surrogateescape") as f:
        return f.read()


def write(path, text):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)


class Mapping:
    """The mapping file: moves, in file order, and each folder's paragraph."""

    def __init__(self, path):
        self.path = path
        self.moves = collections.OrderedDict()
        self.descriptions = collections.OrderedDict()
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                folder = re.match(r"^folder\s+([a-z_]+)\s*:\s*(.+)$", line)
                if folder:
                    self.descriptions[folder.group(1)] = folder.group(2)
                    continue
                move = re.match(r"^(\S+)\s*->\s*(\S+)$", line)
                if not move:
                    fail("%s:%d: neither a move nor a folder line: %s" % (path, number, line))
                old, new = move.groups()
                if old in self.moves:
                    fail("%s:%d: %s is mapped twice" % (path, number, old))
                if folder_of(new) is None:
                    fail("%s:%d: %s is not inside a folder of %s/ or %s/" % (path, number, new, GAME_DIR, TESTS_DIR))
                self.moves[old] = new
        for old, new in self.moves.items():
            if folder_of(new) not in self.descriptions:
                fail("%s: folder %s (of %s) has no 'folder' line" % (path, folder_of(new), new))

    def new_path(self, path):
        return self.moves.get(path, path)


def folder_of(path):
    """The race folder a path lies in after the split, or None."""
    for base in (TESTS_DIR, GAME_DIR):
        prefix = base + "/"
        if path.startswith(prefix):
            rest = path[len(prefix):]
            if "/" in rest:
                return rest.split("/", 1)[0]
            return None
    return None


def is_test_path(path):
    return path.startswith(TESTS_DIR + "/")


def library_name(folder):
    return "%s_%s" % (AGGREGATE, folder)


def resolve_include(includer, name, existing):
    """The project file a quoted include names: beside the includer first,
    then from the project root (the include path every target has)."""
    beside = os.path.normpath(os.path.join(os.path.dirname(includer), name))
    if beside in existing:
        return beside
    rooted = os.path.normpath(name)
    if rooted in existing:
        return rooted
    return None


class IncludeGraph:
    """Every quoted include of the tracked sources, resolved to files."""

    def __init__(self, files):
        self.sources = [f for f in files if f.endswith(SOURCE_EXTENSIONS)]
        existing = set(files)
        self.includes = {}
        self.system_includes = {}
        for path in self.sources:
            text = read(path)
            resolved = []
            for match in INCLUDE_RE.finditer(text):
                target = resolve_include(path, match.group(2), existing)
                if target:
                    resolved.append(target)
            self.includes[path] = resolved
            self.system_includes[path] = SYSTEM_INCLUDE_RE.findall(text)


def external_library(path):
    for prefix, library in EXTERNAL_LIBRARIES:
        if path.startswith(prefix):
            return library
    return None


def system_library(name):
    for prefix, library in SYSTEM_LIBRARIES:
        if name.startswith(prefix):
            return library
    return None


class Layout:
    """The race folders as the mapping makes them: which folder includes
    which (with the lines that say so) and what else each one uses."""

    def __init__(self, mapping, files):
        self.mapping = mapping
        self.graph = IncludeGraph(files)
        self.new = {f: mapping.new_path(f) for f in self.graph.sources}
        self.arrows = collections.defaultdict(lambda: collections.defaultdict(list))
        self.externals = collections.defaultdict(set)
        self.test_arrows = collections.defaultdict(set)
        self.misplaced = []
        # Outside headers no entry of EXTERNAL_LIBRARIES names a library for.
        self.unknown = set()
        for path, targets in self.graph.includes.items():
            folder = folder_of(self.new[path])
            for target in targets:
                target_new = self.new.get(target, mapping.new_path(target))
                target_folder = folder_of(target_new)
                if folder is None or is_test_path(self.new[path]):
                    continue
                if target_folder is not None and not is_test_path(target_new):
                    if target_folder != folder:
                        self.arrows[folder][target_folder].append((self.new[path], target_new))
                elif target_folder is None and external_library(target):
                    self.externals[folder].add(external_library(target))
                elif target_folder is None and not target.startswith(GAME_DIR + "/") and not target.startswith("tests/"):
                    self.unknown.add(target)
                elif is_test_path(target_new) or target.startswith("tests/"):
                    self.misplaced.append((self.new[path], target))
            if folder is not None and not is_test_path(self.new[path]):
                for name in self.graph.system_includes[path]:
                    if system_library(name):
                        self.externals[folder].add(system_library(name))
        self._test_links()

    def folders(self):
        return list(self.mapping.descriptions)

    def _race_header_closure(self, start):
        """The race folders a file reaches through the headers it includes."""
        seen, stack, folders = set(), [start], set()
        while stack:
            path = stack.pop()
            for target in self.graph.includes.get(path, []):
                if target in seen:
                    continue
                seen.add(target)
                target_new = self.new.get(target, target)
                folder = folder_of(target_new)
                if folder is not None and not is_test_path(target_new):
                    folders.add(folder)
                stack.append(target)
        return folders

    def _test_links(self):
        for path in self.graph.sources:
            new = self.new[path]
            if is_test_path(new) and folder_of(new) is not None:
                folder = folder_of(new)
                self.test_arrows[folder].add(folder)
                self.test_arrows[folder] |= self._race_header_closure(path)

    def cycles(self):
        """Strongly connected groups of folders (Tarjan), largest first."""
        groups = strongly_connected_groups(self.folders(), self.arrows)
        return sorted(groups, key=len, reverse=True)

    def upward_arrows(self):
        """Arrows that climb the mapping's order (its folder lines go from
        the top of the race down): each is a cut a one-way layering needs."""
        rank = {f: i for i, f in enumerate(self.folders())}
        found = []
        for source, targets in self.arrows.items():
            for target, evidence in targets.items():
                if rank[target] < rank[source]:
                    found.append((source, target, evidence))
        return sorted(found, key=lambda item: (rank[item[0]], rank[item[1]]))


def command_analyse(args):
    mapping = Mapping(args.mapping)
    layout = Layout(mapping, tracked_files())
    print("Include arrows between race folders (from -> to: lines that say so):")
    for folder in layout.folders():
        for target, evidence in sorted(layout.arrows.get(folder, {}).items()):
            print("  %s -> %s: %d" % (folder, target, len(evidence)))
            if args.verbose:
                for includer, header in evidence:
                    print("      %s includes %s" % (includer, header))
    print("\nOutside libraries each folder includes:")
    for folder in layout.folders():
        print("  %s: %s" % (folder, " ".join(sorted(layout.externals.get(folder, [])))))
    if layout.misplaced:
        print("\nGame files including test files:")
        for includer, header in layout.misplaced:
            print("  %s includes %s" % (includer, header))
    print("\nThe intended order, top down: " + " ".join(layout.folders()))
    upward = layout.upward_arrows()
    if upward:
        print("Arrows against it (each to cut, or the order to change):")
        for source, target, evidence in upward:
            print("  %s -> %s: %d" % (source, target, len(evidence)))
            for includer, header in evidence:
                print("      %s includes %s" % (includer, header))
    groups = layout.cycles()
    if not groups:
        print("\nNo cycles: every folder's arrows point one way.")
        return 0
    print("\nCycles among the folders:")
    for group in groups:
        print("  " + " ".join(group))
    return 1


def unmapped_files(mapping, files):
    missing = []
    for path in files:
        if path in mapping.moves or folder_of(path) is not None:
            continue
        directory = os.path.dirname(path)
        if directory not in (GAME_DIR, TESTS_DIR):
            continue
        if os.path.basename(path) in ("CMakeLists.txt", "README.md"):
            continue
        missing.append(path)
    return missing


def command_unmapped(args):
    mapping = Mapping(args.mapping)
    files = tracked_files()
    missing = unmapped_files(mapping, files)
    for path in missing:
        print(path)
    gone = [old for old in mapping.moves if old not in set(files) and mapping.moves[old] not in set(files)]
    for path in gone:
        print("mapped but absent: " + path, file=sys.stderr)
    return 1 if missing else 0


def rewrite_includes(path, text, new_path_of, existing):
    """Includes of moved files, and the relative includes of a moved file,
    become paths from the project root."""
    moved_self = new_path_of(path) != path

    def replace(match):
        name = match.group(2)
        target = resolve_include(path, name, existing)
        if target is None:
            return match.group(0)
        new_target = new_path_of(target)
        rooted = os.path.normpath(name) == target
        if new_target == target and (rooted or not moved_self):
            return match.group(0)
        return '%s"%s"' % (match.group(1), new_target)

    return INCLUDE_RE.sub(replace, text)


def include_runs(text):
    """The 1-based line ranges of each run of consecutive #include lines."""
    runs, start = [], None
    lines = text.split("\n")
    for number, line in enumerate(lines, 1):
        if re.match(r"\s*#\s*include\b", line):
            start = start or number
        elif start:
            runs.append((start, number - 1))
            start = None
    if start:
        runs.append((start, len(lines)))
    return runs


def sort_include_runs(paths):
    """clang-format sorts the include runs of the rewritten files again (a
    moved header changes its place in the order), and touches nothing else."""
    if not paths:
        return
    try:
        subprocess.run(["clang-format", "--version"], check=True, stdout=subprocess.DEVNULL)
    except (OSError, subprocess.CalledProcessError):
        print("clang-format not found: include runs left in their old order", file=sys.stderr)
        return
    for path in paths:
        runs = include_runs(read(path))
        if runs:
            subprocess.run(["clang-format", "-i"] + ["--lines=%d:%d" % run for run in runs] + [path],
                           cwd=ROOT, check=True)


def rewrite_mentions(text, moves):
    """Plain mentions of a moved file's path (comments, READMEs, scripts)."""
    for old in sorted(moves, key=len, reverse=True):
        pattern = re.compile(r"(?<![\w/.])" + re.escape(old) + r"(?![\w])")
        text = pattern.sub(moves[old], text)
    return text


def library_cmake(layout, folder, cycle_members):
    lines = ["# " + line for line in wrap(layout.mapping.descriptions[folder], 76)]
    race_deps = [library_name(t) for t in sorted(layout.arrows.get(folder, {}))]
    externals = sorted(layout.externals.get(folder, []), key=external_order)
    deps = race_deps + externals
    call = "qv7_library(%s ${CMAKE_CURRENT_SOURCE_DIR}" % library_name(folder)
    if deps:
        call += " DEPS " + " ".join(deps)
    lines.append(call + ")")
    if folder in cycle_members:
        # A symbol may be needed once per folder of the cycle in turn, so the
        # linker walks the cycle as many times as it has folders.
        lines.append("# Still in a cycle of race folders: linked round it once per folder.")
        lines.append("set_target_properties(%s PROPERTIES LINK_INTERFACE_MULTIPLICITY %d)"
                     % (library_name(folder), len(cycle_members)))
    return "\n".join(lines) + "\n"


def external_order(library):
    names = [lib for _, lib in EXTERNAL_LIBRARIES] + [lib for _, lib in SYSTEM_LIBRARIES]
    return names.index(library) if library in names else len(names)


def wrap(text, width):
    words, lines, line = text.split(), [], ""
    for word in words:
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = (line + " " + word).strip()
    if line:
        lines.append(line)
    return lines


def folder_readme(layout, folder):
    rank = {f: i for i, f in enumerate(layout.folders())}
    race = sorted(layout.arrows.get(folder, {}), key=rank.get)
    below = [f for f in race if rank[f] > rank[folder]]
    above = [f for f in race if rank[f] < rank[folder]]
    outside = sorted(layout.externals.get(folder, []), key=external_order)
    may_call = ", ".join(["race/%s" % f for f in below] + outside) or "nothing outside itself"
    text = "# race/%s\n\n" % folder
    text += "\n".join(wrap(layout.mapping.descriptions[folder], 78)) + "\n\n"
    text += "\n".join(wrap("It may call: %s." % may_call, 78)) + "\n"
    if above:
        text += "\n".join(wrap(
            "It still reaches up into %s: includes against the order of the race's folders, "
            "each one to cut (tools/dev/split_race.py analyse lists them)."
            % ", ".join("race/" + f for f in above), 78)) + "\n"
    text += "\n" + "\n".join(wrap(
        "The library is %s; its tests are in tests/race/%s/. This file and the folder's "
        "CMakeLists.txt are written by tools/dev/split_race.py from the includes: an arrow "
        "the list does not allow is a new dependency to think over, not one to add here "
        "by hand." % (library_name(folder), folder), 78)) + "\n"
    return text


def aggregate_cmake(layout):
    folders = layout.folders()
    text = ("# The race, one static library per folder (each folder's README says what\n"
            "# lives there and what it may call). %s names them all, so the rest of\n"
            "# the game and the tools link the race as one.\n"
            "qv7_add_subfolders()\n"
            "add_library(%s INTERFACE)\n"
            "target_link_libraries(%s INTERFACE %s)\n") % (
        AGGREGATE, AGGREGATE, AGGREGATE, " ".join(library_name(f) for f in folders))
    return text


def test_cmake(layout, folder):
    order = {f: i for i, f in enumerate(layout.folders())}
    race = sorted(layout.test_arrows.get(folder, {folder}), key=lambda f: order.get(f, 0))
    deps = [library_name(f) for f in race] + TEST_SUPPORT_LIBRARIES
    return ("# Tests of race/%s/ on the null back-ends; *_gl_test.cpp files are\n"
            "# picture tests on the gl back-end.\n"
            "qv7_tests_here(DEPS %s)\n") % (folder, " ".join(deps))


def command_apply(args):
    mapping = Mapping(args.mapping)
    if git("status", "--porcelain").strip() and not args.force:
        fail("the work tree has changes; commit them first (or --force)")
    files = tracked_files()
    existing = set(files)
    missing = unmapped_files(mapping, files)
    if missing:
        print("Files of race/ the mapping does not name (add a line for each):", file=sys.stderr)
        for path in missing:
            print("  " + path, file=sys.stderr)
        return 2
    moves = collections.OrderedDict((old, new) for old, new in mapping.moves.items() if old in existing and old != new)
    for old, new in mapping.moves.items():
        if old not in existing and new not in existing:
            print("mapped but absent, skipped: " + old, file=sys.stderr)

    def new_path_of(path):
        return moves.get(path, path)

    # What the old CMake files said beyond the one library call is not
    # carried over by itself: shown so that it can be put where it belongs.
    for listing in (os.path.join(GAME_DIR, "CMakeLists.txt"), os.path.join(TESTS_DIR, "CMakeLists.txt")):
        if listing in existing:
            statements = [l for l in read(listing).splitlines() if l.strip() and not l.lstrip().startswith("#")]
            if len(statements) > 1 and "qv7_add_subfolders()" not in statements:
                print("%s said more than its library call; carry it over by hand:" % listing, file=sys.stderr)
                print(read(listing), file=sys.stderr)
    # Everything is read and rewritten against the old layout, then moved.
    rewritten = {}
    for path in files:
        if not path.endswith(TEXT_EXTENSIONS) or path.startswith(TOOL_DIR + "/"):
            continue
        text = read(path)
        new_text = text
        if path.endswith(SOURCE_EXTENSIONS):
            new_text = rewrite_includes(path, new_text, new_path_of, existing)
        new_text = rewrite_mentions(new_text, moves)
        if new_text != text:
            rewritten[path] = new_text
    for old, new in moves.items():
        os.makedirs(os.path.join(ROOT, os.path.dirname(new)), exist_ok=True)
        git("mv", old, new)
    for path, text in rewritten.items():
        write(new_path_of(path), text)
    sort_include_runs([new_path_of(p) for p in rewritten if p.endswith(SOURCE_EXTENSIONS)])

    layout = Layout(Mapping(args.mapping), tracked_files())
    for header in sorted(layout.unknown):
        print("no library known for %s: add its folder to EXTERNAL_LIBRARIES" % header, file=sys.stderr)
    cycle_members = set(f for group in layout.cycles() for f in group)
    write(os.path.join(GAME_DIR, "CMakeLists.txt"), aggregate_cmake(layout))
    for folder in layout.folders():
        write(os.path.join(GAME_DIR, folder, "CMakeLists.txt"), library_cmake(layout, folder, cycle_members))
        write(os.path.join(GAME_DIR, folder, "README.md"), folder_readme(layout, folder))
        if any(folder_of(new) == folder and is_test_path(new) for new in moves.values()):
            write(os.path.join(TESTS_DIR, folder, "CMakeLists.txt"), test_cmake(layout, folder))
    write(os.path.join(TESTS_DIR, "CMakeLists.txt"), "# The race's tests, one folder per folder of race/.\nqv7_add_subfolders()\n")
    git("add", "-A", GAME_DIR, TESTS_DIR)
    git("add", "-u")
    print("moved %d files, rewrote %d, wrote %d folders" % (len(moves), len(rewritten), len(layout.folders())))
    if cycle_members:
        print("cycles remain among: " + " ".join(sorted(cycle_members)) + " (see: split_race.py analyse)")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["analyse", "unmapped", "apply"])
    parser.add_argument("--mapping", default=DEFAULT_MAPPING)
    parser.add_argument("--verbose", "-v", action="store_true", help="analyse: every include behind each arrow")
    parser.add_argument("--force", action="store_true", help="apply: even with uncommitted changes")
    args = parser.parse_args()
    args.mapping = os.path.abspath(args.mapping)
    handlers = {"analyse": command_analyse, "unmapped": command_unmapped, "apply": command_apply}
    return handlers[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
