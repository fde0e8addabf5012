"""Answers -h and --help for the scripts in this folder: prints the script's description and
exits before it writes anything."""
import sys


def answer_help(doc):
    if any(arg in ("-h", "--help") for arg in sys.argv[1:]):
        print((doc or "").strip())
        sys.exit(0)


if __name__ == "__main__":
    answer_help(__doc__)
    sys.exit("usage.py is imported by the scripts of this folder and does nothing by itself (--help says what it does)")
