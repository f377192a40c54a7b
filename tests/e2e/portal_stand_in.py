#!/usr/bin/python3
"""A stand-in for the XDG desktop portal on a test session bus.

Settings: answers org.freedesktop.appearance / color-scheme with the value
given on the command line, prints "ready" once it owns the portal's name, and
for each line "set N" read on standard input takes the value N and announces
it with SettingChanged. With --no-read-one it offers only the older Read.

Screenshot: each Screenshot call prints "screenshot interactive=B" and is
answered on its Request object with Response(--screenshot-response, default 0)
and, given --screenshot-uri, that uri as the picture; with --screenshot-silent
it is never answered, and closing the Request prints "closed".

With --global-shortcuts it also serves GlobalShortcuts: CreateSession and
BindShortcuts answer through request objects as the portal does, each bind
prints "bound ID=TRIGGER ..." (the preferred triggers, which it reports back as
the trigger descriptions) and each closed session "closed"; the line
"activate ID" sends Activated then Deactivated for that shortcut in the newest
session, and "refuse" makes the next BindShortcuts answer 1 (cancelled)."""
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
SHORTCUTS_IFACE = 'org.freedesktop.portal.GlobalShortcuts'
REQUEST_IFACE = 'org.freedesktop.portal.Request'
SESSION_IFACE = 'org.freedesktop.portal.Session'
PROPERTIES_IFACE = 'org.freedesktop.DBus.Properties'
NAMESPACE = 'org.freedesktop.appearance'
KEY = 'color-scheme'


class NotFound(dbus.exceptions.DBusException):
    _dbus_error_name = 'org.freedesktop.portal.Error.NotFound'


class Request(dbus.service.Object):
    """A call's Request object, at the path the portal makes from the caller's name and token."""

    def __init__(self, bus, sender, token, announce_close=False):
        path = f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        super().__init__(bus, path)
        self.path = path
        self.announce_close = announce_close

    def answer(self, response, results):
        """Answers once with Response, after the call that made it has returned."""

        def send():
            self.Response(dbus.UInt32(response), dbus.Dictionary(results, signature='sv'))
            self.remove_from_connection()
            return False

        GLib.idle_add(send)

    @dbus.service.method(REQUEST_IFACE, in_signature='', out_signature='')
    def Close(self):
        if self.announce_close:
            print('closed', flush=True)
        self.remove_from_connection()

    @dbus.service.signal(REQUEST_IFACE, signature='ua{sv}')
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, bus, path, on_close):
        super().__init__(bus, path)
        self.on_close = on_close

    @dbus.service.method(SESSION_IFACE)
    def Close(self):
        self.remove_from_connection()
        self.on_close(self)

    @dbus.service.signal(SESSION_IFACE)
    def Closed(self):
        pass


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
        request = Request(self.bus, sender, options['handle_token'], announce_close=True)
        results = {'uri': dbus.String(self.screenshot_uri)} if self.screenshot_uri is not None else {}
        # After the method's reply, as a portal answers once the desktop has taken the picture.
        if not self.screenshot_silent:
            request.answer(self.screenshot_response, results)
        return dbus.ObjectPath(request.path)


class Portal(Settings):
    """The Settings stand-in with GlobalShortcuts beside it."""

    def __init__(self, bus, *args):
        super().__init__(bus, *args)
        self.sessions = []
        self.refuse_next = False

    @dbus.service.method(PROPERTIES_IFACE, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        if (interface, name) != (SHORTCUTS_IFACE, 'version'):
            raise dbus.exceptions.DBusException('no such property', name='org.freedesktop.DBus.Error.InvalidArgs')
        return dbus.UInt32(1)

    @dbus.service.method(SHORTCUTS_IFACE, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
    def CreateSession(self, options, sender=None):
        path = f"{PATH}/session/{sender[1:].replace('.', '_')}/{options['session_handle_token']}"
        self.sessions.append(Session(self.bus, path, self.session_closed))
        request = Request(self.bus, sender, options['handle_token'])
        request.answer(0, {'session_handle': dbus.String(path)})
        return dbus.ObjectPath(request.path)

    def session_closed(self, session):
        self.sessions.remove(session)
        print('closed', flush=True)

    @dbus.service.method(SHORTCUTS_IFACE, in_signature='oa(sa{sv})sa{sv}', out_signature='o', sender_keyword='sender')
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
        if self.refuse_next:
            self.refuse_next = False
            request = Request(self.bus, sender, options['handle_token'])
            request.answer(1, {})
            return dbus.ObjectPath(request.path)
        bound = dbus.Array(
            [dbus.Struct((sid, dbus.Dictionary({'description': o['description'], 'trigger_description': o['preferred_trigger']},
                                                 signature='sv'))) for sid, o in shortcuts],
            signature='(sa{sv})')
        print('bound ' + ' '.join(f"{sid}={o['preferred_trigger']}" for sid, o in shortcuts), flush=True)
        request = Request(self.bus, sender, options['handle_token'])
        request.answer(0, {'shortcuts': bound})
        return dbus.ObjectPath(request.path)

    def activate(self, shortcut_id):
        session = dbus.ObjectPath(self.sessions[-1].__dbus_object_path__)
        self.Activated(session, shortcut_id, dbus.UInt64(0), dbus.Dictionary({}, signature='sv'))
        self.Deactivated(session, shortcut_id, dbus.UInt64(0), dbus.Dictionary({}, signature='sv'))

    @dbus.service.signal(SHORTCUTS_IFACE, signature='osta{sv}')
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS_IFACE, signature='osta{sv}')
    def Deactivated(self, session, shortcut_id, timestamp, options):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('value', type=int)
    parser.add_argument('--no-read-one', action='store_true')
    parser.add_argument('--screenshot-response', type=int, default=0)
    parser.add_argument('--screenshot-uri')
    parser.add_argument('--screenshot-silent', action='store_true')
    parser.add_argument('--global-shortcuts', action='store_true')
    args = parser.parse_args()
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    settings = (Portal if args.global_shortcuts else Settings)(bus, args.value, not args.no_read_one, args.screenshot_response, args.screenshot_uri,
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
        elif len(parts) == 2 and parts[0] == 'activate':
            settings.activate(parts[1])
        elif parts == ['refuse']:
            settings.refuse_next = True
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    print('ready', flush=True)
    loop.run()
    del name


if __name__ == '__main__':
    main()
