#!/usr/bin/env python3
"""End-to-end cases: the real Norvale executable in a real X window (Xvfb,
with a small window manager to deliver close requests), driven by keyboard
through xdotool, results read back through the clipboard like a user would,
and the settings file checked after each close.

    e2e.py --exe build/src/norvale --out build/e2e CASE
    e2e.py --wine --exe build-windows/bin/norvale.exe --out build-windows/e2e CASE
    e2e.py [--wine] --list

With --wine the Windows program runs under Wine, in a throwaway Wine prefix
of its own: there the home folder is the prefix's user profile. Every
function named case_... is a case, for both programs unless marked
linux_only or wine_only; --list names the cases of one program, one a line,
and is where ctest takes them from.
"""
import argparse
import errno
import json
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TITLE = "Norvale Version 1.0"
# Tab stops from the checked radio button.
FIELDS = ["units", "axis_temp", "axis_cte", "part_temp", "part_cte", "length",
          "correction", "expected"]
INPUTS = FIELDS[1:6]
TOOLS = ["Xvfb", "openbox", "xdotool", "xclip", "wmctrl", "import", "convert", "compare",
         "setxkbmap", "xrdb", "xprop"]
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def linux_only(reason):
    """Marks a case that runs only against the Linux program, and says why."""
    def mark(case):
        case.linux_only = reason
        return case
    return mark


def wine_only(reason):
    """Marks a case that runs only against the Windows program under Wine."""
    def mark(case):
        case.wine_only = reason
        return case
    return mark


def private_mounts(case):
    """Marks a case that mounts file systems of its own (ctx.mount_small_disk):
    the whole case, its X server and Wine's server with it, runs in a
    private mount namespace, and is skipped where the machine allows none."""
    case.private_mounts = True
    return case


# Set, to the driver's own process id, once the driver runs in its private
# mount namespace: a driver that finds any other value has not been moved.
MOUNT_NAMESPACE_MARK = "NORVALE_E2E_PRIVATE_MOUNTS"
SKIPPED = 77  # ctest's SKIP_RETURN_CODE for the e2e cases


def runs_under(case, wine):
    return not hasattr(case, "wine_only" if not wine else "linux_only")


class Session:
    """One X display with a window manager; everything it starts is ended
    by process id when it closes."""

    def __init__(self, out_dir, bellcount=None, screen="1280x1024x24"):
        self.out_dir = out_dir
        self.bellcount = bellcount
        self.processes = []
        # Process groups started with their own session, ended as a whole.
        self.groups = []
        self.windows = set()  # the windows of the Norvale processes running
        self.runtime = tempfile.mkdtemp(prefix="norvale-e2e-run-")
        os.chmod(self.runtime, 0o700)
        read_end, write_end = os.pipe()
        # -noreset: the server would drop root-window resources (Xft.dpi)
        # whenever its last client leaves.
        self.xvfb = self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                                "-dpi", "96", "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                raise Failure("cannot get a display: Xvfb did not start (is the xvfb package installed?)")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("cannot get a display: Xvfb closed its display pipe")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.start(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        self.wait_for(lambda: self.run(["wmctrl", "-m"], check_rc=False).returncode == 0,
                      "the window manager did not start")

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, **kwargs)
        self.processes.append(process)
        return process

    def run(self, command, check_rc=True, **kwargs):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=30,
                                **kwargs)
        if check_rc and result.returncode != 0:
            raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result

    def set_xft_dpi(self, dpi):
        """The desktop's font resolution, as a desktop's settings set it."""
        self.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n")
        query = self.run(["xrdb", "-query"]).stdout
        check(f"Xft.dpi:\t{dpi}" in query, f"Xft.dpi was not set: {query!r}")

    @staticmethod
    def wait_for(predicate, message, seconds=15):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = predicate()
            if value:
                return value
            time.sleep(0.05)
        raise Failure(message)

    def bell_counter(self):
        check(self.bellcount is not None, "this case needs --bellcount")
        return Bells(self, self.bellcount)

    def close(self):
        for group in self.groups:
            try:
                os.killpg(group, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Bells:
    """Counts the bells the X server rings, through the bellcount helper."""

    def __init__(self, session, program):
        self.path = os.path.join(session.runtime, "bells")
        self.output = open(self.path, "w")
        session.start([program], env=session.env, stdout=self.output, stderr=subprocess.DEVNULL)
        session.wait_for(lambda: self.lines()[:1] == ["ready"], "the bell counter did not start")

    def lines(self):
        with open(self.path) as file:
            return file.read().split()

    def count(self):
        return self.lines().count("bell")

    def wait_for(self, wanted, seconds=2.0):
        """The count once it reaches wanted, or after a while if it does not."""
        deadline = time.monotonic() + seconds
        while self.count() < wanted and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.3)  # and no further bell comes after it
        return self.count()


class Norvale:
    """The program under test, started as a user would, on one home folder."""

    def __init__(self, session, command, home, environment, activate=True):
        self.session = session
        self.home = home
        self.exit_code_file = getattr(command, "exit_code_file", None)
        # Output to a file, not a pipe: under Wine the prefix's server inherits
        # it and would hold a pipe open after the program has ended.
        self.output = tempfile.TemporaryFile(dir=session.runtime)
        self.process = session.start(command, env=dict(session.env, **environment),
                                     stdout=self.output, stderr=subprocess.STDOUT)
        # A start under Wine on a busy machine can take half a minute.
        self.window = session.wait_for(self.find_window, "the Norvale window did not appear",
                                       seconds=60)
        self.position = 0  # focus starts on the checked radio button
        # Keys sent that the program may not have handled yet, and the text
        # typed over a whole selection since, which the field then shows.
        self.unconfirmed = False
        self.typed = None
        if activate:
            self.activate()

    def activate(self):
        """The dialog made the active window, as a click on it would."""
        session = self.session
        session.run(["xdotool", "windowactivate", "--sync", self.window])
        session.wait_for(lambda: session.run(["xdotool", "getactivewindow"], check_rc=False)
                         .stdout.strip() == self.window, "the Norvale window did not take the focus")
        time.sleep(0.3)

    def titled_windows(self):
        """The visible windows of Norvale's title: of this process where it
        is the program itself, of any Norvale under the launcher."""
        search = ["xdotool", "search", "--all", "--onlyvisible", "--name", TITLE]
        if self.exit_code_file is None:
            search[2:2] = ["--pid", str(self.process.pid)]
        return self.session.run(search, check_rc=False).stdout.split()

    def new_windows(self):
        """This program's windows that no running Norvale is known to own:
        its dialog as it starts, a message box over the dialog later.
        (Started by the launcher, the program is a process of its own, and
        the X server gives a new client the window ids of one that has
        gone.)"""
        return [id for id in self.titled_windows() if id not in self.session.windows]

    def window_size(self, window):
        out = self.session.run(["xdotool", "getwindowgeometry", "--shell", window]).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def find_window(self):
        check(self.process.poll() is None, f"Norvale ended early with code {self.process.poll()}")
        ids = self.new_windows()
        if not ids:
            return None
        if len(ids) > 1:
            # A message box over the dialog bears its title too: the dialog
            # is the largest.
            ids.sort(key=lambda window: -math.prod(self.window_size(window)))
        self.session.windows.add(ids[0])
        return ids[0]

    def message_box(self, seconds=15):
        """The message box that comes up over the dialog."""
        return self.session.wait_for(lambda: next(iter(self.new_windows()), None),
                                     "no message box came up", seconds)

    def answer(self, box):
        """Return on the message box's button, as a user would."""
        self.session.run(["xdotool", "windowactivate", "--sync", box])
        self.session.wait_for(lambda: self.session.run(["xdotool", "getactivewindow"],
                                                       check_rc=False).stdout.strip() == box,
                              "the message box did not take the focus")
        self.keys("Return")
        self.session.wait_for(lambda: box not in self.titled_windows(), "the message box stayed")
        # The box came up after the window had handled all that was sent
        # before it, and went with the key sent to it.
        self.unconfirmed = False

    def sent(self, names):
        self.unconfirmed = True
        self.typed = "" if names and names[-1] == "ctrl+a" else None

    def keys(self, *names):
        self.session.run(["xdotool", "key", "--clearmodifiers", "--delay", "40", *names])
        self.sent(names)

    def press(self, *names):
        """Keys exactly as given, leaving lock keys such as NumLock as they are."""
        self.session.run(["xdotool", "key", "--delay", "40", *names])
        self.sent(names)

    def type(self, text):
        self.session.run(["xdotool", "type", "--clearmodifiers", "--delay", "40", text])
        self.unconfirmed = True
        self.typed = None if self.typed is None else self.typed + text

    def clear(self):
        """Cuts the field's whole text, and waits until the program has:
        an empty field has nothing to copy that would show it."""
        self.copied("ctrl+a", "ctrl+x")
        self.typed = ""

    def taken(self):
        """Waits until the program has handled every key sent to it, before
        anything that does not queue behind them: a close request, a
        signal, a sign-out, a kill (under Wine a close request is handled
        before input still queued). A select-all and a copy in the field
        with the focus are handled after the keys before them; once the
        clipboard holds the copy, they have all been taken. The field's
        text stays as typed, only selected."""
        if not self.unconfirmed:
            return
        if self.session.run(["xdotool", "getactivewindow"],
                            check_rc=False).stdout.strip() != self.window:
            # Keys go to the active window; another program's window may
            # have become it since.
            self.activate()
        if self.position == 0:
            # A radio button has nothing to copy, and no entry to finish.
            self.focus(FIELDS[1])
        typed = self.typed
        shown = self.copied("ctrl+a", "ctrl+c")
        # A selection with nothing typed over it leaves the text as it was.
        check(not typed or shown == typed,
              f"{FIELDS[self.position]} shows {shown!r} where {typed!r} was typed")

    def focus(self, field):
        target = FIELDS.index(field)
        forward = (target - self.position) % len(FIELDS)
        backward = len(FIELDS) - forward
        if forward <= backward:
            for _ in range(forward):
                self.keys("Tab")
        else:
            for _ in range(backward):
                self.keys("shift+Tab")
        self.position = target

    def enter(self, field, text):
        self.focus(field)
        self.keys("ctrl+a")
        self.type(text)
        self.keys("Return")

    def choose(self, metric):
        self.focus("units")
        # Arrow keys move between the two radio buttons and check the one
        # reached, without wrapping round. The focus may be on either button
        # (on Metric when tabbed round to it with Imperial checked), so the
        # key away from the wanted one first, then the key to it.
        self.keys("Down" if metric else "Up", "Up" if metric else "Down")

    def reset_clipboard(self):
        """A text on the clipboard that no copy from the program gives."""
        sentinel = f"<nothing copied {time.monotonic()}>"
        owner = self.session.start(["xclip", "-selection", "clipboard", "-i"], env=self.session.env,
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        owner.communicate(sentinel.encode(), timeout=10)
        self.session.wait_for(lambda: self.clipboard() == sentinel, "could not reset the clipboard")
        return sentinel

    def copied_after(self, sentinel, what, seconds=15):
        """The program's copy, once the clipboard holds it instead of the sentinel."""
        text = self.session.wait_for(lambda: (lambda text: text if text != sentinel else None)(
            self.clipboard()), f"nothing was copied from {what}", seconds)
        # A copy is handled after every key sent before it.
        self.unconfirmed = False
        return text

    def copied(self, *names):
        """The keys, the last of which copies from the field with the focus,
        and what they copied."""
        sentinel = self.reset_clipboard()
        self.keys(*names)
        return self.copied_after(sentinel, FIELDS[self.position])

    def copy(self, field):
        """Tab into the field (which selects its text), copy, read the clipboard."""
        sentinel = self.reset_clipboard()
        if FIELDS.index(field) == self.position:
            self.keys("shift+Tab")
            self.position = (self.position - 1) % len(FIELDS)
        self.focus(field)
        self.keys("ctrl+c")
        return self.copied_after(sentinel, field)

    def clipboard(self, selection="clipboard"):
        return self.session.run(["xclip", "-o", "-selection", selection], check_rc=False).stdout

    def put_on_clipboard(self, text):
        """What another program copies, as the clipboard's owner."""
        owner = self.session.start(["xclip", "-selection", "clipboard", "-i"], env=self.session.env,
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        owner.communicate(text.encode(), timeout=10)
        # As bytes: text mode would turn a copied \r\n into \n.
        self.session.wait_for(lambda: subprocess.run(
            ["xclip", "-o", "-selection", "clipboard"], env=self.session.env, capture_output=True,
            timeout=30).stdout == text.encode(), "could not fill the clipboard")

    def paste(self, field, text):
        """Select all in the field and paste the text over it, without committing."""
        self.put_on_clipboard(text)
        self.focus(field)
        self.keys("ctrl+a", "ctrl+v")

    def double_click(self, x, y):
        """A double click at a point of the window, in its own coordinates."""
        self.session.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y),
                          "click", "--repeat", "2", "--delay", "80", "1"])
        self.unconfirmed = True
        self.typed = None

    def read(self, *fields):
        return [self.copy(field) for field in fields]

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        time.sleep(0.3)
        self.session.run(["import", "-window", self.window, path])

    def geometry(self):
        out = self.session.run(["xdotool", "getwindowgeometry", "--shell", self.window]).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def close_window(self):
        """The window system's close request, as the title bar's close button sends it."""
        self.request_close()
        return self.wait_exit()

    def request_close(self):
        self.taken()
        self.session.run(["wmctrl", "-i", "-c", self.window])

    def end_with_signal(self, number):
        self.taken()
        self.process.send_signal(number)
        return self.wait_exit()

    def press_escape(self):
        self.taken()
        self.keys("Escape")
        return self.wait_exit()

    def kill(self):
        """Ended without a chance to save, as kill -9 or a crash ends it."""
        self.taken()
        if self.exit_code_file:
            # The program itself, not the launcher that waits for it.
            pid = self.session.run(["xdotool", "getwindowpid", self.window]).stdout.strip()
            os.kill(int(pid), signal.SIGKILL)
        else:
            self.process.kill()
        self.process.wait(15)
        self.session.windows.discard(self.window)

    def has_ended(self):
        """Whether the program itself has ended (under the launcher, once
        it has written the program's exit code)."""
        if self.exit_code_file:
            return os.path.isfile(self.exit_code_file) and os.path.getsize(self.exit_code_file) > 0
        return self.process.poll() is not None

    def program_pid(self):
        """The process id of the program itself, not of a launcher."""
        if not self.exit_code_file:
            return self.process.pid
        return int(self.session.run(["xdotool", "getwindowpid", self.window]).stdout.strip())

    def wait_exit(self):
        try:
            code = self.process.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure("Norvale did not end after being closed")
        self.session.windows.discard(self.window)
        self.output.seek(0)
        output = self.output.read().decode(errors="replace")
        if self.exit_code_file:
            # The program's own exit code, whatever became of the Unix side.
            try:
                with open(self.exit_code_file) as file:
                    reported = file.read().strip()
            except FileNotFoundError:
                reported = ""
            check(reported != "", f"the launcher reported no exit code (it ended with {code}): {output}")
            code = int(reported)
        check(code == 0, f"Norvale ended with code {code}: {output}")
        return code


