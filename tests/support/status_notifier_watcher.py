#!/usr/bin/python3
"""A stand-in for the desktop's StatusNotifierWatcher on a test session bus,
which also plays the panel that shows the registered items.

It owns org.kde.StatusNotifierWatcher, says a host is registered, prints
"ready" once it owns the name and one JSON line {"event": "registered", ...}
for each item that registers. It then takes JSON requests on standard input,
one a line, and answers each with one JSON line {"id", "ok", "value"|"error"}:
  {"id": 1, "op": "activate"}            Activate(0, 0) on the item
  {"id": 2, "op": "menu"}                the item's com.canonical.dbusmenu entries
  {"id": 3, "op": "click", "label": "x"} Event "clicked" on the entry with that label
  {"id": 6, "op": "click", "entry": 1}   Event "clicked" on the entry with that id
  {"id": 4, "op": "pixmaps"}             the item's IconPixmap images, summarised
  {"id": 5, "op": "tooltip"}             the item's ToolTip title
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = 'org.kde.StatusNotifierWatcher'
PATH = '/StatusNotifierWatcher'
ITEM_IFACE = 'org.kde.StatusNotifierItem'
MENU_IFACE = 'com.canonical.dbusmenu'
PROPS_IFACE = 'org.freedesktop.DBus.Properties'

INTROSPECTION = f'''<node>
  <interface name="{NAME}">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="{PROPS_IFACE}">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{{sv}}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg type="s" direction="out"/></method>
  </interface>
</node>'''


def say(record):
    print(json.dumps(record), flush=True)


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.items = []  # (service, path), newest last

    def properties(self):
        return {
            'RegisteredStatusNotifierItems': dbus.Array([f'{s}{p}' for s, p in self.items], signature='s'),
            'IsStatusNotifierHostRegistered': dbus.Boolean(True),
            'ProtocolVersion': dbus.Int32(0),
        }

    @dbus.service.method('org.freedesktop.DBus.Introspectable', out_signature='s')
    def Introspect(self):
        return INTROSPECTION

    @dbus.service.method(PROPS_IFACE, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(PROPS_IFACE, in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface):
        return self.properties()

    @dbus.service.method(NAME, in_signature='s', sender_keyword='sender')
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Items name either their bus name (with the usual object path) or an object path on the sender.
        item = (sender, service) if service.startswith('/') else (service, '/StatusNotifierItem')
        self.items.append(item)
        self.StatusNotifierItemRegistered(f'{item[0]}{item[1]}')
        say({'event': 'registered', 'service': item[0], 'path': item[1]})

    @dbus.service.method(NAME, in_signature='s')
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(NAME, signature='s')
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(NAME, signature='')
    def StatusNotifierHostRegistered(self):
        pass


def item_property(bus, item, name):
    obj = bus.get_object(item[0], item[1])
    return obj.Get(ITEM_IFACE, name, dbus_interface=PROPS_IFACE, timeout=5)


def menu_object(bus, item):
    return bus.get_object(item[0], item_property(bus, item, 'Menu'))


def menu_entries(bus, item):
    _revision, layout = menu_object(bus, item).GetLayout(0, -1, dbus.Array([], signature='s'),
                                                         dbus_interface=MENU_IFACE, timeout=5)
    entries = []
    for child in layout[2]:
        child_id, props, _children = child
        entries.append({'id': int(child_id), 'label': str(props.get('label', '')),
                        'type': str(props.get('type', 'standard'))})
    return entries


def pixmaps(bus, item):
    """Each image's size and the mean grey level of its opaque pixels (ARGB32 in network order)."""
    summary = []
    for width, height, data in item_property(bus, item, 'IconPixmap'):
        raw = bytes(data)
        opaque = total = 0
        for at in range(0, len(raw), 4):
            if raw[at] >= 128:
                opaque += 1
                total += (raw[at + 1] + raw[at + 2] + raw[at + 3]) / 3
        summary.append({'width': int(width), 'height': int(height), 'opaque': opaque,
                        'grey': round(total / opaque) if opaque else None})
    return summary


def answer(bus, watcher, request):
    if not watcher.items:
        raise RuntimeError('no item has registered')
    item = watcher.items[-1]
    op = request['op']
    if op == 'activate':
        bus.get_object(item[0], item[1]).Activate(0, 0, dbus_interface=ITEM_IFACE, timeout=5)
        return None
    if op == 'menu':
        return menu_entries(bus, item)
    if op == 'click':
        entry = request.get('entry')
        if entry is None:
            found = [e['id'] for e in menu_entries(bus, item) if e['label'] == request['label']]
            if not found:
                raise RuntimeError(f"no menu entry {request['label']!r}")
            entry = found[0]
        menu_object(bus, item).Event(entry, 'clicked', dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                                     dbus_interface=MENU_IFACE, timeout=5)
        return None
    if op == 'pixmaps':
        return pixmaps(bus, item)
    if op == 'tooltip':
        return str(item_property(bus, item, 'ToolTip')[2])
    raise RuntimeError(f'unknown op {op!r}')


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def on_input(source, _condition):
        line = source.readline()
        if not line:
            loop.quit()
            return False
        request = json.loads(line)
        try:
            say({'id': request['id'], 'ok': True, 'value': answer(bus, watcher, request)})
        except Exception as err:  # every failure is the request's answer
            say({'id': request['id'], 'ok': False, 'error': str(err)})
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    print('ready', flush=True)
    loop.run()
    del name


if __name__ == '__main__':
    main()
