#!/usr/bin/env python3
"""The folders' include rules, read from the sources themselves.

- issuing/ holds the window-free stages every document kind runs: it includes nothing from
  editors/ or bridges/, no window header of the layer (platform/vcl) and no Qt header.
- Each editor's folder (editors/invoice, editors/receipt, editors/waybill) is its own: no file
  under bridges/, editors/receipt or editors/waybill includes a file of another editor's folder.
  What editors share lives in editors/common, what every road runs in issuing/.

Headers are included by name (the folders' include directories are flat), so a name is resolved to
the one folder that holds it; a name held by two folders is itself a fault.
"""
import os
import re
import sys

SOURCE_FOLDERS = ("platform", "catalogue", "outside", "core", "store", "qr", "printing", "issuing",
                  "bridges", "shell", "editors", "reports")
EDITORS = ("editors/invoice", "editors/receipt", "editors/waybill")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def sources(root, top):
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(folder, name), root)


def main(root):
    where = {}
    faults = []
    for top in SOURCE_FOLDERS:
        for path in sources(root, top):
            if path.endswith(".h"):
                name = os.path.basename(path)
                if name in where:
                    faults.append(f"{name} is held by {where[name]} and {path}")
                where[name] = path

    def editor_of(path):
        return next((e for e in EDITORS if path.startswith(e + "/")), None)

    checked = 0
    for top in SOURCE_FOLDERS:
        for path in sources(root, top):
            with open(os.path.join(root, path), encoding="utf-8") as f:
                text = f.read()
            own_editor = editor_of(path)
            restricted = path.startswith(("bridges/", "editors/receipt/", "editors/waybill/"))
            for kind, name in INCLUDE.findall(text):
                target = where.get(os.path.basename(name)) if kind == '"' else None
                if path.startswith("issuing/"):
                    checked += 1
                    if kind == "<" and name.startswith("Q"):
                        faults.append(f"{path} includes the Qt header {name}")
                    if target and target.startswith(("editors/", "bridges/")):
                        faults.append(f"{path} includes {target}")
                    if target and target.startswith("platform/vcl/"):
                        faults.append(f"{path} includes the window header {target}")
                if restricted and target:
                    checked += 1
                    other = editor_of(target)
                    if other and other != own_editor:
                        faults.append(f"{path} includes {target} of another editor's folder")
    for fault in sorted(faults):
        print(fault)
    print(f"{checked} includes checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
