# SPDX-License-Identifier: MIT
"""The command line that a file manager makes of an action, for the tests.

    expand.py nemo|nemo-background|dolphin|caja|thunar FILE VERB FOLDER
    expand.py nautilus|nautilus-background FILE VERB FOLDER

writes the argument vector that the file manager would start for VERB on
FOLDER, NUL-terminated, each as that file manager makes it:
- Nemo puts each field code's value into Exec as it is (%U: the folder's
  file: URI as GLib escapes it, %P: its path) and splits the line with
  GLib's g_shell_parse_argv;
- caja-actions and Thunar put g_shell_quote(path) for %f, and split it so;
- KIO (Dolphin) gives %f as one argument whatever it holds;
- Nautilus runs what the extension's item gives subprocess.Popen, here
  with a stand-in for the `gi` module (nautilus_standin/).
Exits 3 where the file manager itself could not start it (a line that
g_shell_parse_argv refuses).
"""
import os
import sys

import gshell


def key_file(path):
    """The groups of a desktop-entry-like file: {group: {key: value}}."""
    groups, group = {}, None
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                group = groups.setdefault(line[1:-1], {})
            elif "=" in line and group is not None:
                key, value = line.split("=", 1)
                group[key] = value
    return groups


def glib_file_uri(path):
    """file:// and the path with each byte outside GLib's set for paths escaped."""
    kept = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~!$&'()*+,=:@/")
    raw = os.fsencode(path)
    return "file://" + "".join(chr(b) if b in kept else "%%%02X" % b for b in raw)


def replace_codes(line, values):
    """`line` with each %X of `values` replaced, %% by %."""
    out, i = [], 0
    while i < len(line):
        if line[i] == "%" and i + 1 < len(line):
            code = line[i + 1]
            out.append("%" if code == "%" else values[code])
            i += 2
        else:
            out.append(line[i])
            i += 1
    return "".join(out)


def thunar_command(path, verb):
    import xml.etree.ElementTree as ElementTree
    actions = ElementTree.parse(path).getroot()
    for action in actions.iter("action"):
        if action.findtext("unique-id") == "nametidy-" + verb:
            return action.findtext("command")
    raise SystemExit("no action nametidy-%s in %s" % (verb, path))


def nautilus_argv(path, verb, folder, background):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "nautilus_standin"))
    from gi.repository import Nautilus
    from load_extension import load_extension
    extension = load_extension(path)
    menu = extension.NametidyMenu()
    info = Nautilus.FileInfo(folder, directory=True)
    items = menu.get_background_items(info) if background else menu.get_file_items([info])
    started = []
    extension.subprocess.Popen = lambda argv, **_: started.append(argv)
    where = "background" if background else "folder"
    [item] = [item for item in items if item.name == "Nametidy::%s-%s" % (verb, where)]
    item.activate()
    [argv] = started
    return argv


def expand(kind, path, verb, folder):
    if kind.startswith("nautilus"):
        return nautilus_argv(path, verb, folder, kind == "nautilus-background")
    if kind == "thunar":
        line = thunar_command(path, verb)
        return gshell.parse(replace_codes(line, {"f": gshell.quote(folder)}))
    groups = key_file(path)
    if kind in ("nemo", "nemo-background"):
        line = groups["Nemo Action"]["Exec"]
        return gshell.parse(replace_codes(line, {"U": glib_file_uri(folder), "P": folder}))
    if kind == "caja":
        line = groups["X-Action-Profile folder"]["Exec"]
        return gshell.parse(replace_codes(line, {"f": gshell.quote(folder)}))
    if kind == "dolphin":
        words = groups["Desktop Action " + verb]["Exec"].split(" ")
        return [folder if word == "%f" else word for word in words]
    raise SystemExit("no such file manager: " + kind)


def main():
    kind, path, verb, folder = sys.argv[1:5]
    try:
        argv = expand(kind, path, verb, os.fsdecode(os.fsencode(folder)))
    except ValueError as error:
        print("expand.py: %s cannot parse the line: %s" % (kind, error), file=sys.stderr)
        return 3
    for word in argv:
        sys.stdout.buffer.write(os.fsencode(word) + b"\0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
