#!/usr/bin/python3
"""Start-up of whole processes under Xvfb: the time from process start until
its window is mapped, and the peak resident memory, for Norvale and for
yardsticks in bare Qt. Medians over repeated, interleaved runs, and
Norvale's ratios to each.

    startup.py [--runs N] norvale=PATH NAME=PATH...

The yardsticks scripts/bench passes: stock (Norvale's widget tree in bare
Qt, Qt's stock attributes), tuned (the same tree with Norvale's attributes),
minimal (one empty dialog) and text (one label and one field), the last two
with Norvale's attributes.

Each run gets a fresh home folder; the window is closed with the window
system's close request (WM_DELETE_WINDOW) and the process's peak RSS read
from its resource usage when it ends. Needs Debian's python3-xlib."""
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol


def start_xvfb():
    read_end, write_end = os.pipe()
    # At 96 dpi: Xvfb's own default is another resolution, which Qt would
    # scale the windows to.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-dpi", "96", "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("startup: Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def one_run(connection, executable, env):
    root = connection.screen().root
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    protocols = connection.intern_atom("WM_PROTOCOLS")
    home = tempfile.mkdtemp(prefix="norvale-startup-")
    began = time.perf_counter()
    process = subprocess.Popen([executable], env=dict(env, HOME=home), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    mapped_at, window = None, None
    deadline = began + 30
    while window is None:
        if time.perf_counter() > deadline:
            process.kill()
            raise SystemExit(f"startup: {executable} mapped no window")
        while connection.pending_events():
            event = connection.next_event()
            if event.type == X.MapNotify and not event.override:
                mapped_at, window = time.perf_counter(), event.window
                break
        if window is None:
            select.select([connection], [], [], 0.05)
    # Let it settle and paint, then ask it to close as a window manager would.
    time.sleep(0.2)
    message = protocol.event.ClientMessage(window=window, client_type=protocols,
                                           data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    connection.flush()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    shutil.rmtree(home, ignore_errors=True)
    if process.returncode != 0:
        raise SystemExit(f"startup: {executable} ended with {process.returncode}")
    return (mapped_at - began) * 1000.0, usage.ru_maxrss / 1024.0


# Norvale's targets against the yardsticks: (start-up ratio, peak RSS ratio).
TARGETS = {"stock": (0.55, 0.45), "tuned": (1.05, None)}


def verdict(ratio, target):
    if target is None:
        return ""
    return f" (target {target}: {'met' if ratio <= target else 'MISSED'})"


def main():
    arguments = sys.argv[1:]
    runs = 15
    if "--runs" in arguments:
        at = arguments.index("--runs")
        runs = int(arguments[at + 1])
        del arguments[at:at + 2]
    programs = dict(argument.split("=", 1) for argument in arguments if "=" in argument)
    if "norvale" not in programs or len(programs) < 2 or len(programs) != len(arguments):
        raise SystemExit(__doc__)
    server, name = start_xvfb()
    runtime = tempfile.mkdtemp(prefix="norvale-startup-run-")
    os.chmod(runtime, 0o700)
    try:
        env = dict(os.environ, DISPLAY=name, XDG_RUNTIME_DIR=runtime)
        env.pop("QT_QPA_PLATFORM", None)
        connection = display.Display(name)
        connection.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        connection.sync()
        results = {key: [] for key in programs}
        for _ in range(2):  # warm the caches
            for executable in programs.values():
                one_run(connection, executable, env)
        for _ in range(runs):
            for key, executable in programs.items():
                results[key].append(one_run(connection, executable, env))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(runtime, ignore_errors=True)

    medians = {key: (statistics.median(t for t, _ in values), statistics.median(r for _, r in values))
               for key, values in results.items()}
    for key, (mapped, rss) in medians.items():
        print(f"{key:8s} window mapped after {mapped:7.1f} ms, peak RSS {rss:6.1f} MiB (median of {runs})")
    norvale_time, norvale_rss = medians["norvale"]
    for key, (mapped, rss) in medians.items():
        if key == "norvale":
            continue
        time_target, rss_target = TARGETS.get(key, (None, None))
        print(f"norvale against {key}: start-up {norvale_time / mapped:.3f} x"
              f"{verdict(norvale_time / mapped, time_target)}, "
              f"peak RSS {norvale_rss / rss:.3f} x{verdict(norvale_rss / rss, rss_target)}")


if __name__ == "__main__":
    main()