def read_settings(home):
    path = os.path.join(home, ".Norvale", "settings.ini")
    check(os.path.isfile(path), f"no settings file at {path}")
    section, values = None, {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
            elif "=" in line:
                key, value = line.split("=", 1)
                check(section == "General", f"{key} is outside [General]")
                values[key] = value
    return values


def check_settings(home, metric, values):
    saved = read_settings(home)
    check(set(saved) == {"Units_Metric", "Axis_Temp", "Axis_CTE", "Part_Temp", "Part_CTE",
                         "Nominal_Length"}, f"unexpected keys: {sorted(saved)}")
    check(saved["Units_Metric"] == ("true" if metric else "false"),
          f"Units_Metric is {saved['Units_Metric']}")
    for key, value in values.items():
        check(float(saved[key]) == value, f"{key} is {saved[key]}, expected {value!r}")


def expect(actual, wanted, what):
    check(actual == wanted, f"{what}: shown {actual}, expected {wanted}")


DEFAULTS_METRIC = ["20.00", "10.0", "20.00", "11.5", "1000.000"]
DEFAULTS_IMPERIAL = ["68.00", "5.6", "68.00", "6.4", "39.37008"]
DEFAULT_VALUES = {"Axis_Temp": 20.0, "Axis_CTE": 10.0, "Part_Temp": 20.0, "Part_CTE": 11.5,
                  "Nominal_Length": 1000.0}


def case_metric_example(ctx):
    app = ctx.start()
    expect(app.geometry(), (851, 585), "window size")
    expect(app.read(*INPUTS), DEFAULTS_METRIC, "first start")
    for field, text in zip(INPUTS, ["22.00", "10.0", "18.50", "23.0", "1200.000"]):
        app.enter(field, text)
    expect(app.read("correction", "expected"), ["-0.065", "1199.935"], "results")
    app.screenshot(ctx.shot())
    app.close_window()
    values = {"Axis_Temp": 22.0, "Axis_CTE": 10.0, "Part_Temp": 18.5, "Part_CTE": 23.0,
              "Nominal_Length": 1200.0}
    check_settings(ctx.home, True, values)

    again = ctx.start()
    expect(again.read(*INPUTS, "correction", "expected"),
           ["22.00", "10.0", "18.50", "23.0", "1200.000", "-0.065", "1199.935"], "next start")
    again.press_escape()
    check_settings(ctx.home, True, values)


def case_imperial_example(ctx):
    app = ctx.start()
    app.choose(metric=False)
    expect(app.read(*INPUTS), DEFAULTS_IMPERIAL, "defaults in imperial")
    for field, text in zip(INPUTS, ["70.00", "5.6", "74.50", "6.4", "40.00000"]):
        app.enter(field, text)
    expect(app.read("correction", "expected"), ["0.00122", "40.00122"], "results")
    app.screenshot(ctx.shot())
    app.close_window()
    check_settings(ctx.home, False, {"Axis_Temp": (70.0 - 32.0) * 5.0 / 9.0, "Axis_CTE": 5.6 * 9.0 / 5.0,
                                     "Part_Temp": (74.5 - 32.0) * 5.0 / 9.0, "Part_CTE": 6.4 * 9.0 / 5.0,
                                     "Nominal_Length": 40.0 * 25.4})

    # A start from the saved imperial session shows it as it was left.
    again = ctx.start()
    expect(again.read(*INPUTS, "correction", "expected"),
           ["70.00", "5.6", "74.50", "6.4", "40.00000", "0.00122", "40.00122"], "next start")
    again.screenshot(ctx.shot("restarted"))
    again.close_window()


def case_switch_and_back(ctx):
    app = ctx.start()
    app.choose(metric=False)
    expect(app.read(*INPUTS, "correction", "expected"),
           DEFAULTS_IMPERIAL + ["0.00000", "39.37008"], "imperial")
    app.choose(metric=True)
    expect(app.read(*INPUTS, "correction", "expected"),
           DEFAULTS_METRIC + ["0.000", "1000.000"], "back in metric")
    app.screenshot(ctx.shot())
    app.close_window()
    # Moving through the fields stored nothing: the values are as they were.
    check_settings(ctx.home, True, DEFAULT_VALUES)


def case_escape_keeps_entries(ctx):
    app = ctx.start()
    app.enter("part_temp", "25")
    app.enter("length", "500")
    expect(app.read("correction", "expected"), ["0.029", "500.029"], "results")
    app.screenshot(ctx.shot())
    app.press_escape()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=500.0))
    again = ctx.start()
    expect(again.read("part_temp", "length"), ["25.00", "500.000"], "next start")
    again.close_window()


# Escape with an entry typed but neither committed nor left: the entry is
# finished as leaving the field would: taken, or giving way to what the run
# before kept. (typed, kept as saved)
ESCAPE_CASES = [("25", 25.0), ("150", 25.0), ("-", 25.0), ("", 25.0)]


