#!/usr/bin/env python3
"""The run-bit check on a small tree made for it: a program without its run bit and a file
with a run bit but no "#!" line are reported in scripts/ and in tests/ alike, the folders
node_modules and __pycache__ and the folders beside scripts/ and tests/ are left alone, and
a tree without such a file passes.

Usage: check_run_bits_test.py SOURCE_ROOT
"""
import os
import subprocess
import sys
import tempfile

PROGRAM = "#!/bin/sh\necho hello\n"
PLAIN = "print('a module')\n"

# path, text, run bit
FAULTY = [
    ("scripts/ok.sh", PROGRAM, True),
    ("scripts/module.py", PLAIN, False),
    ("scripts/no_bit.sh", PROGRAM, False),
    ("scripts/bit_only.py", PLAIN, True),
    ("tests/ok_test.sh", PROGRAM, True),
    ("tests/deep/no_bit_test.sh", PROGRAM, False),
    ("tests/deep/bit_only.txt", PLAIN, True),
    ("tests/e2e/node_modules/pkg/cli.js", PROGRAM, False),
    ("tests/__pycache__/x.pyc", PLAIN, True),
    ("src/elsewhere.sh", PROGRAM, False),
]
EXPECTED = [
    "scripts/bit_only.py: has a run bit but no #! line",
    "scripts/no_bit.sh: starts with #! but has no run bit",
    "tests/deep/bit_only.txt: has a run bit but no #! line",
    "tests/deep/no_bit_test.sh: starts with #! but has no run bit",
]


def lay(root, files):
    for path, text, runnable in files:
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
        os.chmod(full, 0o755 if runnable else 0o644)


def check(script, root):
    run = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
    return run.returncode, [l for l in run.stdout.splitlines() if ": " in l]


def main(argv):
    if any(arg in ("-h", "--help") for arg in argv[1:]):
        print(__doc__.strip())
        return 0
    if len(argv) != 2 or not os.path.isfile(os.path.join(argv[1], "scripts", "check_run_bits.py")):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    script = os.path.join(argv[1], "scripts", "check_run_bits.py")
    problems = []
    with tempfile.TemporaryDirectory() as faulty, tempfile.TemporaryDirectory() as clean:
        lay(faulty, FAULTY)
        status, lines = check(script, faulty)
        reported = sorted(l.split(" (")[0] for l in lines)
        if status != 1:
            problems.append(f"exit status {status} for a tree with faults, expected 1")
        if reported != EXPECTED:
            problems.append("reported:\n  " + "\n  ".join(reported) + "\nexpected:\n  " + "\n  ".join(EXPECTED))
        lay(clean, [f for f in FAULTY if (f[1] == PROGRAM) == f[2] or "node_modules" in f[0]])
        status, lines = check(script, clean)
        if status != 0:
            problems.append("a tree without faults was refused:\n  " + "\n  ".join(lines))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
