#!/usr/bin/env python3
"""Checks every #include against the library graph the CMake files declare.

Usage: check_layers.py BUILD/qzr_layers.txt SOURCE_ROOT

qzr_layers.txt (written by CMake's qzr_write_layers) lists each library, program and test
program, lowest layer first, as name|folder|deps|private deps. A file belongs to the unit
whose folder holds it (the longest match). It may include:
- headers of its own unit and of the units it depends on, directly or through their DEPS
  (a header of a higher layer or of an unrelated library is an error);
- headers of an outside package (Pango, libcurl, ...) only when its unit links that package
  itself or through a library's DEPS. A package linked PRIVATE stays with its library, so a
  header that includes it is private to that library too.
Headers of the test folders (fixtures shared between test programs) are not checked as
units. Every source file under platform/, src/, app/, sim/ and tools/ must belong to a unit.
Prints one line per fault (file:line: what) and exits 1 when there is any.
"""
import os
import re
import sys

# Where each outside package's headers start, and the CMake targets that provide them.
PACKAGES = [
    ("pango/", "pango", {"PkgConfig::pangocairo", "QzrLoaded::drawing"}),
    ("cairo", "cairo", {"PkgConfig::pangocairo", "QzrLoaded::drawing", "PkgConfig::webkit"}),
    ("glib", "glib", {"PkgConfig::pangocairo", "QzrLoaded::drawing", "PkgConfig::webkit"}),
    ("poppler", "poppler", {"PkgConfig::poppler", "QzrLoaded::poppler"}),
    ("gtk/", "GTK", {"PkgConfig::webkit"}),
    ("webkit2/", "WebKitGTK", {"PkgConfig::webkit"}),
    ("curl/", "libcurl", {"PkgConfig::curl", "QzrLoaded::curl"}),
    ("sqlite3.h", "SQLite", {"PkgConfig::sqlite3", "QzrLoaded::sqlite3"}),
    ("zlib.h", "zlib", {"PkgConfig::zlib"}),
    ("libdeflate.h", "libdeflate", {"Qzr::libdeflate"}),
    ("unicode/", "ICU", {"PkgConfig::icu", "QzrLoaded::icu"}),
    ("nettle/", "Nettle", {"PkgConfig::nettle"}),
    ("plist/", "libplist", {"PkgConfig::plist"}),
    ("SDL", "SDL2", {"PkgConfig::sdl2", "QzrLoaded::sdl2"}),
    ("boost/", "Boost", {"Boost::headers"}),
    ("fmt/", "fmt", {"fmt::fmt"}),
    ("nlohmann/", "nlohmann_json", {"nlohmann_json::nlohmann_json"}),
    ("gtest/", "GoogleTest", {"GTest::gtest", "GTest::gtest_main", "GTest::gmock"}),
    ("gmock/", "GoogleMock", {"GTest::gmock"}),
    ("benchmark/", "Google Benchmark", {"benchmark::benchmark"}),
]
CHECKED_ROOTS = ("platform", "src", "app", "sim", "tools")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Unit:
    def __init__(self, index, name, folder, deps, private):
        self.index, self.name, self.folder = index, name, folder
        self.deps, self.private = deps, private
        self.units = set()     # project units it may include, itself too
        self.packages = set()  # outside targets whose headers it may include


def read_graph(path):
    units = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            name, folder, deps, private = line.split("|")
            split = lambda text: [d for d in text.split(";") if d]
            units[name] = Unit(len(units), name, folder, split(deps), split(private))
    # What a unit can reach: its own deps (public and private), and through each project
    # dependency that one's public deps, transitively. Units come lowest first.
    public_reach = {}
    for unit in units.values():
        reach_units, reach_packages = {unit.name}, set()
        for dep in unit.deps + unit.private:
            if dep in units:
                reach_units |= public_reach[dep][0]
                reach_packages |= public_reach[dep][1]
            else:
                reach_packages.add(dep)
        unit.units, unit.packages = reach_units, reach_packages
        exported_units, exported_packages = {unit.name}, set()
        for dep in unit.deps:
            if dep in units:
                exported_units |= public_reach[dep][0]
                exported_packages |= public_reach[dep][1]
            else:
                exported_packages.add(dep)
        public_reach[unit.name] = (exported_units, exported_packages)
    return units


def owner(units, relpath):
    best = None
    for unit in units.values():
        if relpath.startswith(unit.folder + "/") and (best is None or len(unit.folder) > len(best.folder)):
            best = unit
    return best


def package_of(header):
    for prefix, label, targets in PACKAGES:
        if header.startswith(prefix):
            return label, targets
    return None


def scan(root):
    """Relative path -> list of (line number, kind, header) for every source file."""
    files = {}
    for top in sorted(os.listdir(root)):
        if top.startswith(".") or top.startswith("build") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs[:] = [d for d in dirs if not d.startswith(".")]
            for name in names:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                includes = []
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        if "include" in line:
                            m = INCLUDE.match(line)
                            if m:
                                includes.append((number, m.group(1), m.group(2)))
                files[os.path.relpath(path, root).replace(os.sep, "/")] = includes
    return files


def resolve(files, relpath, header):
    """The project file a quoted include names, as the compiler finds it, or None."""
    here = os.path.dirname(relpath)
    bases = [here, "", "src"]
    if relpath.startswith("tests/"):
        bases.append("tests")
    for base in bases:
        candidate = os.path.normpath(os.path.join(base, header)).replace(os.sep, "/")
        if candidate in files:
            return candidate
    return None


def pulled_packages(files, relpath, seen):
    """(package header, file that includes it) for every package header the file brings in,
    itself or through the project headers it includes."""
    if relpath in seen:
        return seen[relpath] or []
    seen[relpath] = None
    found = []
    for _, kind, header in files[relpath]:
        if kind == "<":
            if package_of(header):
                found.append((header, relpath))
        else:
            target = resolve(files, relpath, header)
            if target:
                found.extend(pulled_packages(files, target, seen))
    unique = list({header: (header, via) for header, via in reversed(found)}.values())
    seen[relpath] = unique
    return unique


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    units = read_graph(sys.argv[1])
    root = sys.argv[2]
    files = scan(root)
    faults = []
    pulled = {}
    for relpath in sorted(files):
        unit = owner(units, relpath)
        if unit is None:
            if relpath.split("/")[0] in CHECKED_ROOTS:
                faults.append(f"{relpath}: belongs to no declared library or program")
            continue
        for number, kind, header in files[relpath]:
            where = f"{relpath}:{number}: includes {header}"
            if kind == "<":
                package = package_of(header)
                if package and not (package[1] & unit.packages):
                    faults.append(f"{where}: {unit.name} does not link {package[0]}")
                continue
            target = resolve(files, relpath, header)
            if target is None:
                continue
            other = owner(units, target)
            if other is not unit:
                for inner, via in pulled_packages(files, target, pulled):
                    label, targets = package_of(inner)
                    if not (targets & unit.packages):
                        faults.append(f"{where}, which brings in <{inner}> (from {via}): "
                                      f"{unit.name} does not link {label}")
            if other is None or other.name in unit.units or other.folder.startswith("tests/"):
                continue
            if other.index > unit.index:
                why = f"{other.name} is a higher layer than {unit.name}"
            else:
                why = f"{unit.name} does not depend on {other.name}"
            faults.append(f"{where}: {why}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the library graph in {sys.argv[1]}")
        return 1
    return 0


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    sys.exit(main())