def case_escape_with_unfinished_entry(ctx):
    for typed, kept in ESCAPE_CASES:
        app = ctx.start()
        app.focus("part_temp")
        app.clear()
        if typed:
            app.type(typed)
        app.press_escape()
        check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=kept))
    again = ctx.start()
    expect(again.read("part_temp"), ["25.00"], "next start")
    again.close_window()


def case_close_with_unfinished_entry(ctx):
    # Typed but neither Return nor leaving the field: the window manager's
    # close ends the program cleanly and first finishes the entry, as leaving
    # the field would, so what was typed is kept.
    app = ctx.start()
    app.enter("axis_cte", "12.5")
    app.focus("part_temp")
    app.keys("ctrl+a")
    app.type("25")
    app.close_window()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Axis_CTE=12.5, Part_Temp=25.0))
    again = ctx.start()
    expect(again.read("axis_cte", "part_temp"), ["12.5", "25.00"], "next start")
    again.close_window()


def beeps_of(ctx):
    """The bell counter where the program's beeps reach the X server (not
    under Wine, which plays its own sound)."""
    return ctx.session.bell_counter() if ctx.session.bellcount and not ctx.wine else None


def check_beeps(bells, wanted, what):
    if bells is not None:
        count = bells.wait_for(wanted)
        check(count == wanted, f"{what}: {count} beeps, expected {wanted}")


# Undo and redo after a commit: what the field shows when it is left is what
# the results are for and what is kept. (field, entry, keys after Return,
# shown, results, key, kept)
UNDO_CASES = [
    ("part_temp", "25", ["ctrl+z", "Tab"], "20.00", ["0.000", "1000.000"], "Part_Temp", 20.0),
    ("length", "500", ["ctrl+z", "ctrl+shift+z", "Tab"], "500", ["0.000", "500.000"],
     "Nominal_Length", 500.0),
    ("axis_temp", "30", ["ctrl+z", "Return"], "20.00", ["0.000", "500.000"], "Axis_Temp", 20.0),
]


def case_undo_after_commit(ctx):
    app = ctx.start()
    kept = dict(DEFAULT_VALUES)
    for field, entry, keys, shown, results, key, value in UNDO_CASES:
        app.enter(field, entry)
        app.keys(*keys)
        app.position = (app.position + keys.count("Tab")) % len(FIELDS)
        expect(app.read(field), [shown], f"{field} after {' '.join(keys)}")
        expect(app.read("correction", "expected"), results, f"results after undo in {field}")
        kept[key] = value
    app.close_window()
    check_settings(ctx.home, True, kept)
    again = ctx.start()
    expect(again.read("part_temp", "length", "axis_temp"), ["20.00", "500.000", "20.00"],
           "next start")
    again.close_window()


# Text a field does not take, then leaving it: the kept value comes back with
# a beep, and the results are computed from the kept values.
# (field, keys typed after selecting all, kept as shown)
UNFINISHED_CASES = [
    ("part_temp", ["1", "5", "0"], "20.00"),
    ("axis_temp", ["minus"], "20.00"),
    ("length", ["BackSpace"], "1000.000"),
    ("part_cte", ["1", "5", "0"], "11.5"),
]


def case_unfinished_entries_give_way(ctx):
    bells = beeps_of(ctx)
    app = ctx.start()
    app.enter("axis_cte", "12.5")
    # A pasted number of 100,000 digits is longer than the field's 32767
    # characters: refused whole, with one beep, and the field keeps its
    # length. (Pasted before anything is copied from the program: see
    # PASTE_CASES.)
    app.paste("length", "9" * 100000)
    app.keys("Tab")
    app.position = (app.position + 1) % len(FIELDS)
    beeps = 1
    check_beeps(bells, beeps, "a huge paste")
    for field, keys, kept in UNFINISHED_CASES:
        app.focus(field)
        app.keys("ctrl+a", *keys)
        app.keys("Tab")
        app.position = (app.position + 1) % len(FIELDS)
        beeps += 1
        check_beeps(bells, beeps, f"leaving {field}")
        expect(app.read(field), [kept], f"{field} after leaving it")
    expect(app.read("length"), ["1000.000"], "length after a huge paste")
    # The next commit computes from the kept values: 10 degrees at 11.5.
    app.enter("part_temp", "30")
    expect(app.read("correction", "expected"), ["0.115", "1000.115"], "results")
    # And Return on text the field does not take gives way too.
    app.focus("axis_temp")
    app.keys("ctrl+a")
    app.type("150")
    app.keys("Return")
    check_beeps(bells, beeps + 1, "Return on 150")
    expect(app.read("axis_temp", "correction"), ["20.00", "0.115"], "after Return on 150")
    app.close_window()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Axis_CTE=12.5, Part_Temp=30.0))


def case_imperial_tops_survive_restart(ctx):
    # The imperial tops are what the next start keeps: 55.5 uIn/In/F and
    # 3937.00783 inch come back as they were; one step more is not taken.
    bells = beeps_of(ctx)
    app = ctx.start()
    app.choose(metric=False)
    app.enter("axis_cte", "55.6")
    check_beeps(bells, 1, "55.6")
    app.enter("length", "3937.00784")
    check_beeps(bells, 2, "3937.00784")
    expect(app.read("axis_cte", "length"), ["5.6", "39.37008"], "past the tops")
    app.enter("axis_cte", "55.5")
    app.enter("part_cte", "55.5")
    app.enter("length", "3937.00783")
    check_beeps(bells, 2, "the tops")
    app.close_window()
    check_settings(ctx.home, False, dict(DEFAULT_VALUES, Axis_CTE=55.5 * 9.0 / 5.0,
                                         Part_CTE=55.5 * 9.0 / 5.0,
                                         Nominal_Length=3937.00783 * 25.4))
    again = ctx.start()
    expect(again.read("axis_cte", "part_cte", "length"), ["55.5", "55.5", "3937.00783"],
           "next start, imperial")
    again.close_window()
    metric = ctx.start()
    metric.choose(metric=True)
    expect(metric.read("axis_cte", "part_cte", "length"), ["99.9", "99.9", "99999.999"],
           "next start, metric")
    metric.close_window()


# What other programs copy, pasted with Ctrl+V and committed with Return,
# each in a run of its own: (locale, field, clipboard, shown, beeps). Read
# back only after the paste: a copy from the program makes the program the
# clipboard's owner, and Wine may still take its own copy for the next paste
# a moment after another program has taken the clipboard over.
PASTE_CASES = [
    ("en_US.UTF-8", "length", "500\r\n", "500", 0),
    ("en_US.UTF-8", "part_temp", "-12.5\n", "-12.5", 0),
    ("en_US.UTF-8", "axis_cte", " 7.5 ", "7.5", 0),
    ("en_US.UTF-8", "length", "1234,5", "500.000", 1),
    ("en_US.UTF-8", "length", "1 000", "500.000", 1),
    ("de_DE.UTF-8", "length", "1234,5", "1234.5", 0),
    ("de_DE.UTF-8", "part_cte", "0,5\r\n", "0.5", 0),
    ("de_DE.UTF-8", "length", "1.234,5", "1234.500", 1),
]
PASTE_KEYS = {"length": "Nominal_Length", "part_temp": "Part_Temp", "axis_cte": "Axis_CTE",
              "part_cte": "Part_CTE"}


def case_paste_as_typing(ctx):
    kept = dict(DEFAULT_VALUES)
    bells = beeps_of(ctx)
    beeps = 0
    for locale, field, text, shown, refused in PASTE_CASES:
        app = ctx.start(environment={"LANG": locale, "LC_ALL": locale})
        app.paste(field, text)
        app.keys("Return")
        beeps += refused
        check_beeps(bells, beeps, f"pasting {text!r}")
        expect(app.read(field), [shown], f"{field} after pasting {text!r} under {locale}")
        app.close_window()
        kept[PASTE_KEYS[field]] = float(shown)
        check_settings(ctx.home, True, kept)
    # A blank typed with the space bar is still refused, with a beep,
    # wherever it is typed.
    app = ctx.start()
    app.focus("axis_temp")
    app.keys("ctrl+a", "space", "2", "1", "space", "Return")
    check_beeps(bells, beeps + 2, "typing blanks")
    expect(app.read("axis_temp"), ["21"], "typed with blanks")
    app.close_window()
    check_settings(ctx.home, True, dict(kept, Axis_Temp=21.0))


# Where the result fields are in the window at 96 dpi, and points on their
# numbers to the left of, on, and to the right of the middle.
RESULT_FIELDS = {"correction": (645, 240), "expected": (645, 268)}


@linux_only("the result fields' places are those of the Linux window; Wine's fonts move them")
def case_double_click_result(ctx):
    app = ctx.start()
    for field, text in zip(INPUTS, ["22.00", "10.0", "18.50", "23.0", "1200.000"]):
        app.enter(field, text)
    for field, number in (("correction", "-0.065"), ("expected", "1199.935")):
        x, y = RESULT_FIELDS[field]
        for offset in (-8, 0, 8):
            app.put_on_clipboard("nothing yet")
            app.double_click(x + offset, y)
            app.keys("ctrl+c")
            copied = ctx.session.wait_for(
                lambda: (lambda text: text if text != "nothing yet" else None)(app.clipboard()),
                f"nothing was copied from {field}")
            expect(copied, number, f"copied from {field} after a double click at {offset:+d}")
            expect(app.clipboard("primary"), number, f"selected in {field}")
    app.close_window()


ATSPI_READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_read.py")


def python_with_atspi():
    """A Python that has the AT-SPI bindings (Debian's python3-gi and
    gir1.2-atspi-2.0): this one, or the system's own."""
    for python in (sys.executable, "/usr/bin/python3"):
        if shutil.which(python) and subprocess.run(
                [python, "-c", "import gi; gi.require_version('Atspi', '2.0')"],
                capture_output=True).returncode == 0:
            return python
    raise Failure("no Python with the AT-SPI bindings (scripts/deps test installs python3-gi "
                  "and gir1.2-atspi-2.0)")


