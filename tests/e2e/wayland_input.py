#!/usr/bin/python3
"""A pointer and a keyboard for a headless wlroots compositor (sway), made
through its virtual-pointer and virtual-keyboard protocols: the compositor
treats them as the seat's own devices, so what they do reaches Wayland and
XWayland clients alike, as a person's input would.

Speaks the Wayland wire protocol itself (no client library is needed). The
compositor's socket is $WAYLAND_DISPLAY (a path, or a name in
$XDG_RUNTIME_DIR). Reads one command a line on standard input and answers
each with "ok" once the compositor has handled it (a round trip), or
"error: ..." and ends:
  move X Y         pointer to (X, Y) in the output layout of WIDTH x HEIGHT
  press / release  the left button
  down KEY / up KEY  a key by its evdev name (shift, ctrl, alt, esc, a..z, 0..9)
It prints "ready" once both devices exist. Arguments: WIDTH HEIGHT."""
import os
import socket
import struct
import sys
import tempfile
import time

BTN_LEFT = 0x110
# The modifier masks of the keymap below (its Shift, Control and Mod1): a virtual
# keyboard's key events leave the modifier state to the client that sends them.
MODIFIERS = {'shift': 1, 'ctrl': 4, 'alt': 8}
KEYS = {'esc': 1, 'ctrl': 29, 'shift': 42, 'alt': 56}
KEYS.update({c: code for code, c in enumerate('1234567890', 2)})
KEYS.update({c: code for code, c in enumerate('qwertyuiop', 16)})
KEYS.update({c: code for code, c in enumerate('asdfghjkl', 30)})
KEYS.update({c: code for code, c in enumerate('zxcvbnm', 44)})
KEYMAP = b'''xkb_keymap {
  xkb_keycodes { include "evdev+aliases(qwerty)" };
  xkb_types { include "complete" };
  xkb_compat { include "complete" };
  xkb_symbols { include "pc+us+inet(evdev)" };
};
\0'''


class Connection:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b''
        self.globals = {}

    def new_id(self):
        object_id = self.next_id
        self.next_id += 1
        return object_id

    def send(self, object_id, opcode, args=b'', fds=()):
        header = struct.pack('<II', object_id, ((8 + len(args)) << 16) | opcode)
        if fds:
            socket.send_fds(self.sock, [header + args], list(fds))
        else:
            self.sock.sendall(header + args)

    def read_event(self):
        while len(self.buffer) < 8 or len(self.buffer) < (struct.unpack_from('<I', self.buffer, 4)[0] >> 16):
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError('the compositor closed the connection')
            self.buffer += chunk
        object_id, word = struct.unpack_from('<II', self.buffer)
        size = word >> 16
        body, self.buffer = self.buffer[8:size], self.buffer[size:]
        return object_id, word & 0xFFFF, body

    def round_trip(self, on_event=None):
        callback = self.new_id()
        self.send(1, 0, struct.pack('<I', callback))  # wl_display.sync
        while True:
            object_id, opcode, body = self.read_event()
            if object_id == callback:
                return
            if object_id == 1 and opcode == 0:  # wl_display.error
                code = struct.unpack_from('<II', body)[1]
                raise RuntimeError(f'protocol error {code}: {string_at(body, 8)}')
            if on_event:
                on_event(object_id, opcode, body)

    def bind(self, registry, interface, version):
        if interface not in self.globals:
            raise RuntimeError(f'the compositor offers no {interface}')
        name, offered = self.globals[interface]
        object_id = self.new_id()
        self.send(registry, 0, struct.pack('<I', name) + text(interface) + struct.pack('<II', min(version, offered), object_id))
        return object_id


def text(value):
    data = value.encode() + b'\0'
    return struct.pack('<I', len(data)) + data + b'\0' * (-len(data) % 4)


def string_at(body, offset):
    length = struct.unpack_from('<I', body, offset)[0]
    return body[offset + 4 : offset + 4 + length - 1].decode()


def now_ms():
    return int(time.monotonic() * 1000) & 0xFFFFFFFF


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    display = os.environ.get('WAYLAND_DISPLAY', 'wayland-0')
    path = display if display.startswith('/') else os.path.join(os.environ['XDG_RUNTIME_DIR'], display)
    wl = Connection(path)
    registry = wl.new_id()
    wl.send(1, 1, struct.pack('<I', registry))  # wl_display.get_registry

    def on_global(object_id, opcode, body):
        if object_id == registry and opcode == 0:
            name = struct.unpack_from('<I', body)[0]
            interface = string_at(body, 4)
            length = struct.unpack_from('<I', body, 4)[0]
            version = struct.unpack_from('<I', body, 8 + length + (-length % 4))[0]
            wl.globals[interface] = (name, version)

    wl.round_trip(on_global)
    seat = wl.bind(registry, 'wl_seat', 1)
    pointers = wl.bind(registry, 'zwlr_virtual_pointer_manager_v1', 1)
    keyboards = wl.bind(registry, 'zwp_virtual_keyboard_manager_v1', 1)
    pointer = wl.new_id()
    wl.send(pointers, 0, struct.pack('<II', seat, pointer))
    keyboard = wl.new_id()
    wl.send(keyboards, 0, struct.pack('<II', seat, keyboard))
    with tempfile.TemporaryFile() as keymap:
        keymap.write(KEYMAP)
        keymap.flush()
        wl.send(keyboard, 0, struct.pack('<II', 1, len(KEYMAP)), [keymap.fileno()])  # XKB_V1
        wl.round_trip()
    print('ready', flush=True)

    held = 0
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == 'move':
                x, y = int(words[1]), int(words[2])
                wl.send(pointer, 1, struct.pack('<IIIII', now_ms(), x, y, width, height))
                wl.send(pointer, 4)  # frame
            elif words[0] in ('press', 'release'):
                wl.send(pointer, 2, struct.pack('<III', now_ms(), BTN_LEFT, 1 if words[0] == 'press' else 0))
                wl.send(pointer, 4)
            elif words[0] in ('down', 'up'):
                wl.send(keyboard, 1, struct.pack('<III', now_ms(), KEYS[words[1]], 1 if words[0] == 'down' else 0))
                if words[1] in MODIFIERS:
                    held = held | MODIFIERS[words[1]] if words[0] == 'down' else held & ~MODIFIERS[words[1]]
                    wl.send(keyboard, 2, struct.pack('<IIII', held, 0, 0, 0))
            else:
                raise RuntimeError(f'unknown command {words[0]}')
            wl.round_trip()
        except (RuntimeError, KeyError, IndexError, ValueError, OSError) as e:
            print(f'error: {e}', flush=True)
            return 1
        print('ok', flush=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
