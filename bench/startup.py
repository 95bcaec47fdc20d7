#!/usr/bin/python3
"""Start-up of whole processes under Xvfb: the time from process start until
its window is mapped, and the peak resident memory, for Norvale and for a
minimal Qt Widgets program with one empty dialog. Medians over repeated,
interleaved runs, and their ratios.

    startup.py NORVALE MINIMAL [MINIMAL_WITH_TEXT] [--runs N]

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
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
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


def main():
    arguments = sys.argv[1:]
    runs = 15
    if "--runs" in arguments:
        at = arguments.index("--runs")
        runs = int(arguments[at + 1])
        del arguments[at:at + 2]
    if len(arguments) not in (2, 3):
        raise SystemExit(__doc__)
    programs = {"norvale": arguments[0], "minimal": arguments[1]}
    if len(arguments) == 3:
        programs["text"] = arguments[2]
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
    time_ratio = medians["norvale"][0] / medians["minimal"][0]
    rss_ratio = medians["norvale"][1] / medians["minimal"][1]
    print(f"start-up to mapped window: {time_ratio:.3f} x the minimal Qt program "
          f"(target 1.15: {'met' if time_ratio <= 1.15 else 'MISSED'})")
    print(f"peak RSS: {rss_ratio:.3f} x the minimal Qt program "
          f"(target 1.15: {'met' if rss_ratio <= 1.15 else 'MISSED'})")
    if "text" in medians:
        print(f"start-up to mapped window: {medians['norvale'][0] / medians['text'][0]:.3f} x the "
              f"minimal program with one label and one field; that one is "
              f"{medians['text'][0] / medians['minimal'][0]:.3f} x the empty dialog")


if __name__ == "__main__":
    main()