class Accessibility_Bus:
    """A desktop's session bus with the AT-SPI registry on it, as a screen
    reader finds it. The bus starts the accessibility bus and the registry
    when they are first asked for; all of them run in the session bus's
    process group, which is ended by its id with the session."""

    def __init__(self, ctx):
        self.session = ctx.session
        check(shutil.which("dbus-daemon"), "no dbus-daemon (scripts/deps test installs it)")
        read_end, write_end = os.pipe()
        env = dict(self.session.env, HOME=ctx.home)
        bus = self.session.start(["dbus-daemon", "--session", "--nofork",
                                  f"--print-address={write_end}"], env=env, pass_fds=(write_end,),
                                 start_new_session=True, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.session.groups.append(bus.pid)
        os.close(write_end)
        address = b""
        while not address.endswith(b"\n"):
            chunk = os.read(read_end, 256)
            check(chunk, "the session bus did not start")
            address += chunk
        os.close(read_end)
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=address.decode().strip())
        self.python = python_with_atspi()
        # The registry must be there before the program starts, or the
        # program's windows never reach it.
        self.session.wait_for(lambda: subprocess.run(
            [self.python, ATSPI_READER, "--ready"], env=self.env, capture_output=True,
            timeout=30).returncode == 0, "the AT-SPI registry did not answer")

    def program_environment(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.env["DBUS_SESSION_BUS_ADDRESS"],
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def objects(self, app):
        result = subprocess.run([self.python, ATSPI_READER, str(app.process.pid)], env=self.env,
                                capture_output=True, text=True, timeout=60)
        check(result.returncode == 0, f"reading the accessible objects failed: {result.stderr}")
        return json.loads(result.stdout)


# The seven fields as a screen reader names them, with their units in words
# (metric, imperial).
SPOKEN_FIELDS = [
    ("Axis Temperature", "degrees Celsius", "degrees Fahrenheit"),
    ("Axis Expansion Coefficient", "micrometres per metre per degree Celsius",
     "micro-inches per inch per degree Fahrenheit"),
    ("Part Temperature", "degrees Celsius", "degrees Fahrenheit"),
    ("Part Expansion Coefficient", "micrometres per metre per degree Celsius",
     "micro-inches per inch per degree Fahrenheit"),
    ("Nominal Measurement Length", "millimetres", "inches"),
    ("Correction", "millimetres", "inches"),
    ("Expected Measurement Length", "millimetres", "inches"),
]
PICTURE_NAME = "Drawing of a bridge-type coordinate measuring machine"


@linux_only("the AT-SPI bus is the Linux desktop's accessibility interface")
def case_screen_reader(ctx):
    bus = Accessibility_Bus(ctx)
    app = ctx.start(environment=bus.program_environment())
    for metric in (True, False):
        if not metric:
            app.choose(metric=False)
        column = 1 if metric else 2
        wanted = {(name, spoken[column - 1]) for name, *spoken in SPOKEN_FIELDS}

        def fields_read():
            found = bus.objects(app)
            fields = {(item["name"], item["description"]) for item in found
                      if item["role"] == "text"}
            return found if wanted <= fields else None
        try:
            found = ctx.session.wait_for(fields_read, "", seconds=20)
        except Failure:
            found = bus.objects(app)
            raise Failure(f"the fields as a screen reader reads them "
                          f"({'metric' if metric else 'imperial'}): "
                          f"{[item for item in found if item['role'] == 'text']}")
        # The unit beside each field is said in words too, never as the
        # short text shown ("um/m/C").
        labels = [item["name"] for item in found if item["role"] == "label"]
        for _, *spoken in SPOKEN_FIELDS:
            check(spoken[column - 1] in labels, f"no label says {spoken[column - 1]!r}: {labels}")
        shown = {"\u02daC", "\u02daF", "um/m/\u02daC", "uIn/In/\u02daF", "mm", "inch"}
        check(not shown & set(labels), f"a unit said as written: {labels}")
        pictures = [item for item in found
                    if item["role"] == "image" and item["name"] == PICTURE_NAME]
        check(pictures, f"the picture is not named: {found}")
    app.close_window()


def window_icon(session, window):
    """The icons the window carries (_NET_WM_ICON): for each size, the rows
    of ARGB values."""
    out = session.run(["xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"]).stdout
    check("=" in out, f"the window has no icon: {out.strip()}")
    values = [int(value) for value in out.split("=", 1)[1].replace(",", " ").split()]
    icons, at = {}, 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        pixels = values[at + 2:at + 2 + width * height]
        icons[(width, height)] = [pixels[row * width:(row + 1) * width] for row in range(height)]
        at += 2 + width * height
    return icons


def save_icon(session, rows, path):
    """An icon's ARGB rows as a PNG file."""
    raw = os.path.join(session.runtime, "icon.rgba")
    with open(raw, "wb") as file:
        for row in rows:
            for pixel in row:
                file.write(bytes([(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF,
                                  pixel >> 24]))
    session.run(["convert", "-size", f"{len(rows[0])}x{len(rows)}", "-depth", "8", "rgba:" + raw,
                 "PNG32:" + path])


def check_icon(session, rows, size):
    """The window icon at one size: the program's 64 pixel picture, scaled."""
    check(rows[0][0] >> 24 == 0, f"the {size} pixel icon's corner is not transparent")
    # The bulb, at (32, 50) in the 64 pixel picture.
    bulb = rows[50 * size // 64][32 * size // 64]
    red, green, blue = (bulb >> 16) & 0xFF, (bulb >> 8) & 0xFF, bulb & 0xFF
    check(bulb >> 24 == 0xFF and red > 150 and green < 100 and blue < 100,
          f"the {size} pixel icon's bulb is not opaque red: {bulb:#010x}")
    if size != 64:
        shown = os.path.join(session.runtime, f"icon-{size}.png")
        save_icon(session, rows, shown)
        reference = os.path.join(session.runtime, f"reference-{size}.png")
        session.run(["convert", os.path.join(SOURCE_DIR, "resources", "icons", "norvale.png"),
                     "-resize", f"{size}x{size}", "PNG32:" + reference])
        error = image_difference(session, "RMSE", shown, reference)
        check(error < 0.08 * 65535,
              f"the {size} pixel icon is not the picture scaled down: RMSE {error:.0f}")


def case_style_and_icon(ctx):
    # The program sets its own style and window icon: a style asked for by
    # the environment changes nothing, and the window carries the icon. On
    # X11 Qt hands over the 64 pixel picture itself; Windows gives a window
    # a large and a small icon (32 and 16 pixels at 96 dpi), which Qt makes
    # from that picture and Wine passes on.
    plain = ctx.start()
    plain_shot = ctx.shot("plain")
    plain.screenshot(plain_shot)
    icons = window_icon(ctx.session, plain.window)
    plain.close_window()
    wanted = [32, 16] if ctx.wine else [64]
    for size in wanted:
        check((size, size) in icons, f"no {size} by {size} window icon among {sorted(icons)}")
        check_icon(ctx.session, icons[(size, size)], size)

    styled = ctx.start(environment={"QT_STYLE_OVERRIDE": "windows"})
    styled_shot = ctx.shot("style-override")
    styled.screenshot(styled_shot)
    styled.close_window()
    differing = image_difference(ctx.session, "AE", plain_shot, styled_shot)
    check(differing == 0, f"under QT_STYLE_OVERRIDE=windows {differing:.0f} pixels differ")


@linux_only("reads the mapped libraries of the Linux process from /proc")
def case_no_opengl(ctx):
    # The widgets draw in software: the window and its use load none of
    # the OpenGL drivers (Mesa, and LLVM with it), which would cost time and
    # memory. (The small GL dispatch library Qt's X11 code links is not one.)
    app = ctx.start()
    app.enter("length", "500")
    expect(app.read("correction", "expected"), ["0.000", "500.000"], "results")
    with open(f"/proc/{app.process.pid}/maps") as maps:
        libraries = {line.split()[-1] for line in maps if "/" in line}
    loaded = sorted(library for library in libraries
                    if any(part in os.path.basename(library)
                           for part in ("libGLX_", "libEGL_", "libLLVM", "glx-integration",
                                        "egl-integration", "_dri.so")))
    app.close_window()
    check(not loaded, f"OpenGL drivers loaded: {' '.join(loaded)}")


def brightness(session, path, x, y):
    out = session.run(["convert", path, "-crop", f"1x1+{x}+{y}", "-colorspace", "gray",
                       "-format", "%[fx:int(255*p{0,0}.r)]", "info:"]).stdout
    return int(out.strip())


def case_arguments(ctx):
    # Qt's own options reach Qt: -reverse lays the window out right to left,
    # which puts the machine's dark table at the right. Unknown options
    # change nothing.
    app = ctx.start("-style", "fusion", "--unknown-option", "value", "-reverse")
    expect(app.geometry(), (851, 585), "window size")
    expect(app.read(*INPUTS), DEFAULTS_METRIC, "fields")
    app.enter("axis_temp", "22.00")
    expect(app.read("correction", "expected"), ["-0.020", "999.980"], "results")
    shot = ctx.shot()
    app.screenshot(shot)
    check(brightness(ctx.session, shot, 851 - 60, 470) < 60, "-reverse did not mirror the layout")
    check(brightness(ctx.session, shot, 60, 470) > 180, "-reverse did not mirror the layout")
    app.close_window()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Axis_Temp=22.0))

    plain = ctx.start("--unknown-option", "value")
    expect(plain.read(*INPUTS), ["22.00", "10.0", "20.00", "11.5", "1000.000"], "fields")
    shot = ctx.shot("plain")
    plain.screenshot(shot)
    check(brightness(ctx.session, shot, 60, 470) < 60, "the picture is not at the left")
    plain.close_window()


def signal_case(number):
    @linux_only("a POSIX signal; Windows asks a program to end with a message to its window")
    def case(ctx):
        # Entries committed, then the request to end, as at logout or Ctrl+C.
        app = ctx.start()
        app.enter("part_temp", "25")
        app.enter("length", "500")
        # Read back as a user sees them: the keys have reached the program.
        expect(app.read("correction", "expected"), ["0.029", "500.029"], "results")
        app.end_with_signal(number)
        check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=500.0))
        again = ctx.start()
        expect(again.read("part_temp", "length"), ["25.00", "500.000"], "next start")
        again.close_window()
    return case


