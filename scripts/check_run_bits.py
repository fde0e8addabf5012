#!/usr/bin/env python3
"""Checks that the project's scripts run directly.

Usage: check_run_bits.py SOURCE_ROOT

In scripts/ and tests/ (outside node_modules), a file whose first line starts with "#!" must
have its run bit, so that "scripts/NAME --help" runs it; a file with a run bit must start
with such a line, or a shell would read it as a shell script. A module that scripts import
and that is no program (scripts/pngkit.py, scripts/usage.py) has neither: "python3 NAME
--help" says what it holds.
Prints one line per fault (path: what) and exits 1 when there is any.
"""
import os
import stat
import sys

FOLDERS = ("scripts", "tests")


def faults(root):
    for folder in FOLDERS:
        for current, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d not in ("node_modules", "__pycache__"))
            for name in sorted(files):
                path = os.path.join(current, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                with open(path, "rb") as f:
                    shebang = f.read(2) == b"#!"
                runnable = bool(os.stat(path).st_mode & stat.S_IXUSR)
                relative = os.path.relpath(path, root)
                if shebang and not runnable:
                    yield relative + ": starts with #! but has no run bit (chmod +x, git add)"
                elif runnable and not shebang:
                    yield relative + ": has a run bit but no #! line"


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: check_run_bits.py SOURCE_ROOT")
    found = list(faults(argv[1]))
    for line in found:
        print(line)
    if not found:
        print("every file with a #! line in %s runs directly" % " and ".join(FOLDERS))
    return 1 if found else 0


if __name__ == "__main__":
    from usage import answer_help

    answer_help(__doc__)
    sys.exit(main(sys.argv))
