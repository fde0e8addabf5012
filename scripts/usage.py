"""Answers -h and --help for the scripts in this folder: prints the script's description and
exits before it writes anything."""
import sys


def answer_help(doc):
    if any(arg in ("-h", "--help") for arg in sys.argv[1:]):
        print((doc or "").strip())
        sys.exit(0)
