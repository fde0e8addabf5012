#!/usr/bin/env python3
"""Checks that every path the project's documents name exists.

Usage: check_doc_paths.py SOURCE_ROOT [DOCUMENT ...]

Starts from README.md and docs/architecture.md (or the documents given, relative to
SOURCE_ROOT) and follows their relative links to other Markdown files of the project, so the
folder READMEs the notes link to are checked too. In each document:
- every link target that is not a web address must exist, relative to the document's
  folder, and an anchor ("README.md#secrets", "#a-test") must name a heading of the Markdown
  file it points into;
- every code span that looks like a path (it holds a "/" or ends in a file extension) must
  name a file or folder of the project, relative to SOURCE_ROOT. A bare file name
  (`qzr_tech_view.cpp`) may also lie in the document's folder (or below it) or in the folder
  of the path named just before it. "*" and "<name>" match any text, but at least one file
  must match.
Not checked, by design: what lies in fenced or indented code blocks (commands), absolute
paths and URL paths ("/usr/bin/chromium", "/reqxml"), MIME types, and the build's outputs
(code spans starting with "build/"). Names of files the client writes at run time, outside
the project, go in double quotes, not in code spans.
Prints one line per fault (document:line: what) and exits 1 when there is any.
"""
import glob
import os
import re
import sys

EXTENSIONS = ("h", "hpp", "cpp", "c", "py", "sh", "md", "txt", "json", "csv", "tsv", "cmake",
              "mjs", "js", "css", "htm", "html", "png", "plist", "walk", "pdf", "xml", "strings",
              "cfg", "data", "db", "sqlite")
PATH_LIKE = re.compile(r"^[^\s]*(/|\.(%s)$)" % "|".join(EXTENSIONS))
MIME_TOPS = {"application", "text", "image", "audio", "video", "multipart", "font"}
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
LINK = re.compile(r"\]\(([^)\s]+)\)")


def prose_lines(text):
    """Yields (line number, line) outside fenced and indented code blocks."""
    fenced = False
    previous_blank = True
    in_indented = False
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if stripped.startswith("```") or stripped.startswith("~~~"):
            fenced = not fenced
            previous_blank = False
            continue
        if fenced:
            continue
        if line.startswith("    ") and (previous_blank or in_indented) and stripped:
            # An indented block starts after a blank line; a list item's continuation
            # (indented by two) does not.
            if previous_blank and not in_indented:
                in_indented = True
            if in_indented:
                continue
        if stripped:
            in_indented = False
        previous_blank = not stripped
        yield number, line


def pattern_of(token):
    """Turns "*" and "<name>" into glob wildcards."""
    return re.sub(r"<[^<>/]*>", "*", token)


def exists(root, relative):
    pattern = pattern_of(relative)
    full = os.path.join(root, pattern)
    if any(ch in pattern for ch in "*?["):
        return bool(glob.glob(full))
    return os.path.exists(full)


def found_below(folder, name, outputs):
    pattern = pattern_of(name)
    for current, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if d not in (".git", "node_modules")
                   and not any(d.startswith(o) for o in outputs)]
        if glob.fnmatch.filter(files + dirs, pattern):
            return True
    return False


def output_folders(root):
    """The folders .gitignore names: what the build and the scripts write in the checkout."""
    folders = []
    try:
        with open(os.path.join(root, ".gitignore"), encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.endswith("/") and not line.startswith("#"):
                    folders.append(line.strip("/").rstrip("*"))
    except OSError:
        pass
    return folders


def is_path_token(token, outputs):
    if not PATH_LIKE.match(token) or "://" in token or "::" in token:
        return False
    if token.startswith(("/", "-", "~", "$")) or (token.startswith(".") and "/" not in token):
        return False
    first = token.split("/")[0]
    if "/" in token and any(first.startswith(o) for o in outputs):
        return False
    parts = token.split("/")
    if len(parts) == 2 and parts[0] in MIME_TOPS:
        return False
    if all(p.isdigit() for p in parts if p):
        return False
    return True


def anchors_of(path):
    """The anchors of a Markdown file's headings, as the usual renderers make them."""
    anchors = set()
    with open(path, encoding="utf-8") as f:
        for number, line in prose_lines(f.read()):
            heading = re.match(r"^#+\s+(.*?)\s*#*\s*$", line)
            if heading:
                text = re.sub(r"[`*_]|\[|\]\([^)]*\)", "", heading.group(1)).lower()
                anchors.add(re.sub(r"[^\w\- ]", "", text).replace(" ", "-"))
    return anchors


def check_document(root, document, faults, queue, outputs):
    path = os.path.join(root, document)
    folder = os.path.dirname(document)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    named = []  # folders named so far in the paragraph or list item
    for number, line in prose_lines(text):
        stripped = line.strip()
        if not stripped or re.match(r"^([-*+]|\d+\.|#+)\s", stripped):
            named = []
        for target in LINK.findall(line):
            if re.match(r"^[a-z]+:", target):
                continue
            target, _, anchor = target.partition("#")
            resolved = os.path.normpath(os.path.join(folder, target)) if target else document
            if not os.path.exists(os.path.join(root, resolved)):
                faults.append(f"{document}:{number}: link target '{target}' does not exist")
                continue
            if anchor and resolved.endswith(".md") and anchor not in anchors_of(os.path.join(root, resolved)):
                faults.append(f"{document}:{number}: '{resolved}' has no heading for the anchor '#{anchor}'")
            if resolved.endswith(".md"):
                queue.append(resolved)
        for _, span in CODE_SPAN.findall(line):
            words = span.strip().split()
            if not words:
                continue
            token = words[0].rstrip(":,;")
            if token.endswith("/..."):
                token = token[:-4] + "*"
            if not is_path_token(token, outputs):
                continue
            bases = [""] + ([folder] if folder else []) + named[::-1]
            hit = next((os.path.normpath(os.path.join(b, token)) for b in bases
                        if exists(root, os.path.normpath(os.path.join(b, token)))), None)
            if hit is None and "/" not in token.rstrip("/") and found_below(os.path.join(root, folder or "."), token.rstrip("/"), outputs):
                continue
            if hit is None:
                faults.append(f"{document}:{number}: `{span.strip()}` names no file or folder of the project "
                              f"(looked from the root, {folder + '/, ' if folder else ''}and the folders named before it in the paragraph)")
                continue
            if os.path.isdir(os.path.join(root, hit)):
                named.append(hit)
            else:
                named.append(os.path.dirname(hit))


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = argv[1]
    queue = argv[2:] or ["README.md", "docs/architecture.md"]
    seen = set()
    outputs = output_folders(root)
    faults = []
    while queue:
        document = os.path.normpath(queue.pop(0))
        if document in seen:
            continue
        seen.add(document)
        if not os.path.isfile(os.path.join(root, document)):
            faults.append(f"{document}: no such document")
            continue
        check_document(root, document, faults, queue, outputs)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s): a path, link or anchor the documents name does not exist; name a file of the project, "
              "or put a run-time file name in double quotes")
        return 1
    print(f"checked {len(seen)} documents: " + ", ".join(sorted(seen)))
    return 0


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    sys.exit(main(sys.argv))