case_signal_term = signal_case(signal.SIGTERM)
case_signal_int = signal_case(signal.SIGINT)
case_signal_hup = signal_case(signal.SIGHUP)


def settings_text(home):
    path = os.path.join(home, ".Norvale", "settings.ini")
    try:
        with open(path, "rb") as file:
            return file.read()
    except FileNotFoundError:
        return b""


def wait_for_saved(ctx, line, seconds=5):
    """Until the settings file holds the line, as the program saves it
    without being closed."""
    ctx.session.wait_for(lambda: line.encode() in settings_text(ctx.home).splitlines(),
                         f"{line} did not reach the settings file: {settings_text(ctx.home)!r}",
                         seconds)


# What a user commits, then the program killed a moment later; the next start
# shows it. (field or "imperial", text typed, the line saved, the fields shown
# at the next start with the field's text)
KILLED_AFTER_COMMIT = [
    ("part_temp", "25", "Part_Temp=25", "part_temp", "25.00"),
    ("length", "1234.5", "Nominal_Length=1234.5", "length", "1234.500"),
    ("imperial", None, "Units_Metric=false", "length", "48.60236"),
    ("axis_cte", "7.5", "Axis_CTE=13.5", "axis_cte", "7.5"),
]


def case_killed_after_commit(ctx):
    for field, text, line, shown_field, shown in KILLED_AFTER_COMMIT:
        app = ctx.start()
        if field == "imperial":
            app.choose(metric=False)
        else:
            app.enter(field, text)
        wait_for_saved(ctx, line)
        app.kill()
        again = ctx.start()
        expect(again.read(shown_field), [shown], f"after {line} and kill -9")
        again.kill()
    saved = read_settings(ctx.home)
    check(saved["Part_Temp"] == "25" and saved["Nominal_Length"] == "1234.5" and
          saved["Units_Metric"] == "false", f"not every commit kept: {saved}")


@linux_only("ends the programs with a POSIX signal, as a logout does")
def case_ten_windows(ctx):
    # Ten windows on one settings file ended together: each entry is kept,
    # the windows with nothing new undo nothing, and no close waits long
    # for the others.
    lone = ctx.start()
    started = time.monotonic()
    lone.end_with_signal(signal.SIGTERM)
    lone_close = time.monotonic() - started

    entries = [("axis_temp", "21.5", "Axis_Temp", 21.5), ("axis_cte", "12.5", "Axis_CTE", 12.5),
               ("part_temp", "25", "Part_Temp", 25.0), ("part_cte", "13", "Part_CTE", 13.0),
               ("length", "750", "Nominal_Length", 750.0)]
    windows = [ctx.start() for _ in range(4)]
    for field, text, _, _ in entries:
        app = ctx.start()
        app.enter(field, text)
        windows.append(app)
    switched = ctx.start()
    switched.choose(metric=False)
    windows.append(switched)

    for app in windows:
        app.taken()
    for app in windows:
        app.process.send_signal(signal.SIGTERM)
    started = time.monotonic()
    ended = {}

    def all_ended():
        for index, app in enumerate(windows):
            if index not in ended and app.process.poll() is not None:
                ended[index] = time.monotonic() - started
        return len(ended) == len(windows)
    ctx.session.wait_for(all_ended, "not every window ended")
    for app in windows:
        app.wait_exit()
    took = [ended[index] for index in range(len(windows))]
    # The four with nothing new save nothing and wait for no lock: what they
    # took is what the machine took to end a program at that moment.
    check(max(took) <= max(max(took[:4]), lone_close) + 0.5,
          f"the closes took {', '.join(f'{t:.2f}' for t in took)} s, one alone {lone_close:.2f} s")
    check_settings(ctx.home, False, {key: value for _, _, key, value in entries})


def utf16_text(text, little_endian):
    return (b"\xff\xfe" if little_endian else b"\xfe\xff") + text.encode(
        "utf-16-le" if little_endian else "utf-16-be")


# Settings files as other tools write them: UTF-16 with a byte-order mark.
OTHER_TOOLS_FILES = [
    ("PowerShell's > (UTF-16 little-endian, CRLF)", True, "\r\n"),
    ("UTF-16 big-endian, LF", False, "\n"),
]


def case_settings_from_other_tools(ctx):
    path = os.path.join(ctx.home, ".Norvale", "settings.ini")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # What saves cut short left two minutes ago goes at the next save; a
    # user's own copy stays.
    leftovers = ["settings.ini.norvale-a1B2c3", "settings.ini.norvale-d4E5f6.read",
                 "settings.ini.norvale-a1B2c3.lock"]
    kept = ["settings.ini.backup", "settings.ini.pUmVvN", "settings.ini.backup.read"]
    for name in leftovers + kept:
        leftover = os.path.join(os.path.dirname(path), name)
        with open(leftover, "w") as file:
            file.write("[General]\nAxis_Temp=30\n")
        os.utime(leftover, (time.time() - 120, time.time() - 120))
    for what, little_endian, line_end in OTHER_TOOLS_FILES:
        text = line_end.join(["[General]", "Units_Metric=true", "Axis_Temp=21.5", "Part_CTE=13",
                              "Nominal_Length=250", "", "[Other]", "Key=value", ""])
        with open(path, "wb") as file:
            file.write(utf16_text(text, little_endian))
        app = ctx.start()
        expect(app.read(*INPUTS), ["21.50", "10.0", "20.00", "13.0", "250.000"], what)
        app.enter("part_temp", "25")
        app.close_window()
        # Saved in the encoding it was written in, its lines as they were.
        saved = settings_text(ctx.home)
        check(saved.startswith(utf16_text("[General]", little_endian)),
              f"{what}: not kept in its UTF-16: {saved[:40]!r}")
        check(saved == utf16_text(text.replace("[General]" + line_end, "[General]" + line_end
                                               + "Axis_CTE=10" + line_end + "Part_Temp=25"
                                               + line_end), little_endian),
              f"{what}: saved as {saved!r}")
        entries = sorted(os.listdir(os.path.dirname(path)))
        check(entries == sorted(["settings.ini"] + kept), f"{what}: the settings folder holds {entries}")


class Session_Manager:
    """xsm, the X session manager, with its own home folder; the programs
    started with its address take part in its session. Driven by its
    buttons as a user would."""

    def __init__(self, ctx):
        self.session = ctx.session
        home = os.path.join(ctx.folder, "xsm-home")
        os.makedirs(home)
        report = os.path.join(home, "address")
        # The one program of its session tells the address xsm gives it.
        script = os.path.join(home, "report-address")
        with open(script, "w") as file:
            file.write(f'#!/bin/sh\necho "$SESSION_MANAGER" > "{report}"\n')
        os.chmod(script, 0o755)
        with open(os.path.join(home, ".xsmstartup"), "w") as file:
            file.write(script + "\n")
        self.process = ctx.session.start(["xsm"], env=dict(ctx.session.env, HOME=home, SM_SAVE_DIR=home),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def address():
            check(self.process.poll() is None, "xsm ended early")
            if os.path.exists(report):
                with open(report) as file:
                    return file.read().strip()
            return None
        # xsm starts slowly on a busy machine.
        self.address = ctx.session.wait_for(address, "xsm did not start its session", 40)
        self.window = ctx.session.wait_for(lambda: self.find("^xsm: "), "no xsm window", 40)
        # Below Norvale's window, where clicks reach it.
        ctx.session.run(["xdotool", "windowmove", "--sync", self.window, "10", "850"])

    def find(self, title):
        result = self.session.run(["xdotool", "search", "--onlyvisible", "--name", title],
                                  check_rc=False)
        ids = result.stdout.split()
        return ids[0] if ids else None

    def confirm(self, title, session_name=None):
        """The dialog a checkpoint or shutdown opens: the session's name, then
        its button of the same name."""
        dialog = self.session.wait_for(lambda: self.find(f"^{title}$"), f"xsm's {title} dialog did not open")
        self.session.run(["xdotool", "windowactivate", "--sync", dialog])
        if session_name:
            # Into its name field, clicked first: the dialog may not have
            # given it the focus yet.
            self.session.run(["xdotool", "mousemove", "--window", dialog, "172", "17", "click", "1"])
            self.session.run(["xdotool", "type", "--delay", "40", session_name])
        self.session.run(["xdotool", "mousemove", "--window", dialog, "57", "137", "click", "1"])
        self.session.wait_for(lambda: not self.find(f"^{title}$"), f"xsm's {title} dialog stayed open")

    def checkpoint(self, session_name):
        self.session.run(["xdotool", "windowactivate", "--sync", self.window])
        self.session.run(["xdotool", "mousemove", "--window", self.window, "40", "50", "click", "1"])
        self.confirm("Checkpoint", session_name)
        # Done when xsm names its window after the session.
        self.session.wait_for(lambda: self.find(f"^xsm: {session_name}$"), "the checkpoint did not finish")

    def window_under(self, x, y):
        self.session.run(["xdotool", "mousemove", str(x), str(y)])
        out = self.session.run(["xdotool", "getmouselocation", "--shell"]).stdout
        return dict(line.split("=", 1) for line in out.split())["WINDOW"]

    def shutdown(self):
        """Shutdown, With Checkpoint (the first entry of its menu): the
        session's programs save, then end."""
        self.session.run(["xdotool", "windowactivate", "--sync", self.window])
        self.session.run(["xdotool", "mousemove", "--window", self.window, "150", "50"])
        out = self.session.run(["xdotool", "getmouselocation", "--shell"]).stdout
        where = dict(line.split("=", 1) for line in out.split())
        x, y = int(where["X"]), int(where["Y"])
        entry = (x, y + 26)
        before = self.window_under(*entry)
        self.session.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1"])
        # The menu opens under the held button, over where its entry is.
        self.session.wait_for(lambda: self.window_under(*entry) != before, "xsm's Shutdown menu did not open")
        self.session.run(["xdotool", "mouseup", "1"])
        self.confirm("Shutdown")


@linux_only("X session management (XSMP), which Windows programs do not speak")
def case_session_manager(ctx):
    # A checkpoint saves and the program goes on; the logout that follows
    # saves and ends it.
    manager = Session_Manager(ctx)
    app = ctx.start(environment={"SESSION_MANAGER": manager.address})
    app.enter("part_temp", "25")
    manager.checkpoint("checked")
    check(app.process.poll() is None, f"Norvale ended at a checkpoint, with code {app.process.poll()}")
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0))
    ctx.session.run(["xdotool", "windowactivate", "--sync", app.window])
    app.enter("length", "500")
    app.focus("part_cte")
    app.keys("ctrl+a")
    app.type("13")
    app.taken()
    manager.shutdown()
    app.wait_exit()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=500.0,
                                        Part_CTE=13.0))


