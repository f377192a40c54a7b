#!/usr/bin/python3
"""A stand-in for the XDG desktop portal's Settings interface on a test
session bus: answers org.freedesktop.appearance / color-scheme with the value
given on the command line, prints "ready" once it owns the portal's name, and
for each line "set N" read on standard input takes the value N and announces
it with SettingChanged. With --no-read-one it offers only the older Read."""
import sys

import dbus
import dbus.exceptions
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = 'org.freedesktop.portal.Desktop'
PATH = '/org/freedesktop/portal/desktop'
IFACE = 'org.freedesktop.portal.Settings'
NAMESPACE = 'org.freedesktop.appearance'
KEY = 'color-scheme'


class NotFound(dbus.exceptions.DBusException):
    _dbus_error_name = 'org.freedesktop.portal.Error.NotFound'


class Settings(dbus.service.Object):
    def __init__(self, bus, value, read_one):
        super().__init__(bus, PATH)
        self.value = value
        self.read_one = read_one

    def lookup(self, namespace, key, wraps):
        if (namespace, key) != (NAMESPACE, KEY):
            raise NotFound(f'{namespace} {key} not found')
        return dbus.UInt32(self.value, variant_level=wraps)

    @dbus.service.method(IFACE, in_signature='ss', out_signature='v')
    def Read(self, namespace, key):
        # The older method wraps the value in a second variant.
        return self.lookup(namespace, key, 2)

    @dbus.service.method(IFACE, in_signature='ss', out_signature='v')
    def ReadOne(self, namespace, key):
        if not self.read_one:
            raise dbus.exceptions.DBusException('no ReadOne here', name='org.freedesktop.DBus.Error.UnknownMethod')
        return self.lookup(namespace, key, 1)

    @dbus.service.signal(IFACE, signature='ssv')
    def SettingChanged(self, namespace, key, value):
        pass


def main():
    args = sys.argv[1:]
    read_one = '--no-read-one' not in args
    value = int([a for a in args if not a.startswith('--')][0])
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    settings = Settings(bus, value, read_one)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def on_input(source, _condition):
        line = source.readline()
        if not line:
            loop.quit()
            return False
        parts = line.split()
        if len(parts) == 2 and parts[0] == 'set':
            settings.value = int(parts[1])
            settings.SettingChanged(NAMESPACE, KEY, dbus.UInt32(settings.value, variant_level=1))
            print('changed', flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    print('ready', flush=True)
    loop.run()
    del name


if __name__ == '__main__':
    main()
