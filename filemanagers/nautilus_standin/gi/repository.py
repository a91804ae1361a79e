# SPDX-License-Identifier: MIT
"""GObject and Nautilus as nametidy's extension uses them (see __init__)."""


class GObject:
    class GObject:
        pass


class _Location:
    def __init__(self, path):
        self._path = path

    def get_path(self):
        return self._path


class Nautilus:
    class MenuProvider:
        pass

    class MenuItem:
        """Takes Nautilus 4.0's properties, and keeps its "activate" handlers."""

        def __init__(self, *, name, label, tip="", icon=None):
            self.name, self.label, self.tip = name, label, tip
            self._handlers = []

        def connect(self, signal, handler, *data):
            assert signal == "activate", signal
            self._handlers.append((handler, data))

        def activate(self):
            for handler, data in self._handlers:
                handler(self, *data)

    class FileInfo:
        """A file as Nautilus shows it: path None for one not on this computer."""

        def __init__(self, path, directory):
            self._path, self._directory = path, directory

        def is_directory(self):
            return self._directory

        def get_location(self):
            return _Location(self._path)