@linux_only("X session management (XSMP), which Windows programs do not speak")
def case_session_manager_failed_save(ctx):
    # A settings file made read-only: a checkpoint waits for nothing and the
    # program goes on, its message kept for a next start only until a save
    # succeeds; a logout that cannot save ends the program without waiting,
    # and the next start tells it.
    first = ctx.start()
    first.enter("part_temp", "25")
    first.close_window()
    path = os.path.join(ctx.home, ".Norvale", "settings.ini")
    note = os.path.join(ctx.home, ".Norvale", "not-saved.txt")
    os.chmod(path, 0o444)
    manager = Session_Manager(ctx)
    app = ctx.start(environment={"SESSION_MANAGER": manager.address})
    app.enter("length", "500")
    manager.checkpoint("checked")
    check(app.process.poll() is None, f"Norvale ended at a checkpoint, with code {app.process.poll()}")
    check(app.titled_windows() == [app.window], "a message box came up at the checkpoint")
    check(os.path.isfile(note), "the checkpoint's failure was not kept for a next start")
    os.chmod(path, 0o644)
    app.activate()
    app.enter("length", "600")
    ctx.session.wait_for(lambda: not os.path.exists(note),
                         "the checkpoint's message stayed after a save that succeeded")
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=600.0))

    os.chmod(path, 0o444)
    app.activate()
    app.enter("length", "700")
    app.taken()
    manager.shutdown()
    app.wait_exit()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=600.0))
    check(os.path.isfile(note), "the logout's failure was not kept for the next start")
    os.chmod(path, 0o644)
    again = ctx.start(activate=False)
    box = again.message_box()
    again.answer(box)
    again.activate()
    check(not os.path.exists(note), "the kept message is still there after it was shown")
    again.close_window()


@linux_only("X session management (XSMP), which Windows programs do not speak")
def case_session_manager_failed_save_then_close(ctx):
    # A checkpoint that cannot save keeps its message for a next start; the
    # close that then saves makes it untrue, and leaves no message behind.
    first = ctx.start()
    first.enter("part_temp", "25")
    first.close_window()
    path = os.path.join(ctx.home, ".Norvale", "settings.ini")
    note = os.path.join(ctx.home, ".Norvale", "not-saved.txt")
    os.chmod(path, 0o444)
    manager = Session_Manager(ctx)
    app = ctx.start(environment={"SESSION_MANAGER": manager.address})
    app.enter("length", "500")
    manager.checkpoint("checked")
    check(app.process.poll() is None, f"Norvale ended at a checkpoint, with code {app.process.poll()}")
    check(os.path.isfile(note), "the checkpoint's failure was not kept for a next start")
    os.chmod(path, 0o644)
    app.close_window()
    check(not os.path.exists(note), "the checkpoint's message stayed after the close saved")
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=500.0))


def case_two_windows(ctx):
    first = ctx.start()
    first.enter("part_temp", "25")
    second = ctx.start()
    second.enter("length", "500")
    first.close_window()
    second.close_window()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=500.0))
    again = ctx.start()
    expect(again.read("part_temp", "length"), ["25.00", "500.000"], "next start")
    again.close_window()


@wine_only("Windows' end of a session, as wineboot --end-session brings it about")
def case_session_end_failed_save(ctx):
    # A settings file made read-only, and the user signs out with Norvale
    # open: nothing holds the sign-out up, the file stays as it was, and
    # the next start tells what could not be saved.
    first = ctx.start()
    first.enter("part_temp", "25")
    first.close_window()
    path = os.path.join(ctx.home, ".Norvale", "settings.ini")
    os.chmod(path, 0o444)
    app = ctx.start()
    app.enter("length", "500")
    app.taken()
    began = time.monotonic()
    ctx.wine.end_session()
    app.wait_exit()
    took = time.monotonic() - began
    check(took < 10, f"the end of the session took {took:.1f} s")
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0))
    note = os.path.join(ctx.home, ".Norvale", "not-saved.txt")
    check(os.path.isfile(note), "no message was kept for the next start")

    os.chmod(path, 0o644)
    # The message comes up over the window, which is usable once it has
    # been answered.
    again = ctx.start(activate=False)
    box = again.message_box()
    shot = ctx.shot("next-start")
    ctx.session.run(["import", "-window", "root", shot])
    again.answer(box)
    again.activate()
    check(not os.path.exists(note), "the kept message is still there after it was shown")
    expect(again.read("part_temp", "length"), ["25.00", "1000.000"], "next start")
    again.enter("length", "600")
    again.close_window()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=600.0))

    # A close by the user still says it at once, and waits for the answer.
    os.chmod(path, 0o444)
    last = ctx.start()
    last.enter("length", "700")
    last.request_close()
    box = last.message_box()
    check(last.process.poll() is None, "Norvale ended before the message was answered")
    ctx.session.run(["import", "-window", "root", ctx.shot("close")])
    last.answer(box)
    last.wait_exit()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=600.0))
    check(not os.path.exists(note), "a close by the user kept a message for the next start")


def fill_disk(path):
    """A file that takes all the space left on its disk."""
    block = b"\0" * 4096
    with open(path, "wb", buffering=0) as file:
        try:
            while True:
                file.write(block)
        except OSError as error:
            check(error.errno == errno.ENOSPC, f"filling the disk failed: {error}")
    check(os.statvfs(path).f_bavail == 0, "the disk is not full")


def held_open(folder, pids):
    """The names of the folder's files that the processes hold open."""
    held = set()
    for pid in pids:
        try:
            descriptors = os.listdir(f"/proc/{pid}/fd")
        except OSError:
            continue
        for descriptor in descriptors:
            try:
                target = os.readlink(f"/proc/{pid}/fd/{descriptor}")
            except OSError:
                continue
            if os.path.dirname(target) == folder:
                held.add(os.path.basename(target))
    return held


def wine_servers(prefix):
    """The process ids of the Wine servers of the prefix."""
    servers = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as file:
                if file.read().strip() != "wineserver":
                    continue
            with open(f"/proc/{pid}/environ", "rb") as file:
                if f"WINEPREFIX={prefix}".encode() in file.read().split(b"\0"):
                    servers.append(int(pid))
        except OSError:
            pass
    return servers


# How soon a commit must show in the window, from its Return until the
# result it changes is on the clipboard: the window waits for no save.
COMMIT_SECONDS = 1.0
# How soon a sign-out must have ended the program, beyond the start of
# the Windows program (wineboot) that asks it to.
SIGN_OUT_SECONDS = 2.0
# What Windows, Wine and Linux call a full disk, as the kept message says it.
DISK_FULL_REASONS = ("There is not enough space on the disk", "Disk full", "No space left on device")
FILLER = "disk-filler"


def commit_shown(app, field, text, seconds=60):
    """Commits the text in the field, then copies the next field (a result,
    which the commit rewrites) in the same run of keys: how long from the
    Return until the copy was on the clipboard, and what it was."""
    app.focus(field)
    app.keys("ctrl+a")
    app.type(text)
    sentinel = app.reset_clipboard()
    started = time.monotonic()
    app.keys("Return", "Tab", "ctrl+c")
    app.position = (app.position + 1) % len(FIELDS)
    shown = app.copied_after(sentinel, FIELDS[app.position], seconds)
    return shown, time.monotonic() - started


def save_traces(folder):
    """What a save changes in the folder even where it can write nothing:
    the folder's time when a file is made or removed there, the settings
    file's time of access when it is read (the small disk is mounted with
    strictatime)."""
    return (os.stat(folder).st_mtime_ns,
            os.stat(os.path.join(folder, "settings.ini")).st_atime_ns)


def save_tried(ctx, folder, before, late):
    """Until a save has been tried since the folder was seen as before."""
    ctx.session.wait_for(lambda: save_traces(folder) != before,
                         "; ".join(late + ["no save was tried within 30 s of a commit"]), 30)
    return save_traces(folder)


def signed_out(ctx, app, late):
    """Signs out, timed: the program must have ended at once."""
    starting = ctx.wine.program_start_seconds()
    took = ctx.wine.end_session_timed(app)
    print(f"the sign-out ended the program after {took:.2f} s "
          f"(a Windows program took {starting:.2f} s)")
    if took > starting + SIGN_OUT_SECONDS:
        late.append(f"the program ended {took:.1f} s after the sign-out began "
                    f"(a Windows program took {starting:.2f} s to start and end)")
    app.wait_exit()
    check(not late, "; ".join(late))


def nothing_changed(ctx, folder, saved):
    """The settings file as it was, and nothing of the program's left beside it."""
    check(settings_text(ctx.home) == saved,
          f"the settings file changed on the full disk: {settings_text(ctx.home)[:200]!r}")
    left = sorted(set(os.listdir(folder)) - {"settings.ini", "not-saved.txt", FILLER})
    check(not left, f"left in the settings folder: {left}")


