# SPDX-License-Identifier: MIT
"""Checks nametidy's file-manager actions against the keys and field codes
that each format needs, where desktop-file-validate cannot (it takes
Type=Application alone, and none of these is one):
    check_actions.py FILE...                 each file, by its name's ending
    check_actions.py --each-key-removed FILE...
The second form checks a copy of each file without each key that it needs,
one at a time, and fails where such a copy passes. Exit status 1 on a fault.
"""
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import expand

VERB = "(preview|tidy|tree|undo)"
ACTION = r"/\S*/folder-action " + VERB
# Each format: the keys each group needs, as {group: {key: pattern}}; a
# group named with * stands for each group of that form.
NEMO = {
    "Nemo Action": {
        "Name": r".+",
        "Exec": ACTION + r' (--uri "%U"|--twice "%P" \'%P\')',
        "Selection": r"S|None",
        "Extensions": r"dir;|any;",
        "EscapeSpaces": r"false",
    }
}
DOLPHIN = {
    "Desktop Entry": {
        "Type": r"Service",
        "X-KDE-ServiceTypes": r"KonqPopupMenu/Plugin",
        "MimeType": r"inode/directory;",
        "Actions": r"(\w+;)+",
    },
    "Desktop Action *": {"Name": r".+", "Exec": ACTION + r" %f"},
}
CAJA = {
    "Desktop Entry": {
        "Type": r"Action",
        "Name": r".+",
        "Profiles": r"(\S+;)+",
        "TargetContext": r"true",
        "TargetLocation": r"true",
    },
    "X-Action-Profile *": {"Name": r".+", "Exec": ACTION + r" %f", "MimeTypes": r"inode/directory;"},
}
THUNAR = {"name": r".+", "unique-id": r"nametidy-" + VERB, "command": ACTION + r" %f", "patterns": r"\*"}


def check_groups(groups, form):
    faults = []
    for name, keys in form.items():
        if name.endswith("*"):
            matching = [group for group in groups if group.startswith(name[:-1])]
            if not matching:
                faults.append("no group [%s]" % name)
        else:
            matching = [name] if name in groups else []
            if not matching:
                faults.append("no group [%s]" % name)
        for group in matching:
            for key, pattern in keys.items():
                value = groups[group].get(key)
                if value is None:
                    faults.append("[%s] has no %s" % (group, key))
                elif not re.fullmatch(pattern, value):
                    faults.append("[%s] %s=%s is not %s" % (group, key, value, pattern))
    return faults


def check_dolphin(groups):
    faults = check_groups(groups, DOLPHIN)
    for action in filter(None, groups.get("Desktop Entry", {}).get("Actions", "").split(";")):
        if "Desktop Action " + action not in groups:
            faults.append("Actions names %s, which has no group" % action)
    return faults


def check_caja(groups):
    faults = check_groups(groups, CAJA)
    for profile in filter(None, groups.get("Desktop Entry", {}).get("Profiles", "").split(";")):
        if "X-Action-Profile " + profile not in groups:
            faults.append("Profiles names %s, which has no group" % profile)
    return faults


def check_nemo(groups):
    faults = check_groups(groups, NEMO)
    action = groups.get("Nemo Action", {})
    background = action.get("Selection") == "None"
    exec_line = action.get("Exec", "")
    if ("%P" in exec_line) != background or (action.get("Extensions") == "any;") != background:
        faults.append("a background's action takes %P and any extension, a folder's %U and dir")
    if "Quote" in action:
        faults.append("Quote would quote the line's own quotes")
    return faults


def check_thunar(path):
    faults = []
    actions = ElementTree.parse(path).getroot().findall("action")
    if len(actions) != 4:
        faults.append("%d actions, not 4" % len(actions))
    for action in actions:
        for key, pattern in THUNAR.items():
            value = action.findtext(key)
            if value is None:
                faults.append("an action has no <%s>" % key)
            elif not re.fullmatch(pattern, value):
                faults.append("<%s>%s</%s> is not %s" % (key, value, key, pattern))
        if action.find("directories") is None:
            faults.append("an action has no <directories/>: it would not show on folders")
    return faults


def check_nautilus(path):
    source = open(path, encoding="utf-8").read()
    compile(source, path, "exec")
    faults = []
    for needed in ("Nautilus.MenuProvider", "def get_file_items(self, files)",
                   "def get_background_items(self, current_folder)", 'FOLDER_ACTION = "/'):
        if needed not in source:
            faults.append("no %s" % needed)
    return faults


def check(path):
    """The faults of the file at `path`."""
    if path.endswith(".nemo_action"):
        return check_nemo(expand.key_file(path))
    if path.endswith(".xml"):
        return check_thunar(path)
    if path.endswith(".py"):
        return check_nautilus(path)
    groups = expand.key_file(path)
    kind = groups.get("Desktop Entry", {}).get("Type")
    return check_dolphin(groups) if kind != "Action" else check_caja(groups)


def removals(path):
    """Copies of the text of `path`, each without one line that it needs."""
    lines = open(path, encoding="utf-8").read().splitlines(keepends=True)
    if path.endswith(".py"):
        needed = [i for i, line in enumerate(lines) if re.match(r"\s*(def get_|class |FOLDER_ACTION)", line)]
    elif path.endswith(".xml"):
        needed = [i for i, line in enumerate(lines) if re.search(r"<(name|unique-id|command|patterns|directories)", line)]
    else:
        needed = [i for i, line in enumerate(lines) if re.match(r"(Name|Exec|Selection|Extensions|EscapeSpaces|"
                                                              r"Type|X-KDE-ServiceTypes|MimeTypes?|Actions|"
                                                              r"Profiles|TargetContext|TargetLocation)=", line)]
    for i in needed:
        yield lines[i].strip(), "".join(lines[:i] + lines[i + 1:])


def main():
    arguments = sys.argv[1:]
    each_key_removed = arguments[:1] == ["--each-key-removed"]
    paths = arguments[1:] if each_key_removed else arguments
    failed = False
    for path in paths:
        if not each_key_removed:
            for fault in check(path):
                print("%s: %s" % (path, fault))
                failed = True
            continue
        for line, text in removals(path):
            suffix = os.path.basename(path)
            with tempfile.NamedTemporaryFile("w", suffix=suffix, encoding="utf-8", delete=False) as copy:
                copy.write(text)
            try:
                faults = check(copy.name)
            except (SyntaxError, ElementTree.ParseError) as error:
                faults = [str(error)]
            finally:
                os.unlink(copy.name)
            if not faults:
                print("%s: passes without %s" % (path, line))
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
