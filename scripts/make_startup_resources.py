#!/usr/bin/env python3
"""Start-up resources made from authored sources:
- the brand bundle's market menu (resources/WKVN_iphone.bundle/plist/qzrMarketMenu.plist and
  its tablet form under ipad/plist), built from qzr-sim's menu resources/qzrMarketMenu.csv the
  way the client stores a market-menu answer, so the menus shown before the first answer are
  the simulator's;
- the three home-page pictures qzr-sim's web-download role serves (sim/web/qzrHomePage).
Run from anywhere; rewrites the files."""
import os
import plistlib

import pngkit

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def menu_rows():
    with open(os.path.join(ROOT, "resources", "qzrMarketMenu.csv"), encoding="utf-8") as f:
        lines = [l.rstrip("\r\n") for l in f if l.strip()]
    return [l.split("|") for l in lines[1:]]


def column(row, i):
    return row[i] if i < len(row) else ""


def menu_line(row, pad):
    type_text = column(row, 3)
    try:
        type_value = int(type_text)
    except ValueError:
        type_value = 0
    fixed = {60: 3204, 20198: 3203, 20193: 3202}
    if type_value in fixed:
        parameter = "%d#%s" % (fixed[type_value], type_text)
    else:
        parameter = "%s#%s" % (column(row, 4), type_text)
    sort = column(row, 5)
    if not sort and type_value in fixed:
        sort = "18"
    fields = [column(row, 0), column(row, 2), "3201", parameter, sort, "", "", "", "",
              "QZRMenuCellColor.png" if pad else "26,26,26", "QZRMenuSelect.png" if pad else "",
              column(row, 6), column(row, 7), column(row, 8)]
    return "|".join(fields)


def find_parent(nodes, parent_id):
    for node in nodes:
        if node["Image"] == parent_id:
            return node, 1
        found, level = find_parent(node.get("children", []), parent_id)
        if found is not None:
            return found, level + 1
    return None, 0


def menu(pad):
    top, lines = [], []
    for row in menu_rows():
        if len(row) < 5:
            continue
        line = menu_line(row, pad)
        node = {"Image": row[0], "Show": "1", "Expanded": "0", "MenuData": line}
        if int(row[1] or 0) == 0:
            top.append(node)
        else:
            parent, level = find_parent(top, row[1])
            if parent is not None:
                node["Level"] = "1" if level == 1 else "2"
                parent.setdefault("children", []).append(node)
        lines.append(line)
    return {"tradelist": top, "system": lines}


def write_menus():
    bundle = os.path.join(ROOT, "resources", "WKVN_iphone.bundle")
    for folder, pad in ((os.path.join(bundle, "plist"), False), (os.path.join(bundle, "ipad", "plist"), True)):
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "qzrMarketMenu.plist"), "wb") as f:
            plistlib.dump(menu(pad), f, sort_keys=True)


def write_pictures():
    folder = os.path.join(ROOT, "sim", "web", "qzrHomePage")
    os.makedirs(folder, exist_ok=True)
    width, height = 320, 120
    colours = [(200, 40, 40), (40, 110, 200), (40, 150, 80)]
    for index, colour in enumerate(colours):
        mark = pngkit.union(pngkit.circle(60, 60, 36), pngkit.box(120, 40 + index * 10, 290, 80, 8))

        def shade(x, y, colour=colour, mark=mark):
            t = y / height
            base = tuple(int(c * (1 - 0.35 * t)) for c in colour)
            if mark(x, y) <= 0:
                return (250, 250, 250, 1.0)
            return base + (1.0,)

        pngkit.write_png(os.path.join(folder, "home%d.png" % (index + 1)), width, height,
                         pngkit.supersample(width, height, shade))


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    write_menus()
    write_pictures()
