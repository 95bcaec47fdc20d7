#!/usr/bin/env python3
"""What a screen reader gets over the AT-SPI bus from one program:
each accessible object of its windows as a JSON list of role, name and
description. Run with the session bus of the desktop in
DBUS_SESSION_BUS_ADDRESS.

    atspi_read.py PID      the objects of the program with that process id
    atspi_read.py --ready  exit status 0 once the registry answers
"""
import json
import sys

USAGE = "usage: tests/e2e/atspi_read.py PID | --ready"


def objects(accessible, found):
    found.append({"role": accessible.get_role_name(), "name": accessible.get_name(),
                  "description": accessible.get_description()})
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            objects(child, found)
    return found


def main():
    if sys.argv[1:] in (["-h"], ["--help"]):
        print(USAGE + "\n" + __doc__.split("\n\n")[0])
        return 0
    if len(sys.argv) != 2 or not (sys.argv[1] == "--ready" or sys.argv[1].isdigit()):
        print(USAGE, file=sys.stderr)
        return 2
    # Read once the arguments are: --help needs no bus.
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    desktop = Atspi.get_desktop(0)
    if sys.argv[1] == "--ready":
        return 0 if desktop is not None and desktop.get_child_count() >= 0 else 1
    pid = int(sys.argv[1])
    found = []
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_process_id() == pid:
            objects(application, found)
    print(json.dumps(found))
    return 0


if __name__ == "__main__":
    sys.exit(main())
