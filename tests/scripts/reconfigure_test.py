#!/usr/bin/env python3
"""Configuring again leaves the files the configuration generated alone when nothing changed, so
that the build after it (each start of scripts/run.sh configures first) has nothing to do.

The library function of the top CMakeLists.txt is tried in a small project of its own with a
folder that has no sources yet, the case in which it writes a source file."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")


def library_function():
    with open(TOP, encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"^function\(velmorin_library .*?^endfunction\(\)\n", text, re.S | re.M)
    if not match:
        raise AssertionError("no velmorin_library function in " + TOP)
    return match.group(0)


class Reconfigure(unittest.TestCase):
    def test_an_empty_folders_source_is_not_rewritten(self):
        cmake = shutil.which("cmake")
        if not cmake:
            self.skipTest("no cmake")
        with tempfile.TemporaryDirectory() as root:
            source = os.path.join(root, "src")
            os.makedirs(os.path.join(source, "empty"))
            with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as f:
                f.write("cmake_minimum_required(VERSION 3.20)\nproject(reconfigure LANGUAGES CXX)\n")
                f.write(library_function())
                f.write("add_subdirectory(empty)\n")
            with open(os.path.join(source, "empty", "CMakeLists.txt"), "w", encoding="utf-8") as f:
                f.write("velmorin_library(empty)\n")
            build = os.path.join(root, "build")
            generated = os.path.join(build, "empty", "empty_empty.cpp")
            configure = [cmake, "-S", source, "-B", build]
            subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
            first = os.stat(generated).st_mtime_ns
            os.utime(generated, ns=(first - 10**9, first - 10**9))  # older than anything new
            before = os.stat(generated).st_mtime_ns
            subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
            self.assertEqual(os.stat(generated).st_mtime_ns, before)


if __name__ == "__main__":
    sys.exit(unittest.main())
