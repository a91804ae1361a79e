# SPDX-License-Identifier: MIT
"""The items of nametidy's Nautilus extension, built with a stand-in for
the gi module: for a folder and for a background, and none where no
folder of this computer is.
    python3 nautilus_test.py EXTENSION
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "nautilus_standin"))
from gi.repository import Nautilus  # noqa: E402
from load_extension import load_extension  # noqa: E402

LABELS = [
    "Preview name tidying",
    "Tidy names…",
    "Tidy names in this folder and its subfolders…",
    "Undo name tidying",
]
VERBS = ["preview", "tidy", "tree", "undo"]


def load(path):
    return load_extension(path)


class ItemsTest(unittest.TestCase):
    def setUp(self):
        self.extension = load(EXTENSION)
        self.menu = self.extension.NametidyMenu()
        self.started = []
        self.extension.subprocess.Popen = lambda argv, **options: self.started.append((argv, options))

    def check_items(self, items, where, folder):
        self.assertEqual([item.label for item in items], LABELS)
        self.assertEqual([item.name for item in items], ["Nametidy::%s-%s" % (verb, where) for verb in VERBS])
        self.assertTrue(all(item.tip for item in items))
        for item, verb in zip(items, VERBS):
            self.started.clear()
            item.activate()
            [(argv, options)] = self.started
            self.assertEqual(argv, [self.extension.FOLDER_ACTION, verb, folder])
            self.assertNotIn("shell", options)

    def test_a_folder(self):
        folder = "/m/it's a \"$x\";\n-Ωδή"
        self.check_items(self.menu.get_file_items([Nautilus.FileInfo(folder, True)]), "folder", folder)

    def test_a_background(self):
        folder = "/m/%U 100%"
        self.check_items(self.menu.get_background_items(Nautilus.FileInfo(folder, True)), "background", folder)

    def test_none_without_one_local_folder(self):
        rows = [
            ("a file", [Nautilus.FileInfo("/m/song.mp3", False)]),
            ("two folders", [Nautilus.FileInfo("/m/a", True), Nautilus.FileInfo("/m/b", True)]),
            ("a folder elsewhere", [Nautilus.FileInfo(None, True)]),
            ("nothing", []),
        ]
        for what, files in rows:
            with self.subTest(what):
                self.assertEqual(self.menu.get_file_items(files), [])
        self.assertEqual(self.menu.get_background_items(Nautilus.FileInfo(None, True)), [])


if __name__ == "__main__":
    EXTENSION = sys.argv.pop(1)
    unittest.main(verbosity=1)
