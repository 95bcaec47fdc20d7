#!/usr/bin/python3
"""Instructions counted by callgrind, Norvale against its widget tree in
bare Qt with the same attributes; fails when Norvale needs more than LIMIT
times the yardstick's count for either measure:

  start-up     from process start until the window is mapped (the first
               call of xcb_map_window), a whole process under Xvfb;
  unit switch  a round trip of clicks (to imperial and back), each click
               counted until the window is laid out and repainted
               (switch_instructions, on the offscreen platform).

    instructions.py NORVALE BASELINE SWITCH_PROGRAM

Unlike times, instruction counts do not move with the machine's load: the
same build counts the same to a fraction of a per cent. Each measure is the
median of a few runs. Needs a session bus (run it under dbus-run-session),
as on a desktop: without one every Qt program forks dbus-launch as it
starts. Needs valgrind and Debian's python3-xlib."""
import glob
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

from startup import start_xvfb

LIMIT = 1.05
STARTUP_RUNS = 3
SWITCH_ROUNDS = 3
VALGRIND = ["valgrind", "--tool=callgrind", "--quiet"]


def summary(path):
    """The instructions a callgrind dump holds."""
    with open(path, encoding="utf-8", errors="replace") as dump:
        for line in dump:
            if line.startswith("summary:"):
                return int(line.split()[1])
    raise SystemExit(f"instructions: no summary in {path}")


def trigger(path):
    with open(path, encoding="utf-8", errors="replace") as dump:
        for line in dump:
            if line.startswith("desc: Trigger:"):
                return line.split(":", 2)[2].strip()
    return ""


def startup_count(connection, executable, env, folder):
    """Instructions until the first window is mapped, one run."""
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    protocols = connection.intern_atom("WM_PROTOCOLS")
    home = tempfile.mkdtemp(prefix="norvale-instructions-home-")
    out = os.path.join(folder, "startup.%p")
    process = subprocess.Popen(VALGRIND + ["--dump-before=xcb_map_window",
                                           f"--callgrind-out-file={out}", executable],
                               env=dict(env, HOME=home), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    try:
        window = None
        deadline = time.monotonic() + 120
        while window is None:
            if time.monotonic() > deadline or process.poll() is not None:
                raise SystemExit(f"instructions: {executable} mapped no window")
            while connection.pending_events():
                event = connection.next_event()
                if event.type == X.MapNotify and not event.override:
                    window = event.window
                    break
            if window is None:
                select.select([connection], [], [], 0.05)
        # Closed as a window manager closes it.
        message = protocol.event.ClientMessage(window=window, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        connection.flush()
        _, errors = process.communicate(timeout=120)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        shutil.rmtree(home, ignore_errors=True)
    if process.returncode != 0:
        raise SystemExit(f"instructions: {executable} ended with {process.returncode}\n"
                         f"{errors.decode(errors='replace')}")
    dumps = glob.glob(os.path.join(folder, f"startup.{process.pid}.1"))
    if not dumps:
        raise SystemExit(f"instructions: {executable} never called xcb_map_window")
    count = summary(dumps[0])
    for path in glob.glob(os.path.join(folder, f"startup.{process.pid}*")):
        os.remove(path)
    return count


def startup_counts(norvale, baseline, env):
    server, name = start_xvfb()
    folder = tempfile.mkdtemp(prefix="norvale-instructions-")
    try:
        env = dict(env, DISPLAY=name)
        env.pop("QT_QPA_PLATFORM", None)
        connection = display.Display(name)
        connection.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        connection.sync()
        counts = {"norvale": [], "baseline": []}
        for _ in range(STARTUP_RUNS):
            counts["norvale"].append(startup_count(connection, norvale, env, folder))
            counts["baseline"].append(startup_count(connection, baseline, env, folder))
        connection.close()
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)
    return counts


def switch_counts(program, env):
    folder = tempfile.mkdtemp(prefix="norvale-instructions-")
    try:
        result = subprocess.run(VALGRIND + [f"--callgrind-out-file={folder}/switch",
                                            program, str(SWITCH_ROUNDS)],
                                env=dict(env, QT_QPA_PLATFORM="offscreen"),
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
        if result.returncode != 0:
            raise SystemExit(f"instructions: {program} ended with {result.returncode}\n"
                             f"{result.stderr.decode(errors='replace')}")
        clicks = {"norvale": [], "baseline": []}
        # The dumps in the order they were made: to imperial, to metric, ...
        dumps = sorted(glob.glob(os.path.join(folder, "switch.*")),
                       key=lambda path: int(os.path.basename(path).split(".")[1]))
        for path in dumps:
            name = trigger(path).removeprefix("Client Request: ")
            if name in clicks:
                clicks[name].append(summary(path))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if any(len(values) != 2 * SWITCH_ROUNDS for values in clicks.values()):
        raise SystemExit(f"instructions: {program} made no count of each click")
    # A round trip is a click to imperial and the click back.
    return {name: [values[i] + values[i + 1] for i in range(0, len(values), 2)]
            for name, values in clicks.items()}


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    norvale, baseline, switch_program = sys.argv[1:]
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise SystemExit("instructions: no session bus; run it under dbus-run-session")
    runtime = tempfile.mkdtemp(prefix="norvale-instructions-run-")
    os.chmod(runtime, 0o700)
    try:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        measures = {"start-up until the window is mapped": startup_counts(norvale, baseline, env),
                    "unit switch, a round trip": switch_counts(switch_program, env)}
    finally:
        shutil.rmtree(runtime, ignore_errors=True)

    failed = False
    for measure, counts in measures.items():
        mine = statistics.median(counts["norvale"])
        theirs = statistics.median(counts["baseline"])
        ratio = mine / theirs
        met = ratio <= LIMIT
        failed = failed or not met
        print(f"{measure}: {mine:,.0f} instructions against {theirs:,.0f} in bare Qt: "
              f"{ratio:.3f} x (limit {LIMIT}: {'met' if met else 'MISSED'})")
        spread = [f"{min(values):,}..{max(values):,}" for values in counts.values()]
        print(f"  runs: norvale {spread[0]}, bare Qt {spread[1]}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
