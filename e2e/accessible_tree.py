#!/usr/bin/env python3
"""Prints, as JSON, the accessible tree of the top-level window titled ARGV[1]
as a screen reader meets it over the accessibility bus: one entry per object
with a name or text (role, name, states, and the text of text boxes). Waits
up to ARGV[2] seconds (default 30) for the window to join the bus."""

import json
import sys
import time

import pyatspi

# Far deeper than the page nests its controls; a bound keeps a cycle in a
# broken tree from hanging the walk.
MAX_DEPTH = 60
WANTED_STATES = {
    pyatspi.STATE_PRESSED: "pressed",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_ACTIVE: "active",
    pyatspi.STATE_MODAL: "modal",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_EDITABLE: "editable",
    pyatspi.STATE_MULTI_LINE: "multi-line",
    pyatspi.STATE_SHOWING: "showing",
}

# Whose text is read out with them: fields, and the bars and regions whose
# figures a user asks for (the status bar's counts), which hold their text in
# their descendants.
TEXT_ROLES = ("entry", "text", "password text")
CONTAINER_ROLES = ("landmark", "status bar")
# Listed even without a name: the toast's live region has none.
UNNAMED_ROLES = ("status bar", "dialog", "combo box", "list box", "list item")


def find_window(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def all_text(node, depth=0):
    """The text a container shows, gathered from its descendants when it has none of its own."""
    own = text_of(node)
    if own is not None and own.strip("\ufffc \n"):
        return own
    if depth > MAX_DEPTH:
        return ""
    parts = []
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            parts.append(all_text(child, depth + 1))
    return " ".join(part for part in parts if part)


def lines_of(node):
    """The text line by line, as a screen reader reads it with the arrow keys."""
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    lines, offset = [], 0
    while offset < text.characterCount:
        line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if end <= offset:
            break
        lines.append(line.rstrip("\n"))
        offset = end
    return lines


def walk(node, depth, out):
    if node is None or depth > MAX_DEPTH:
        return
    try:
        role = node.getRoleName()
        name = node.name or ""
        states = node.getState()
    except Exception:  # an object that left the tree while it was read
        return
    entry = {"role": role, "name": name, "states": [label for state, label in WANTED_STATES.items() if states.contains(state)]}
    if role in CONTAINER_ROLES:
        entry["text"] = all_text(node)
    elif role in TEXT_ROLES or "editable" in entry["states"]:
        entry["text"] = text_of(node)
        if "multi-line" in entry["states"]:
            entry["lines"] = lines_of(node)
    if name or "text" in entry or role in UNNAMED_ROLES:
        out.append(entry)
    for index in range(node.childCount):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        walk(child, depth + 1, out)


def main():
    title = sys.argv[1]
    deadline = time.monotonic() + float(sys.argv[2] if len(sys.argv) > 2 else 30)
    window = find_window(title)
    while window is None and time.monotonic() < deadline:
        time.sleep(0.2)
        window = find_window(title)
    if window is None:
        print(f"no window titled {title} on the accessibility bus", file=sys.stderr)
        return 1
    out = []
    walk(window, 0, out)
    json.dump(out, sys.stdout, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
