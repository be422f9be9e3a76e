#!/usr/bin/env python3
"""Sums up a verbose CTest log (ctest -V) suite by suite.

    ctest_summary.py <ctest -V log> [<counts file>]

For each test: its result and Qt Test's totals line; below it every failed
function with the lines Qt Test prints about it (actual and expected values,
location), every skipped function with its reason, the warnings of a failed
suite, and for a suite that failed otherwise (did not build, crashed) its last
lines. Ends with "N passed, N failed" over the suites, which also go to the
counts file as "N N"; exits 1 when a suite did not pass or no suite ran.
"""

import re
import sys
from collections import defaultdict

RESULT = re.compile(r"^\s*\d+/\d+ Test\s+#(\d+): (\S+) \.*\s*(\*{0,3})(.+?)\s+[\d.]+ sec$")
OUTPUT = re.compile(r"^(\d+): (.*)$")
NOT_RUN = re.compile(r"^(Could not find executable|Unable to find executable)\s*(.*)$")


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: ctest_summary.py <ctest -V log> [<counts file>]", file=sys.stderr)
        return 2
    output = defaultdict(list)
    results = []
    notes = []
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            m = RESULT.match(line)
            if m:
                results.append((m.group(1), m.group(2), m.group(4).strip()))
                continue
            m = OUTPUT.match(line)
            if m:
                output[m.group(1)].append(m.group(2))
                continue
            m = NOT_RUN.match(line.strip())
            if m:
                notes.append(line.strip())

    passed = failed = 0
    print(f"{'suite':<22} {'result':<12} Qt Test totals")
    for number, name, status in results:
        lines = output[number]
        totals = next((t for t in lines if t.startswith("Totals:")), "")
        ok = status == "Passed"
        passed += ok
        failed += not ok
        print(f"{name:<22} {status:<12} {totals}")
        # Warnings only where the suite failed, each once.
        shown = ("FAIL!", "SKIP ", "XPASS", "QFATAL") + (() if ok else ("QWARN",))
        seen = set()
        for i, text in enumerate(lines):
            # The offscreen platform says so for every raise() and grab.
            if "This plugin does not support" in text:
                continue
            if text.startswith(shown) and text not in seen:
                seen.add(text)
                print(f"    {text}")
                # Qt Test prints the values and the location below a failure.
                for follow in lines[i + 1 : i + 6]:
                    if follow.startswith(("   ", "  Loc:", "   Loc:")):
                        print(f"      {follow.strip()}")
                    else:
                        break
        if status.startswith("Not Run"):
            for note in notes:
                if name in note:
                    print(f"    {note}")
        elif not ok and not any(t.startswith("FAIL!") for t in lines):
            # No failed function: what the suite printed last says why.
            start = next((i + 1 for i, t in enumerate(lines) if t.startswith("Test timeout")), 0)
            for text in lines[start:][-6:]:
                print(f"    | {text}")
    if not results:
        print("No test ran.")
    print(f"Test suites under Wine: {passed} passed, {failed} failed")
    if len(sys.argv) == 3:
        with open(sys.argv[2], "w", encoding="ascii") as counts:
            counts.write(f"{passed} {failed}\n")
    return 0 if results and failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
