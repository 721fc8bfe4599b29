#!/usr/bin/env python3
"""The holder-liveness check finds a process probed with a signal 0 and a file's age on the share
asked outside the one runner (platform/HolderIdentity.cpp, platform/RenewalWatch.cpp), however the
call is spelled, and a holder answered alive because its process runs; it passes other signals,
comments, strings, the runner itself and a running process left to the renewal watch."""
import os
import unittest

import source_check_cases

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_holder_liveness.py")

# (file, its code, refused)
CASES = [
    ("formats/Other.cpp", "bool f(long p) { return ::kill(static_cast<pid_t>(p), 0) == 0 || errno == EPERM; }", True),
    ("core/Stamp.cpp", "bool f(int p) { return kill(p,\n 0) != 0 && errno == ESRCH; }", True),
    ("app/Record.cpp", "void f() { int64_t a = 0; if (platform::AgeOnShare(p, a) && a < 30) g(); }", True),
    ("database/Db.cpp", "void f() { int64_t a; AgeOnShare (p, a); }", True),
    ("platform/OwnedLockFile.cpp", "bool f(pid_t p) { return ::kill(p, (0)) == 0; }", True),
    ("app/Stop.cpp", "void f(pid_t p) { ::kill(p, SIGTERM); kill(p, SIGKILL); }", False),
    ("agent/Child.cpp", "void f(pid_t p) { g.kill(p, 0); skill(p, 0); }", False),
    ("app/Other.cpp", "// ::kill(p, 0) judged it once\nconst char* t = \"AgeOnShare(p, a)\";", False),
    ("platform/HolderIdentity.cpp", "bool f(pid_t p) { return ::kill(p, 0) != 0 && errno == ESRCH; }", False),
    ("platform/RenewalWatch.cpp", "void f() { int64_t a; AgeOnShare(p, a); }", False),
    ("platform/ShareClock.h", "bool AgeOnShare(const std::string& path, int64_t& seconds);", False),
    ("core/PollingStamp.cpp", "bool f(int p) { return kill(p, 0) != 0; }", True),
    ("core/PollingStamp.cpp",
     "int f(S s) { switch (s) { case platform::HolderState::Self:\n case platform::HolderState::Running:\n"
     " return 1; default: return 0; } }", True),
    ("app/Record.cpp", "bool f(S s) { switch (s) { case HolderState::Running: return true; } return false; }", True),
    ("core/PollingStamp.cpp",
     "int f(S s) { switch (s) { case platform::HolderState::Self: return 1;\n case platform::HolderState::Running:\n"
     " case platform::HolderState::Unknown: break; } return Watch(); }", False),
]


class HolderLivenessCheck(source_check_cases.SourceCheckCases):
    SCRIPT = SCRIPT
    CASES = CASES


if __name__ == "__main__":
    unittest.main()