def kept_message(folder):
    """The message kept for the next start, if any: never empty, and it
    says why."""
    note = os.path.join(folder, "not-saved.txt")
    if not os.path.exists(note):
        return None
    with open(note, "rb") as file:
        kept = file.read().decode("utf-8", errors="replace")
    check(kept.strip(), "the message kept for the next start is empty")
    check(any(reason.lower() in kept.lower() for reason in DISK_FULL_REASONS),
          f"the kept message does not say the disk is full: {kept!r}")
    return kept


def started_after_full_disk(ctx, folder, kept, shot):
    """The next start, with space again: it tells the kept message, if
    there is one, and nothing else."""
    os.remove(os.path.join(folder, FILLER))
    again = ctx.start(activate=False)
    if kept is not None:
        box = again.message_box()
        ctx.session.run(["import", "-window", "root", ctx.shot(shot)])
        again.answer(box)
        check(not os.path.exists(os.path.join(folder, "not-saved.txt")),
              "the kept message is still there after it was shown")
    try:
        again.activate()
    except Failure:
        # A message box over the window has the focus.
        check(not again.new_windows(), "a message box came up at the next start")
        raise
    return again


@wine_only("Windows' end of a session, as wineboot --end-session brings it about")
@private_mounts
def case_session_end_full_disk(ctx):
    # The settings folder on a small disk that fills up. Every save fails,
    # yet the window answers at once after each, a sign-out ends the
    # program at once, the file stays as it was and nothing is left behind
    # or held open; what is kept for the next start is never empty.
    folder = os.path.join(ctx.home, ".Norvale")
    ctx.mount_small_disk(folder, "256k")
    first = ctx.start()
    first.enter("part_temp", "25")
    first.close_window()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0))
    saved = settings_text(ctx.home)
    fill_disk(os.path.join(folder, FILLER))

    app = ctx.start()
    late = []
    seen = save_traces(folder)
    # (length, the correction it shows; whether the window must show it at once)
    for length, correction, at_once in [("500", "0.029", False), ("2000", "0.115", False),
                                        ("800", "0.046", True), ("4000", "0.230", True)]:
        shown, took = commit_shown(app, "length", length)
        expect(shown, correction, f"the correction for {length}")
        print(f"{length} committed and shown after {took:.2f} s")
        if at_once and took > COMMIT_SECONDS:
            late.append(f"{length} showed {took:.1f} s after its Return")
        seen = save_tried(ctx, folder, seen, late)

    def locks():
        return [name for name in os.listdir(folder) if name.endswith((".lock", ".rmlock"))]
    # The last save over, nothing of it stays: no lock file, nothing open.
    try:
        ctx.session.wait_for(lambda: not locks(), "", seconds=5)
    except Failure:
        late.append(f"between saves the folder keeps {locks()}")
    held = held_open(folder, [app.program_pid(), *wine_servers(ctx.wine.env["WINEPREFIX"])])
    if held:
        late.append(f"between saves the program holds open {sorted(held)}")
    signed_out(ctx, app, late)
    nothing_changed(ctx, folder, saved)
    # Where the disk has no room even for the message none can be kept.
    kept = kept_message(folder)
    print("a message was kept" if kept is not None else "no message was kept")
    again = started_after_full_disk(ctx, folder, kept, "next-start")
    expect(again.read("part_temp", "length"), ["25.00", "1000.000"], "next start")
    check(again.titled_windows() == [again.window], "a message box came up at the next start")
    again.enter("length", "600")
    again.close_window()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=600.0))

    # Room for the message but not for a save: a file larger than the room
    # left, as another program's section in it can make it. The message is
    # kept, and the next start tells it.
    with open(os.path.join(folder, "settings.ini"), "ab") as file:
        file.write(b"\n[Other]\nNotes=" + b"x" * (96 * 1024) + b"\n")
    saved = settings_text(ctx.home)
    filler = os.path.join(folder, FILLER)
    fill_disk(filler)
    os.truncate(filler, os.path.getsize(filler) - 32 * 1024)
    app = ctx.start()
    late = []
    seen = save_traces(folder)
    expect(commit_shown(app, "length", "700")[0], "0.040", "the correction for 700")
    save_tried(ctx, folder, seen, late)
    signed_out(ctx, app, late)
    nothing_changed(ctx, folder, saved)
    kept = kept_message(folder)
    check(kept is not None, "no message was kept for the next start, though it had room")
    again = started_after_full_disk(ctx, folder, kept, "next-start-told")
    expect(again.read("part_temp", "length"), ["25.00", "600.000"], "next start")
    again.close_window()


def german_keyboard_case(language, main_comma_shown, main_comma_bells):
    @linux_only("counts bells with a Linux helper (bellcount.cpp), which the cross build does not build")
    def case(ctx):
        ctx.session.run(["setxkbmap", "de"])
        bells = ctx.session.bell_counter()
        app = ctx.start(environment={"LANG": language, "LC_ALL": language})
        app.press("Num_Lock")
        app.focus("length")
        app.press("ctrl+a", "KP_1", "KP_2", "KP_3", "KP_4", "KP_Separator", "KP_5", "Return")
        expect(app.read("length"), ["1234.5"], "typed on the keypad")
        check(bells.count() == 0, f"{bells.count()} beeps for the keypad entry")
        app.focus("length")
        app.press("ctrl+a", "1", "2", "3", "4", "comma", "5", "Return")
        expect(app.read("length"), [main_comma_shown], "typed with the main comma")
        check(bells.wait_for(main_comma_bells) == main_comma_bells,
              f"{bells.count()} beeps, expected {main_comma_bells}")
        app.screenshot(ctx.shot())
        app.close_window()
        check_settings(ctx.home, True, dict(DEFAULT_VALUES, Nominal_Length=float(main_comma_shown)))
    return case


case_german_keyboard_german_locale = german_keyboard_case("de_DE.UTF-8", "1234.5", 0)
case_german_keyboard_english_locale = german_keyboard_case("en_US.UTF-8", "12345", 1)


def image_difference(session, metric, first, second, fuzz="0%"):
    result = session.run(["compare", "-fuzz", fuzz, "-metric", metric, first, second, "null:"],
                         check_rc=False)
    check(result.returncode in (0, 1), f"compare failed: {result.stderr.strip()}")
    return float(result.stderr.split()[0])


def window_colour(session, path):
    """The window's own colour, at its top left corner."""
    return session.run(["convert", path, "-crop", "1x1+1+1", "-format", "#%[hex:p{0,0}]",
                        "info:"]).stdout.strip()[:7]


def drawn_box(session, path):
    """Left, top, right and bottom of all that is drawn over the window's
    colour."""
    out = session.run(["convert", path, "-bordercolor", window_colour(session, path),
                       "-border", "1", "-fuzz", "3%", "-format", "%@", "info:"]).stdout.strip()
    size, x, y = out.split("+")
    width, height = (int(value) for value in size.split("x"))
    return int(x) - 1, int(y) - 1, int(x) - 1 + width, int(y) - 1 + height


def high_dpi_case(dpi):
    factor = dpi / 96

    def case(ctx):
        # The window at 96 dpi first, as the measure of the scaled one.
        plain = ctx.start()
        expect(plain.geometry(), (851, 585), "window size at 96 dpi")
        plain_shot = ctx.shot("96dpi")
        plain.screenshot(plain_shot)
        plain.close_window()

        # The desktop's setting: Xft.dpi on Linux, Windows' own in the
        # registry under Wine.
        if ctx.wine:
            ctx.wine.set_log_pixels(dpi)
        else:
            ctx.session.set_xft_dpi(dpi)
        app = ctx.start()
        width, height = app.geometry()
        check(abs(width - 851 * factor) <= 1 and abs(height - 585 * factor) <= 1,
              f"window is {width}x{height} at {dpi} dpi, expected {851 * factor:g}x{585 * factor:g}")
        shot = ctx.shot()
        app.screenshot(shot)
        expect(app.read(*INPUTS), DEFAULTS_METRIC, "fields")
        app.enter("length", "1200")
        expect(app.read("correction", "expected"), ["0.000", "1200.000"], "results")
        app.close_window()
        check_settings(ctx.home, True, dict(DEFAULT_VALUES, Nominal_Length=1200.0))

        work = ctx.session.runtime
        margin = 11 * factor
        if ctx.wine:
            # Wine draws its Tahoma from the font's outlines above 96 dpi and
            # from its bitmaps at 96, narrower and without the bold: the
            # text is not the 96 dpi text scaled. Nothing is clipped: all
            # that is drawn keeps the style's margin, scaled, from the edges.
            left, top, right, bottom = drawn_box(ctx.session, shot)
            check(left >= margin - 1 and top >= margin - 1 and right <= width - margin + 1
                  and bottom <= height - margin + 1,
                  f"at {dpi} dpi the drawing reaches into the margin of {margin:g}: "
                  f"{left},{top} to {right},{bottom} in {width}x{height}")
        else:
            # Nothing clipped or out of place: brought back to 96 dpi's
            # size, the window is the 96 dpi one but for the text's finer
            # drawing.
            shrunk = os.path.join(work, "shrunk.png")
            ctx.session.run(["convert", shot, "-resize", "851x585!", shrunk])
            error = image_difference(ctx.session, "RMSE", shrunk, plain_shot)
            check(error < 0.06 * 65535,
                  f"at {dpi} dpi the window differs from 96 dpi's: RMSE {error:.0f}")

        # The picture is drawn from its 2x render, over the window's colour:
        # at 2x exactly, at 1.5x scaled down from it. The style's margin of 11
        # scaled may round either way.
        size = f"{round(359 * factor)}x{round(504 * factor)}"
        picture = os.path.join(work, "picture.png")
        reference = os.path.join(work, "reference.png")
        render = os.path.join(SOURCE_DIR, "resources", "gui", "background@2x.png")
        ctx.session.run(["convert", render, "-resize", size + "!", "-background",
                         window_colour(ctx.session, shot),
                         "-flatten", "PNG24:" + reference])
        margins = sorted({math.floor(11 * factor), math.ceil(11 * factor)})
        differences = []
        for x in margins:
            for y in margins:
                ctx.session.run(["convert", shot, "-crop", f"{size}+{x}+{y}", "+repage",
                                 "PNG24:" + picture])
                if factor == 2:
                    differences.append(image_difference(ctx.session, "AE", picture, reference,
                                                        fuzz="1%"))
                else:
                    differences.append(image_difference(ctx.session, "RMSE", picture, reference))
        if factor == 2:
            check(min(differences) == 0,
                  f"{min(differences):.0f} pixels of the picture differ from its 2x render")
        else:
            check(min(differences) < 0.05 * 65535,
                  f"the picture differs from its 2x render: RMSE {min(differences):.0f}")
    return case


