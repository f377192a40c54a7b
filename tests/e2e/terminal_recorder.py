#!/usr/bin/python3
"""Runs in a terminal and appends what reaches it to the file named on the
command line: "ready" first, then one line per read, as Python shows bytes.
It asks the terminal to report mouse button presses (SGR encoding), so a
click in the window arrives as an escape sequence like ESC [ < 0 ; col ; row M."""
import os
import sys
import tty

fd = sys.stdin.fileno()
tty.setraw(fd)
sys.stdout.write('\x1b[?1000h\x1b[?1006h')
sys.stdout.flush()
with open(sys.argv[1], 'ab', buffering=0) as out:
    out.write(b'ready\n')
    while True:
        data = os.read(fd, 256)
        if not data:
            break
        out.write(repr(data).encode() + b'\n')
