#!/usr/bin/python3
"""The sleeps and timed waits Norvale's own code makes, from the start of
the process through the first paint, an entry and the close that saves it;
fails on any.

    waits.py NORVALE SEED_PROGRAM

Norvale runs once under strace, which records each waiting system call with
its call stack (-k), in a fresh home holding the benchmarks' settings file
(written by SEED_PROGRAM), under Xvfb. Once its window is mapped, it is
given the keyboard focus; Tab and "21" enter a new axis temperature, and
the window is closed as a window manager closes it, without a Return: the
close commits the entry and saves it. The settings file then holds 21,
which shows that the keys were taken before the close. The X server hands
Norvale the expose of its window before those keys, so the first paint
comes before them.

A wait is timed when its timeout is above zero: nanosleep and
clock_nanosleep; poll, ppoll, select, pselect6 and the epoll waits with a
timeout; a futex wait with one (a timed condition or mutex wait, a
semaphore's). It is Norvale's when the innermost frame of its stack outside
the plumbing every wait goes through (the C and C++ runtime, Qt Core, GLib)
lies in Norvale's executable, which holds all of Norvale's own code (its
libraries are static); a QThread::msleep, a usleep or an event loop run with
a timer from Norvale's code is counted, a thread of Norvale's included. A
wait whose first such frame lies in another library (Qt Gui, Qt Widgets,
the XCB plugin, Qt D-Bus) is that library's, and so is Qt's event loop run
from main by QApplication::exec: its timeouts are those of the timers
pending, Qt's and Norvale's alike; so is Qt's teardown in QApplication's
destructor. A save waits on the settings lock only while another holder
has it; this run has none.

Needs strace built with stack traces (Debian's is), Xvfb and Debian's
python3-xlib; run it under dbus-run-session, as on a desktop."""
import glob
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

from startup import start_xvfb

# The waiting system calls, and which argument holds each one's timeout.
TIMEOUT_ARGUMENT = {"nanosleep": 0, "clock_nanosleep": 2, "poll": 2, "ppoll": 2, "select": 4,
                    "pselect6": 4, "epoll_wait": 3, "epoll_pwait": 3, "epoll_pwait2": 3,
                    "futex": 3}
# What every wait goes through, whoever makes it.
PLUMBING = re.compile(r"(libc|libm|libpthread|ld-linux[-\w]*|libstdc\+\+|libgcc_s|libQt[56]Core"
                      r"|libglib-2\.0)\.so")
# Qt's event loop and its teardown, which main runs through
# QApplication::exec and QApplication's destructor.
QT_FROM_MAIN = re.compile(r"Q(Core|Gui|)Application::(exec\(|~Q)")
FRAME = re.compile(r"^ > (?P<path>[^(\[]+)(\((?P<symbol>.*)\))? \[0x[0-9a-f]+\]$")
ENTRY = ("Tab", "2", "1")
ENTERED = "Axis_Temp=21"


def arguments(call):
    """The top-level arguments of a system call as strace prints it."""
    inner = call[call.index("(") + 1:call.rindex(")")] if call.endswith(")") else \
        call[call.index("(") + 1:]
    parts, depth, start = [], 0, 0
    for at, character in enumerate(inner):
        if character in "[{":
            depth += 1
        elif character in "]}":
            depth -= 1
        elif character == "," and depth == 0:
            parts.append(inner[start:at].strip())
            start = at + 1
    parts.append(inner[start:].strip())
    return parts


def timed(call):
    """Whether a waiting call has a timeout above zero."""
    name = call[:call.index("(")]
    parts = arguments(call)
    if name == "futex" and "WAIT" not in parts[1] and "LOCK_PI" not in parts[1]:
        return False
    at = TIMEOUT_ARGUMENT[name]
    if at >= len(parts):
        return False
    timeout = parts[at]
    if timeout == "NULL":
        return False
    if re.fullmatch(r"-?\d+", timeout):
        return int(timeout) > 0
    return any(int(value) > 0 for value in re.findall(r"tv_(?:n|u)?sec=(\d+)", timeout))


def read_trace(path):
    """Each waiting call of one thread's trace, with its stack as (library,
    symbol) pairs, the innermost first."""
    calls = []
    with open(path, encoding="utf-8", errors="replace") as trace:
        for line in trace:
            line = line.rstrip("\n")
            if line.startswith(" > "):
                if calls:
                    frame = FRAME.match(line)
                    calls[-1][1].append((frame["path"], frame["symbol"] or "") if frame
                                        else ("?", line[3:]))
            elif "(" in line and line[:line.index("(")] in TIMEOUT_ARGUMENT:
                # The call as made, without what it returned.
                call = line[:line.rfind(") = ") + 1] if ") = " in line else line
                calls.append((call, []))
    return calls


