"""The end-to-end driver: an X display of its own (Xvfb, with a small
window manager to deliver close requests), the program started on a home
folder of its own (under Wine in a throwaway prefix for the Windows
program), keys sent through xdotool, what the program shows read back
through the clipboard as a user would copy it, bells counted, the settings
file read. The cases (cases_*.py) use it; e2e.py runs them.
"""
import math
import os
import random
import shlex
import shutil
import signal
import subprocess
import tempfile
import time

from fields import FIELDS, SETTINGS_KEYS, TITLE

TOOLS = ["Xvfb", "openbox", "xdotool", "xclip", "wmctrl", "import", "convert", "compare",
         "setxkbmap", "xrdb", "xprop", "xkbbell", "xwininfo"]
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


def screen(size):
    """Marks a case that needs a larger screen than the default."""
    def mark(case):
        case.screen = size
        return case
    return mark


DEFAULT_SCREEN = "1280x1024x24"
# The X display numbers the cases may take, as FIRST-LAST (e2e.py --displays
# gives the same): on a machine shared with other X servers, a range of
# their own. Unset, each case takes the first number free.
DISPLAYS_VARIABLE = "NORVALE_DISPLAYS"


def parse_displays(text):
    """FIRST-LAST as a range of display numbers; None or empty for any free one."""
    if not text:
        return None
    first, dash, last = text.partition("-")
    if not dash:
        first = last = text
    if not (first.strip().isdigit() and last.strip().isdigit()) or int(first) > int(last):
        raise ValueError(f"display numbers are given as FIRST-LAST, such as 200-299, not {text!r}")
    return range(int(first), int(last) + 1)


