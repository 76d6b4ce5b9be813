#!/usr/bin/env python3
"""The X server's keyboard focus: `clear` gives it to no window, `show`
prints the id of the top-level window holding it (0 for none). Needs only
libX11."""

import ctypes
import ctypes.util
import sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

NONE, POINTER_ROOT, REVERT_TO_NONE, CURRENT_TIME = 0, 1, 0, 0


def top_level(display, window):
    """The child of the root that holds `window`."""
    root = x11.XDefaultRootWindow(display)
    while window not in (NONE, POINTER_ROOT, root):
        root_out, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(display, window, ctypes.byref(root_out), ctypes.byref(parent), ctypes.byref(children),
                              ctypes.byref(count)):
            return NONE
        if children:
            x11.XFree(children)
        if parent.value == root:
            return window
        window = parent.value
    return NONE


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open display")
    if sys.argv[1:] == ["clear"]:
        x11.XSetInputFocus(display, NONE, REVERT_TO_NONE, CURRENT_TIME)
        x11.XSync(display, 0)
    else:
        focus, revert = ctypes.c_ulong(), ctypes.c_int()
        x11.XGetInputFocus(display, ctypes.byref(focus), ctypes.byref(revert))
        print(top_level(display, focus.value))
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
