#!/usr/bin/env python3
"""The layering check finds the includes that point up or sideways and passes the others."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")

# (including file, included header, refused)
CASES = [
    ("core/A.cpp", "platform/Root.h", False),
    ("core/A.cpp", "core/B.h", False),
    ("core/A.cpp", "ui/MessageDialog.h", True),
    ("platform/A.h", "core/StringClass.h", True),
    ("formats/A.cpp", "visualfield/RawExam.h", False),
    ("visualfield/A.cpp", "drawing/Statistics.h", True),
    ("drawing/A.cpp", "database/Db.h", True),
    ("database/A.cpp", "receivers/framework/ReceiverModule.h", True),
    ("displays/A.cpp", "drawing/Page.h", False),
    ("app/A.cpp", "agent/Agent.h", True),
    ("agent/A.cpp", "app/Loader.h", False),
    ("receivers/octopus/A.cpp", "receivers/framework/ReceiverModule.h", False),
    ("receivers/hfa/A.cpp", "receivers/octopus/OctoControl.h", True),
    ("receivers/framework/A.cpp", "receivers/pdif_dicom/Pdif.h", True),
    ("receivers/pdif_dicom/A.cpp", "formats/Dicom.h", False),
    ("receivers/hfa/A.cpp", "shell/MainFrame.h", True),
    ("core/A.cpp", "QtCore/QString", False),  # not one of ours
    ("tests/core/ATest.cpp", "ui/DialogScript.h", False),  # tests stand above everything
]


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


class LayeringCheck(unittest.TestCase):
    def test_each_include_alone(self):
        for source, header, refused in CASES:
            for form in ('"%s"', "<%s>"):
                with self.subTest(source=source, header=header, form=form), tempfile.TemporaryDirectory() as root:
                    path = os.path.join(root, source)
                    os.makedirs(os.path.dirname(path))
                    with open(path, "w") as f:
                        f.write("// a file\n#include <string>\n\n  #  include " + form % header + "\n")
                    result = run_check(root)
                    self.assertEqual(result.returncode, 1 if refused else 0, result.stdout)
                    if refused:
                        self.assertIn(source + ":4:", result.stdout)

if __name__ == "__main__":
    unittest.main()