class Session:
    """One X display with a window manager; everything it starts is ended
    by process id when it closes."""

    def __init__(self, out_dir, bellcount=None, screen=None, displays=None):
        self.out_dir = out_dir
        self.bellcount = bellcount
        self.processes = []
        # Process groups started with their own session, ended as a whole.
        self.groups = []
        self.windows = set()  # the windows of the Norvale processes running
        self.runtime = tempfile.mkdtemp(prefix="norvale-e2e-run-")
        os.chmod(self.runtime, 0o700)
        if displays is None:
            displays = parse_displays(os.environ.get(DISPLAYS_VARIABLE))
        self.xvfb, number = self.start_x_server(screen or DEFAULT_SCREEN, displays)
        self.display = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime)
        self.env.pop("QT_QPA_PLATFORM", None)
        # Nothing of a desktop the driver was started from: a program started
        # here takes part only in what the case starts for it.
        self.env.pop("SESSION_MANAGER", None)
        # The window manager names itself (what wmctrl -m reads) as soon as
        # it has taken the screen, before it has finished starting; a window
        # mapped in between may never be managed, and so never be shown (it
        # stays a bare, unmapped child of the root). Only once openbox runs
        # its startup command does it handle every window mapped after.
        started = os.path.join(self.runtime, "window-manager-started")
        self.start(["openbox", "--sm-disable", "--startup", f"touch {shlex.quote(started)}"],
                   env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_for(lambda: os.path.exists(started) and
                      self.run(["wmctrl", "-m"], check_rc=False).returncode == 0,
                      "the window manager did not start")

    def start_x_server(self, screen, displays):
        """Xvfb on the first free display number of the range (any free one
        without a range), once it takes clients: the server and its number.
        A number another server holds, or takes at the same moment, makes
        Xvfb end at once (its lock file and socket are made atomically), and
        the next number is tried; each case starts at a number of its own in
        the range, so that cases started together seldom meet."""
        # -noreset: the server would drop root-window resources (Xft.dpi)
        # whenever its last client leaves.
        options = ["-screen", "0", screen, "-dpi", "96", "-nolisten", "tcp", "-noreset"]
        if displays is None:
            candidates = [None]
        else:
            offset = random.Random(os.getpid()).randrange(len(displays))
            candidates = [displays[(offset + step) % len(displays)] for step in range(len(displays))]
        said = os.path.join(self.runtime, "xvfb.log")
        for candidate in candidates:
            read_end, write_end = os.pipe()
            # With a number given, -displayfd still tells when the server is ready.
            command = ["Xvfb"] + ([f":{candidate}"] if candidate is not None else []) + \
                ["-displayfd", str(write_end)] + options
            with open(said, "wb") as log:
                server = self.start(command, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                    stderr=log)
            os.close(write_end)
            number = b""
            with os.fdopen(read_end, "rb", buffering=0) as pipe:
                # A read returns once the server writes its number or ends;
                # a server that hangs is ended by the case's time limit.
                while not number.endswith(b"\n"):
                    chunk = pipe.read(16)
                    if not chunk:
                        break
                    number += chunk
            if number.endswith(b"\n"):
                return server, int(number.decode().strip())
            server.wait()
            self.processes.remove(server)
            if candidate is None:
                with open(said, errors="replace") as log:
                    raise Failure(f"cannot get a display: Xvfb did not start: {log.read().strip()}")
        raise Failure(f"cannot get a display: every number in {displays.start}-{displays.stop - 1} "
                      f"is taken (set {DISPLAYS_VARIABLE} or --displays to a wider range)")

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
    def wait_for(predicate, message, seconds=30):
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


# The name of the bell the driver rings itself, which the counter tells apart.
MARK_BELL = "norvale-e2e-mark"


class Bells:
    """Counts the bells the X server rings, through the bellcount helper."""

    def __init__(self, session, program):
        self.session = session
        self.marks = 0
        self.path = os.path.join(session.runtime, "bells")
        self.output = open(self.path, "w")
        session.start([program], env=session.env, stdout=self.output, stderr=subprocess.DEVNULL)
        session.wait_for(lambda: self.lines()[:1] == ["ready"], "the bell counter did not start")

    def lines(self):
        with open(self.path) as file:
            return file.read().split()


    def counted(self, app):
        """The bells rung until now, once the program has taken every key
        sent to it: its bells for them reached the X server before the copy
        that confirms them, and a named bell rung after that copy comes
        through to the counter after them."""
        app.taken()
        self.marks += 1
        self.session.run(["xkbbell", "-display", self.session.display, MARK_BELL])
        self.session.wait_for(lambda: self.lines().count("mark") >= self.marks,
                              "the bell counter did not hear the driver's own bell")
        lines = self.lines()
        at = [index for index, line in enumerate(lines) if line == "mark"][self.marks - 1]
        return lines[:at].count("bell")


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
        # Active for the window manager, and holding the keyboard's input for
        # the X server: keys sent from now on go to the window, queued behind
        # its taking of the focus (which Wine does a moment after the window
        # manager asks it to).
        session.wait_for(lambda: self.holds_focus(self.window),
                         "the Norvale window did not take the keyboard's focus")

    def holds_focus(self, window):
        """Whether the X server's input focus is on the window or on a
        window inside it."""
        focused = self.session.run(["xdotool", "getwindowfocus", "-f"], check_rc=False).stdout.strip()
        window = int(window)
        while focused.isdigit() or focused.startswith("0x"):
            if int(focused, 0) == window:
                return True
            tree = self.session.run(["xwininfo", "-tree", "-id", focused], check_rc=False).stdout
            parents = [line.split()[3] for line in tree.splitlines()
                       if line.strip().startswith("Parent window id:")]
            if not parents or int(parents[0], 0) == 0:
                return False
            focused = parents[0]
        return False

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
        self.session.wait_for(lambda: self.holds_focus(box),
                              "the message box did not take the keyboard's focus")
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
        """Types the text over the field's own and commits it with Return,
        once the field shows what was typed: a key lost or taken by another
        window fails here, not as a wrong result later."""
        self.focus(field)
        self.keys("ctrl+a")
        self.type(text)
        self.taken()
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
        # A request the owner never answers (Wine's clipboard under a heavy
        # load) leaves xclip waiting for good: it counts as nothing copied
        # yet, and the caller's wait asks again.
        try:
            return subprocess.run(["xclip", "-o", "-selection", selection], env=self.session.env,
                                  capture_output=True, text=True, timeout=5).stdout
        except subprocess.TimeoutExpired:
            return None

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

    def screenshot(self, path, settled=True):
        """The window as it is drawn, once every key sent has been taken and
        two pictures in a row are the same (a repaint is done after the
        event that asks for it)."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.session.run(["import", "-window", self.window, path])
        if not settled:
            return
        self.taken()
        previous = path + ".previous.png"

        def same():
            os.replace(path, previous)
            self.session.run(["import", "-window", self.window, path])
            result = self.session.run(["compare", "-metric", "AE", previous, path, "null:"],
                                      check_rc=False)
            return result.returncode == 0
        self.session.wait_for(same, f"the window's picture did not settle ({path})")
        os.remove(previous)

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
        self.process.wait(60)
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
            # A limit, not a wait: on a busy machine an end under Wine can take long.
            code = self.process.wait(60)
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
    check(set(saved) == SETTINGS_KEYS, f"unexpected keys: {sorted(saved)}")
    check(saved["Units_Metric"] == ("true" if metric else "false"),
          f"Units_Metric is {saved['Units_Metric']}")
    for key, value in values.items():
        check(float(saved[key]) == value, f"{key} is {saved[key]}, expected {value!r}")


def expect(actual, wanted, what):
    check(actual == wanted, f"{what}: shown {actual}, expected {wanted}")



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
        # The prefix, and the Wine settings the script runs Wine with. Its
        # template is the one cached for every case (in the cache of the
        # user running the cases, not of the fresh home), made once.
        cache = os.environ.get("NORVALE_CACHE") or os.path.join(os.path.expanduser("~"), ".cache", "norvale")
        result = subprocess.run(["bash", "-c", '. "$0"; norvale_fresh_prefix "$1" && norvale_profile'
                                 ' && printf "%s\\n" "$WINEPREFIX" "$WINEDEBUG" "$WINEDLLOVERRIDES"',
                                 WINE_PREFIX_SCRIPT, os.path.join(folder, "prefix")],
                                env=dict(os.environ, NORVALE_CACHE=cache, **self.env), capture_output=True,
                                text=True)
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



def beeps_of(ctx):
    """The bell counter where the program's beeps reach the X server (not
    under Wine, which plays its own sound)."""
    return ctx.session.bell_counter() if ctx.session.bellcount and not ctx.wine else None


def check_beeps(bells, app, wanted, what):
    """The program's beeps so far, counted once it has taken every key sent."""
    if bells is not None:
        count = bells.counted(app)
        check(count == wanted, f"{what}: {count} beeps, expected {wanted}")
