#!/usr/bin/python3
"""Instructions counted by callgrind: Norvale's own work, as Norvale's count
less that of its widget tree in bare Qt with the same attributes, for

  start-up     from process start until the window's first paint has been
               handed to the window system (the first QBackingStore::flush
               has returned), a whole process under Xvfb, with a settings
               file present that both programs read (written by
               seed_settings);
  unit switch  a round trip of clicks (to imperial and back), each click
               counted until the window is laid out and repainted
               (switch_instructions, on the offscreen platform).

    instructions.py NORVALE BASELINE SWITCH_PROGRAM SEED_PROGRAM

Fails when, for either measure, the difference is above its limit in
instructions (LIMITS) or Norvale needs more than RATIO times the bare-Qt
count. The difference is the gate: Norvale's own work is a fraction of a per
cent of what Qt does for the same window, which a ratio alone would not see.

Unlike times, instruction counts hardly move with the machine's load: the
same build counts the same to within a few hundred thousand instructions
at start-up (about 0.2 %: the X server's replies come in other batches)
and ten thousand for a switch. Each measure is the median of a few runs.
Needs a session bus (run it under dbus-run-session), as on a desktop:
without one every Qt program forks dbus-launch as it starts. Needs valgrind
and Debian's python3-xlib."""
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

RATIO = 1.05
# Norvale's count less the bare-Qt count, at most: what Norvale measured
# plus a margin for the runs' spread (docs/measurements.md).
LIMITS = {"start-up": 1_000_000, "unit switch": 400_000}
STARTUP_RUNS = 3
SWITCH_ROUNDS = 3
VALGRIND = ["valgrind", "--tool=callgrind", "--quiet"]
# Where Qt hands a painted window to the window system, in Qt 5 and Qt 6.
FIRST_PAINT = "QBackingStore::flush*"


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


def wait_for_map(connection, process, executable, deadline):
    """The first window the process maps (no other client maps any)."""
    while True:
        if time.monotonic() > deadline or process.poll() is not None:
            raise SystemExit(f"instructions: {executable} mapped no window")
        while connection.pending_events():
            event = connection.next_event()
            if event.type == X.MapNotify and not event.override:
                return event.window
        select.select([connection], [], [], 0.05)


def startup_count(connection, executable, env, folder, seed):
    """Instructions until the first paint has reached the window, one run,
    with the benchmarks' settings file in a fresh home."""
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    protocols = connection.intern_atom("WM_PROTOCOLS")
    home = tempfile.mkdtemp(prefix="norvale-instructions-home-")
    subprocess.run([seed, home], check=True)
    out = os.path.join(folder, "startup.%p")
    process = subprocess.Popen(VALGRIND + [f"--dump-after={FIRST_PAINT}",
                                           f"--callgrind-out-file={out}", executable],
                               env=dict(env, HOME=home), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + 120
        window = wait_for_map(connection, process, executable, deadline)
        # The close comes once the first paint is counted: a close before
        # it would leave nothing to count.
        painted = os.path.join(folder, f"startup.{process.pid}.1")
        while not os.path.exists(painted):
            if time.monotonic() > deadline or process.poll() is not None:
                raise SystemExit(f"instructions: {executable} never painted its window")
            time.sleep(0.02)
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
    count = summary(painted)
    for path in glob.glob(os.path.join(folder, f"startup.{process.pid}*")):
        os.remove(path)
    return count


def startup_counts(norvale, baseline, seed, env):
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
            counts["norvale"].append(startup_count(connection, norvale, env, folder, seed))
            counts["baseline"].append(startup_count(connection, baseline, env, folder, seed))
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


def verdict(met):
    return "met" if met else "MISSED"


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    norvale, baseline, switch_program, seed = sys.argv[1:]
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise SystemExit("instructions: no session bus; run it under dbus-run-session")
    runtime = tempfile.mkdtemp(prefix="norvale-instructions-run-")
    os.chmod(runtime, 0o700)
    try:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        measures = {("start-up", "start-up until the first paint"):
                    startup_counts(norvale, baseline, seed, env),
                    ("unit switch", "unit switch, a round trip"):
                    switch_counts(switch_program, env)}
    finally:
        shutil.rmtree(runtime, ignore_errors=True)

    failed = False
    for (key, measure), counts in measures.items():
        mine = statistics.median(counts["norvale"])
        theirs = statistics.median(counts["baseline"])
        difference = mine - theirs
        ratio = mine / theirs
        limit = LIMITS[key]
        failed = failed or difference > limit or ratio > RATIO
        print(f"{measure}: Norvale {mine:,.0f} instructions, bare Qt {theirs:,.0f}")
        print(f"  Norvale's own: {difference:+,.0f} (limit {limit:,}: "
              f"{verdict(difference <= limit)}); {ratio:.4f} x (limit {RATIO}: "
              f"{verdict(ratio <= RATIO)})")
        spread = [f"{min(values):,}..{max(values):,}" for values in counts.values()]
        print(f"  runs: Norvale {spread[0]}, bare Qt {spread[1]}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
