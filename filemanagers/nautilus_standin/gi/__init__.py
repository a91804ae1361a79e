# SPDX-License-Identifier: MIT
# A stand-in for PyGObject, with as much of GObject and Nautilus 4.0 as
# nametidy's extension uses, so that its items are built and activated
# where the real module would need a display and a running Nautilus.