case_high_dpi_144 = high_dpi_case(144)
case_high_dpi_192 = high_dpi_case(192)
# Cases that need a larger screen than the default.
SCREENS = {"high_dpi_144": "2048x1536x24", "high_dpi_192": "2048x1536x24"}


CASES = {name[len("case_"):]: function for name, function in globals().items()
         if name.startswith("case_")}


WINE_PREFIX_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine",
                                  "prefix.sh")


def windows_path(path):
    """A Unix path as a Windows program names it (Wine's Z: drive is /)."""
    return "Z:" + path.replace("/", "\\") if path.startswith("/") else path


class Wine_Command(list):
    """The command that starts a Windows program under Wine, through the
    launcher (tests/wine/launcher.cpp) where ctest names it: the launcher
    writes the program's exit code to exit_code_file, which Wine's kill of
    a Unix side that lingers after the program's end cannot take away."""
    exit_code_file = None


class Wine_Prefix:
    """A throwaway Wine prefix (tests/wine/prefix.sh); its user profile is
    the Windows program's home folder."""

    def __init__(self, folder):
        self.folder = folder
        self.launcher = os.environ.get("NORVALE_WINE_LAUNCHER")
        self.started = 0
        self.unix_home = os.path.join(folder, "home")
        os.makedirs(self.unix_home)
        self.env = {"HOME": self.unix_home}
        # The prefix, and the Wine settings the script runs Wine with.
        result = subprocess.run(["bash", "-c", '. "$0"; norvale_fresh_prefix "$1" && norvale_profile'
                                 ' && printf "%s\\n" "$WINEPREFIX" "$WINEDEBUG" "$WINEDLLOVERRIDES"',
                                 WINE_PREFIX_SCRIPT, os.path.join(folder, "prefix")],
                                env=dict(os.environ, **self.env), capture_output=True, text=True)
        check(result.returncode == 0, f"cannot make a Wine prefix: {result.stderr.strip()}")
        lines = result.stdout.splitlines()
        check(len(lines) == 4, f"unexpected output from {WINE_PREFIX_SCRIPT}: {result.stdout!r}")
        self.profile = lines[0]
        self.env.update(WINEPREFIX=lines[1], WINEDEBUG=lines[2], WINEDLLOVERRIDES=lines[3])

    def set_log_pixels(self, dpi):
        """Windows' display resolution, as its display settings set it: for
        the user, and the machine's default that Wine also reads."""
        for key in (r"HKCU\Control Panel\Desktop",
                    r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"):
            result = subprocess.run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                                     "/d", str(dpi), "/f"], env=dict(os.environ, **self.env),
                                    capture_output=True, text=True, timeout=60)
            check(result.returncode == 0, f"cannot set LogPixels in {key}: {result.stderr.strip()}")
        query = subprocess.run(["wine", "reg", "query", r"HKCU\Control Panel\Desktop", "/v",
                                "LogPixels"], env=dict(os.environ, **self.env), capture_output=True,
                               text=True, timeout=60)
        check(hex(dpi) in query.stdout.lower() or f" {dpi}" in query.stdout,
              f"LogPixels was not set: {query.stdout.strip()!r}")

    def end_session(self):
        """Signing out, as Windows does it: every program is asked whether
        the session may end, then told that it ends."""
        try:
            result = subprocess.run(["wine", "wineboot", "--end-session"],
                                    env=dict(os.environ, **self.env), capture_output=True,
                                    text=True, timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the end of the session waited for a program for 30 seconds")
        check(result.returncode == 0, f"wineboot --end-session failed: {result.stderr.strip()}")

    def program_start_seconds(self):
        """How long a Windows program takes from its start to its end here
        and now (reg.exe, which only reads the registry): what a sign-out
        takes before wineboot can ask anything."""
        started = time.monotonic()
        subprocess.run(["wine", "reg", "query", r"HKCU\Environment"], env=dict(os.environ, **self.env),
                       capture_output=True, timeout=60)
        return time.monotonic() - started

    def end_session_timed(self, app):
        """Signs out as end_session does; how long it was from the request
        until the program had ended."""
        output = tempfile.TemporaryFile()
        started = time.monotonic()
        wineboot = subprocess.Popen(["wine", "wineboot", "--end-session"],
                                    env=dict(os.environ, **self.env), stdout=output,
                                    stderr=subprocess.STDOUT)
        try:
            Session.wait_for(app.has_ended, "the program had not ended 60 s after the sign-out",
                             seconds=60)
            took = time.monotonic() - started
            code = wineboot.wait(60)
        except (Failure, subprocess.TimeoutExpired):
            wineboot.kill()
            wineboot.wait()
            raise
        output.seek(0)
        check(code == 0, f"wineboot --end-session failed: {output.read().decode(errors='replace')}")
        return took

    def command(self, program, arguments):
        if not self.launcher:
            return Wine_Command(["wine", program, *arguments])
        self.started += 1
        report = os.path.join(self.folder, f"exit-code-{self.started}")
        command = Wine_Command(["wine", self.launcher, windows_path(report), windows_path(program),
                                *arguments])
        command.exit_code_file = report
        return command

    def end(self):
        # The server gone before the prefix is deleted (see norvale_end_prefix).
        for command in (["wineserver", "--kill"], ["wineserver", "--wait"]):
            subprocess.run(command, env=dict(os.environ, **self.env), capture_output=True)


class Context:
    def __init__(self, session, exe, out_dir, name, wine=False):
        self.session, self.exe, self.out_dir, self.name = session, exe, out_dir, name
        self.folder = tempfile.mkdtemp(prefix="norvale-e2e-home-")
        self.wine = Wine_Prefix(self.folder) if wine else None
        self.home = self.wine.profile if wine else self.folder
        self.current = None
        self.mounts = []

    def start(self, *arguments, environment=None, activate=True):
        if self.wine:
            command = self.wine.command(self.exe, arguments)
            env = dict(self.wine.env, **(environment or {}))
        else:
            command = [self.exe, *arguments]
            env = dict(HOME=self.home, **(environment or {}))
        self.current = Norvale(self.session, command, self.home, env, activate)
        return self.current

    def shot(self, suffix=""):
        folder = os.path.join(self.out_dir, "screenshots")
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, self.name + ("-" + suffix if suffix else "") + ".png")

    def mount_small_disk(self, folder, size):
        """A tmpfs of the size at the folder, in the case's private mount
        namespace; unmounted when the case ends."""
        check(os.environ.get(MOUNT_NAMESPACE_MARK) == str(os.getpid()),
              "a small disk is mounted only in the case's private mount namespace (@private_mounts)")
        os.makedirs(folder, exist_ok=True)
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0700,strictatime",
                                 "norvale-small-disk", folder], capture_output=True, text=True)
        check(result.returncode == 0, f"cannot mount a small disk: {result.stderr.strip()}")
        self.mounts.append(folder)

    def close(self):
        if self.wine:
            self.wine.end()
        # Nothing may be left running on the disks: Wine's server is gone.
        for folder in reversed(self.mounts):
            subprocess.run(["umount", folder], capture_output=True)
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe")
    parser.add_argument("--out")
    parser.add_argument("--bellcount", help="the bell counter, for the cases that count beeps")
    parser.add_argument("--wine", action="store_true", help="run the Windows program under Wine")
    parser.add_argument("--list", action="store_true", help="name the cases, one a line")
    parser.add_argument("case", nargs="?")
    args = parser.parse_args()
    cases = sorted(name for name, case in CASES.items() if runs_under(case, args.wine))
    if args.list:
        print("\n".join(cases))
        return 0
    if args.case not in cases:
        parser.error(f"the case must be one of {', '.join(cases)}"
                     + (" (under --wine)" if args.wine else ""))
    if not args.exe or not args.out:
        parser.error("--exe and --out are needed to run a case")
    if getattr(CASES[args.case], "private_mounts", False) and \
            os.environ.get(MOUNT_NAMESPACE_MARK) != str(os.getpid()):
        if subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                          capture_output=True).returncode != 0:
            print(f"e2e {args.case}: skipped: no private mount namespace here", file=sys.stderr)
            return SKIPPED
        # unshare runs the driver again in the same process, in a mount
        # namespace of its own, which ends with it, mounts and all.
        os.execvpe("unshare", ["unshare", "--mount", "--propagation", "private", sys.executable,
                               os.path.abspath(__file__), *sys.argv[1:]],
                   dict(os.environ, **{MOUNT_NAMESPACE_MARK: str(os.getpid())}))

    missing = [tool for tool in TOOLS + (["wine", "wineserver"] if args.wine else [])
               if shutil.which(tool) is None]
    if missing:
        print(f"e2e: cannot run, missing tools: {' '.join(missing)} (scripts/deps test installs them)",
              file=sys.stderr)
        return 1
    session = None
    context = None
    try:
        session = Session(args.out, args.bellcount, SCREENS.get(args.case, "1280x1024x24"))
        context = Context(session, os.path.abspath(args.exe), args.out, args.case, args.wine)
        CASES[args.case](context)
    except Failure as failure:
        print(f"e2e {args.case}: FAILED: {failure}", file=sys.stderr)
        if context and context.current and context.current.process.poll() is None:
            try:
                shot = context.shot("failed")
                context.current.screenshot(shot)
                print(f"e2e {args.case}: the window as it was: {shot}", file=sys.stderr)
            except Failure:
                pass
        return 1
    finally:
        if session:
            session.close()
        if context:
            context.close()
    print(f"e2e {args.case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
