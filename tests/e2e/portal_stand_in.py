#!/usr/bin/python3
"""A stand-in for the XDG desktop portal's Settings interface on a test
session bus: answers org.freedesktop.appearance / color-scheme with the value
given on the command line, prints "ready" once it owns the portal's name, and
for each line "set N" read on standard input takes the value N and announces
it with SettingChanged. With --no-read-one it offers only the older Read.

It also serves the Screenshot interface: each Screenshot call prints
"screenshot interactive=B" and is answered on its Request object with
Response(--screenshot-response, default 0) and, given --screenshot-uri, that
uri as the picture; with --screenshot-silent it is never answered, and
closing the Request prints "closed"."""
import argparse
import sys

import dbus
import dbus.exceptions
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = 'org.freedesktop.portal.Desktop'
PATH = '/org/freedesktop/portal/desktop'
IFACE = 'org.freedesktop.portal.Settings'
SCREENSHOT_IFACE = 'org.freedesktop.portal.Screenshot'
REQUEST_IFACE = 'org.freedesktop.portal.Request'
NAMESPACE = 'org.freedesktop.appearance'
KEY = 'color-scheme'


class NotFound(dbus.exceptions.DBusException):
    _dbus_error_name = 'org.freedesktop.portal.Error.NotFound'


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST_IFACE, signature='ua{sv}')
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST_IFACE, in_signature='', out_signature='')
    def Close(self):
        print('closed', flush=True)
        self.remove_from_connection()


class Settings(dbus.service.Object):
    def __init__(self, bus, value, read_one, screenshot_response, screenshot_uri, screenshot_silent):
        super().__init__(bus, PATH)
        self.bus = bus
        self.value = value
        self.read_one = read_one
        self.screenshot_response = screenshot_response
        self.screenshot_uri = screenshot_uri
        self.screenshot_silent = screenshot_silent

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

    @dbus.service.method(SCREENSHOT_IFACE, in_signature='sa{sv}', out_signature='o', sender_keyword='sender')
    def Screenshot(self, parent_window, options, sender):
        print(f'screenshot interactive={bool(options.get("interactive", False))}', flush=True)
        # The Request object's path as the portal makes it from the caller's name and token.
        caller = sender[1:].replace('.', '_')
        path = f'{PATH}/request/{caller}/{options["handle_token"]}'
        request = Request(self.bus, path)
        results = {'uri': dbus.String(self.screenshot_uri)} if self.screenshot_uri is not None else {}

        def answer():
            request.Response(dbus.UInt32(self.screenshot_response), dbus.Dictionary(results, signature='sv'))
            return False

        # After the method's reply, as a portal answers once the desktop has taken the picture.
        if not self.screenshot_silent:
            GLib.idle_add(answer)
        return dbus.ObjectPath(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('value', type=int)
    parser.add_argument('--no-read-one', action='store_true')
    parser.add_argument('--screenshot-response', type=int, default=0)
    parser.add_argument('--screenshot-uri')
    parser.add_argument('--screenshot-silent', action='store_true')
    args = parser.parse_args()
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    settings = Settings(bus, args.value, not args.no_read_one, args.screenshot_response, args.screenshot_uri,
                        args.screenshot_silent)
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
