#!/usr/bin/env python3
"""Asks every top-level window titled ARGV[1] to close, the way a window
manager's close button does (a WM_DELETE_WINDOW client message), so the
program sees a real close request. Needs only libX11."""

import ctypes
import ctypes.util
import sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

CLIENT_MESSAGE = 33


def windows(display, window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
        return
    for i in range(count.value):
        child = children[i]
        yield child
        yield from windows(display, child)


def main():
    title = sys.argv[1].encode()
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open display")
    protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
    delete = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
    sent = 0
    for window in windows(display, x11.XDefaultRootWindow(display)):
        name = ctypes.c_char_p()
        if not x11.XFetchName(display, window, ctypes.byref(name)) or name.value != title:
            continue
        # XClientMessageEvent laid out in the 24 longs of an XEvent (LP64).
        event = (ctypes.c_long * 24)()
        event[0] = CLIENT_MESSAGE
        event[2] = 1  # send_event
        event[4] = window
        event[5] = protocols
        event[6] = 32  # format
        event[7] = delete
        x11.XSendEvent(display, window, False, 0, ctypes.byref(event))
        sent += 1
    x11.XFlush(display)
    x11.XCloseDisplay(display)
    if not sent:
        sys.exit(f"no window titled {sys.argv[1]!r}")


main()
