# SPDX-License-Identifier: MIT
"""The Nautilus extension's file, loaded as a module of its own, as
nautilus-python loads it from its extensions folder."""

import types


def load_extension(path):
    module = types.ModuleType("nametidy_extension")
    module.__file__ = path
    with open(path, encoding="utf-8") as source:
        exec(compile(source.read(), path, "exec"), module.__dict__)
    return module