def owner(stack, executable):
    """Whose wait it is: "norvale", "main loop" or "library"."""
    for at, (path, symbol) in enumerate(stack):
        if PLUMBING.search(os.path.basename(path)):
            continue
        if os.path.realpath(path) != executable:
            return "library"
        if symbol.startswith("main+") and at > 0 and QT_FROM_MAIN.match(stack[at - 1][1]):
            return "main loop"
        return "norvale"
    return "library"


def wait_for_map(connection, process, deadline):
    while True:
        if time.monotonic() > deadline or process.poll() is not None:
            raise SystemExit("waits: Norvale mapped no window")
        while connection.pending_events():
            event = connection.next_event()
            if event.type == X.MapNotify and not event.override:
                return event.window
        select.select([connection], [], [], 0.05)


def enter_and_close(connection, window):
    """The entry typed as a user types it, then the close."""
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    for key in ENTRY:
        code = connection.keysym_to_keycode(XK.string_to_keysym(key))
        xtest.fake_input(connection, X.KeyPress, code)
        xtest.fake_input(connection, X.KeyRelease, code)
    message = protocol.event.ClientMessage(
        window=window, client_type=connection.intern_atom("WM_PROTOCOLS"),
        data=(32, [connection.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    connection.sync()


def end_traced(folder, executable):
    """Norvale, where strace was ended before it: strace lets it run on.
    Its process ids are in the trace files' names."""
    for path in glob.glob(os.path.join(folder, "trace.*")):
        pid = int(path.rsplit(".", 1)[1])
        try:
            if os.path.realpath(f"/proc/{pid}/exe") == executable:
                os.kill(pid, 9)
        except OSError:
            pass


def traced_run(norvale, seed, env, folder):
    """Norvale's run under strace; the waiting calls of all its threads."""
    home = os.path.join(folder, "home")
    os.mkdir(home)
    subprocess.run([seed, home], check=True)
    server, name = start_xvfb()
    try:
        env = dict(env, DISPLAY=name, HOME=home)
        env.pop("QT_QPA_PLATFORM", None)
        connection = display.Display(name)
        connection.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        connection.sync()
        command = ["strace", "-f", "-ff", "-k", "-qq", "-e", "signal=none",
                   "-e", "trace=" + ",".join(TIMEOUT_ARGUMENT),
                   "-o", os.path.join(folder, "trace"), norvale]
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        try:
            window = wait_for_map(connection, process, time.monotonic() + 120)
            enter_and_close(connection, window)
            _, errors = process.communicate(timeout=120)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
                end_traced(folder, norvale)
        connection.close()
    finally:
        server.terminate()
        server.wait()
    if process.returncode != 0:
        raise SystemExit(f"waits: Norvale under strace ended with {process.returncode}\n"
                         f"{errors.decode(errors='replace')}")
    with open(os.path.join(home, ".Norvale", "settings.ini"), encoding="utf-8") as settings:
        if ENTERED not in settings.read().split():
            raise SystemExit(f"waits: the close saved no {ENTERED}: the keys were not taken")
    calls = []
    for path in sorted(glob.glob(os.path.join(folder, "trace.*"))):
        calls += read_trace(path)
    return calls


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    norvale, seed = os.path.realpath(sys.argv[1]), sys.argv[2]
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise SystemExit("waits: no session bus; run it under dbus-run-session")
    folder = tempfile.mkdtemp(prefix="norvale-waits-")
    runtime = os.path.join(folder, "runtime")
    os.mkdir(runtime, 0o700)
    try:
        calls = traced_run(norvale, seed, dict(os.environ, XDG_RUNTIME_DIR=runtime), folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    waits = {"norvale": [], "main loop": [], "library": []}
    for call, stack in calls:
        if timed(call):
            waits[owner(stack, norvale)].append((call, stack))
    # Stacks that never reach Norvale's own frames would make the count
    # meaningless: those of the window's thread all end in its main.
    if not any(os.path.realpath(path) == norvale for _, stack in calls for path, _ in stack):
        raise SystemExit("waits: no call stack reached Norvale's code; "
                         "is strace able to unwind (-k)?")
    mine = waits["norvale"]
    print(f"timed waits from start through a close with an entry: Norvale's own {len(mine)} "
          f"(limit 0: {'met' if not mine else 'MISSED'}); Qt's event loop "
          f"{len(waits['main loop'])}, Qt and other libraries {len(waits['library'])}; "
          f"{len(calls)} waiting calls in all")
    for call, stack in mine:
        print(f"  {call}")
        for path, symbol in stack[:12]:
            print(f"      {os.path.basename(path)} {symbol}")
    return 1 if mine else 0


if __name__ == "__main__":
    sys.exit(main())
