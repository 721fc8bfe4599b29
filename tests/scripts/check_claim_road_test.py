#!/usr/bin/env python3
"""The claim-road check finds a writer claim made, taken or taken up outside database/ClaimRoad.cpp,
and a second Take in the road, and passes the road, renewals and give-backs elsewhere, other kinds
of claims and locks, comments, and the keeping's own definition of its take-up."""
import os
import unittest

import source_check_cases

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_claim_road.py")

TAKE_TWICE = ("void f() { auto c = std::make_shared<platform::ShareClaim>(); c->Take(p, q);\n"
              " auto d = std::make_shared<platform::ShareClaim>(); d->Take(p, q); }")

# (file, its code, refused)
CASES = [
    ("database/ProductClaim.cpp", "void f() { auto c = std::make_shared<platform::ShareClaim>(); c->Take(p, q); }", True),
    ("database/ProductDatabase.cpp",
     "void f() { std::shared_ptr<platform::ShareClaim> c = g();\n c->Take(p, std::string(), &h); }", True),
    ("database/KeptClaims.h", "struct K { std::shared_ptr<platform::ShareClaim> a; void f() { a->Take(p, q); } };", True),
    ("app/Import.cpp", "void f() { platform::ShareClaim c(\"X\"); }", True),
    ("database/ProductDatabase.cpp",
     "void k(platform::FileClaim& claim);\nvoid f() { std::shared_ptr<platform::ShareClaim> claim = g(); claim->Take(p, q); }",
     True),
    ("shell/Menu.cpp", "void f() { auto* c = new platform::ShareClaim(); }", True),
    ("database/ProductClaim.cpp", "void f() { auto k = GehalteneAnsprueche_klasse::Nehmen(p); }", True),
    ("database/ClaimRoad.cpp", TAKE_TWICE, True),
    ("database/ClaimRoad.cpp",
     "void f() { auto k = GehalteneAnsprueche_klasse::Nehmen(p);\n"
     " auto c = std::make_shared<platform::ShareClaim>(); c->Take(p, q); }", False),
    ("database/ProductClaim.cpp",
     "void f(std::shared_ptr<platform::ShareClaim> c) { c->Confirm(); c->NameUnsettled({}); c->Release(); c->Leave(); }",
     False),
    ("app/Import.cpp", "void f() { platform::FileClaim anspruch; anspruch.Take(pfad); }", False),
    ("database/ProductDatabase.cpp",
     "class ShareClaim;\nvoid f(const platform::ShareClaim& c) { platform::FileClaim k; k.Take(n); }", False),
    ("database/Other.cpp", "// c->Take(p) of a platform::ShareClaim made here\nvoid f() {}", False),
    ("database/KeptClaims.cpp",
     "std::shared_ptr<platform::ShareClaim> GehalteneAnsprueche_klasse::Nehmen(const std::string& pfad) { return {}; }",
     False),
]


class ClaimRoadCheck(source_check_cases.SourceCheckCases):
    SCRIPT = SCRIPT
    CASES = CASES


if __name__ == "__main__":
    unittest.main()
