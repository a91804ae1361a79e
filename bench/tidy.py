#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The pass as a short script would write it, a baseline for pass_bench: the
# same steps on every entry of the working directory, and a rename only
# where the cleaned name differs and is free.
import os

TAGS = [b"-dsp", b"-ego", b"-cms", b"-dtv", b"-gns", b"-bmi", b"-emi", b"-cmg", b"-apc",
        b"-nbd", b"-rns", b"-nme", b"-ms", b"-bpm", b"-qdp", b"-1999-sour"]


def strip(name, tag):
    """Removes `tag` wherever it stands before a dot, ASCII case ignored."""
    pattern = tag.upper() + b"."
    while True:
        at = name.upper().find(pattern)
        if at < 0:
            return name
        name = name[:at] + name[at + len(tag):]


def clean(name):
    name = strip(name[:255], b"_bpm").replace(b"_", b" ")
    for tag in TAGS:
        name = strip(name, tag)
    return name


with os.scandir(b".") as entries:
    for entry in entries:
        new = clean(entry.name)
        if new != entry.name and not os.path.lexists(new):
            os.rename(entry.name, new)
