#!/usr/bin/env python3
"""The document path check on a small fixture: it must report exactly the bad names there
(a missing file, link and heading anchor, a bare name outside its folder) and none of the
good ones (folders named earlier in a paragraph, commands, globs, placeholders, outputs of
the build, MIME types, absolute paths, code blocks).

Usage: check_doc_paths_test.py SOURCE_ROOT
"""
import os
import subprocess
import sys

EXPECTED = [
    "README.md:10: link target 'missing.md' does not exist",
    "README.md:10: `sub/missing.txt` names no file",
    "README.md:12: `nowhere.txt` names no file",
    "docs/notes.md:5: 'README.md' has no heading for the anchor '#no-such-heading'",
    "docs/notes.md:7: `below.txt` names no file",
]


def main(argv):
    if any(arg in ("-h", "--help") for arg in argv[1:]):
        print(__doc__.strip())
        return 0
    if len(argv) != 2 or not os.path.isfile(os.path.join(argv[1], "scripts", "check_doc_paths.py")):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    script = os.path.join(root, "scripts", "check_doc_paths.py")
    fixture = os.path.join(root, "tests", "fixtures", "doc_paths")
    run = subprocess.run([sys.executable, script, fixture, "README.md", "sub/README.md"],
                         capture_output=True, text=True)
    lines = [l for l in run.stdout.splitlines() if ": " in l and not l[0].isdigit()]
    problems = []
    if run.returncode != 1:
        problems.append(f"exit status {run.returncode}, expected 1")
    if len(lines) != len(EXPECTED) or any(not l.startswith(e) for l, e in zip(lines, EXPECTED)):
        problems.append("reported:\n  " + "\n  ".join(lines) + "\nexpected lines starting with:\n  "
                        + "\n  ".join(EXPECTED))
    clean = subprocess.run([sys.executable, script, fixture, "sub/README.md"], capture_output=True, text=True)
    if clean.returncode != 0:
        problems.append("a document without faults was refused:\n" + clean.stdout)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
