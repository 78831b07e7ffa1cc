#!/usr/bin/env python3
"""The split's rewriting rules on small made-up trees: the cases a later main
can bring (relative includes, a moved file including one that stays, paths
that contain another path) are where a wrong rule would break the build."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import split_race  # noqa: E402


class RewriteIncludes(unittest.TestCase):
    EXISTING = {"race/A.h", "race/B.h", "tests/race/Support.h", "tests/engine/Engine.h", "world/W.h"}
    MOVES = {"race/A.h": "race/low/A.h", "race/B.cpp": "race/top/B.cpp",
             "tests/race/Support.h": "tests/race/low/Support.h", "tests/race/X_test.cpp": "tests/race/low/X_test.cpp"}

    def rewrite(self, path, text):
        return split_race.rewrite_includes(path, text, lambda p: self.MOVES.get(p, p), self.EXISTING)

    def test_cases(self):
        cases = [
            # A file that stays, including a moved header from the root.
            ("world/W.cpp", '#include "race/A.h"\n', '#include "race/low/A.h"\n'),
            # A moved file including a header that stays: untouched.
            ("race/B.cpp", '#include "world/W.h"\n', '#include "world/W.h"\n'),
            # A moved file's relative include of a file that stays becomes rooted.
            ("tests/race/X_test.cpp", '#include "../engine/Engine.h"\n', '#include "tests/engine/Engine.h"\n'),
            # A relative include of a moved neighbour.
            ("tests/race/X_test.cpp", '#include "Support.h"\n', '#include "tests/race/low/Support.h"\n'),
            # A file that stays, including by a relative path one that stays.
            ("race/B.h", '#include "A.h"\n', '#include "race/low/A.h"\n'),
            # System includes and unknown names are left alone.
            ("race/B.cpp", "#include <ode/ode.h>\n#include \"gone.h\"\n", "#include <ode/ode.h>\n#include \"gone.h\"\n"),
        ]
        for path, before, after in cases:
            with self.subTest(path=path, include=before):
                self.assertEqual(self.rewrite(path, before), after)


class RewriteMentions(unittest.TestCase):
    def test_longer_path_is_not_rewritten_as_its_tail(self):
        moves = {"race/X_test.cpp": "race/low/X_test.cpp", "tests/race/X_test.cpp": "tests/race/low/X_test.cpp"}
        text = "see tests/race/X_test.cpp and `race/X_test.cpp`; not race/X_test.cppx or myrace/X_test.cpp"
        self.assertEqual(split_race.rewrite_mentions(text, moves),
                         "see tests/race/low/X_test.cpp and `race/low/X_test.cpp`; "
                         "not race/X_test.cppx or myrace/X_test.cpp")


class Folders(unittest.TestCase):
    def test_folder_of(self):
        self.assertEqual(split_race.folder_of("race/physics/QV7_Buggy.h"), "physics")
        self.assertEqual(split_race.folder_of("tests/race/physics/QV7_Buggy_test.cpp"), "physics")
        self.assertIsNone(split_race.folder_of("race/QV7_Buggy.h"))
        self.assertIsNone(split_race.folder_of("world/race/x/y.h"))

    def test_include_runs(self):
        text = '// head\n#include "a.h"\n\n#include "b.h"\n#include "c.h"\nint x;\n#include "d.h"'
        self.assertEqual(split_race.include_runs(text), [(2, 2), (4, 5), (7, 7)])


if __name__ == "__main__":
    unittest.main()
