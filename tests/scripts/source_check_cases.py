"""What the tests of the source checks in scripts/ share: each case a tree of one file that the
check refuses or passes, and the project's own tree passing.

    import source_check_cases
    class SomeCheck(source_check_cases.SourceCheckCases):
        SCRIPT = ...   # the check
        CASES = [...]  # (file below the tree, its code, refused)
"""
import os
import subprocess
import sys
import tempfile
import unittest

PROJECT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


class SourceCheckCases(unittest.TestCase):
    SCRIPT = None
    CASES = ()

    def run_check(self, root):
        return subprocess.run([sys.executable, self.SCRIPT, root], capture_output=True, text=True)

    def test_cases(self):
        for path, code, refused in self.CASES:
            with self.subTest(path=path, code=code), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, os.path.dirname(path)))
                with open(os.path.join(root, path), "w") as f:
                    f.write(code + "\n")
                result = self.run_check(root)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout)

    def test_the_tree_passes(self):
        result = self.run_check(PROJECT)
        self.assertEqual(result.returncode, 0, result.stdout)
