#!/usr/bin/env python3
"""Runs one program on an X display of its own, as the end-to-end cases
have (Xvfb on a number of NORVALE_DISPLAYS's range, a window manager), for
the unit tests that need a real window system: the selection, pasted with
the middle button, exists only there. Exits with the program's status.

    on_display.py PROGRAM [ARGUMENTS...]
"""
import os
import shutil
import subprocess
import sys
import tempfile

from driver import Session

USAGE = "usage: tests/e2e/on_display.py PROGRAM [ARGUMENTS...]"


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        if sys.argv[1:2] in (["-h"], ["--help"]):
            print(USAGE + "\n" + __doc__.split("\n\n")[0])
            return 0
        print(USAGE, file=sys.stderr)
        return 2
    out = tempfile.mkdtemp(prefix="norvale-on-display-")
    session = Session(out)
    try:
        environment = dict(session.env, QT_QPA_PLATFORM="xcb")
        return subprocess.run(sys.argv[1:], env=environment).returncode
    finally:
        session.close()
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
