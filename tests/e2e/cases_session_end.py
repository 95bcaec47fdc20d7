"""Cases on the end of a session: a checkpoint and a logout under an X
session manager, Windows' sign-out, and saves that fail (a read-only file,
a full disk)."""
import errno
import os
import subprocess
import time

from driver import (Failure, check, check_settings, expect, linux_only, private_mounts,
                    settings_text, wine_only)
from fields import DEFAULT_VALUES, DEFAULTS_METRIC, FIELDS, INPUTS, PART_25_CORRECTIONS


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
        try:
            self.window = ctx.session.wait_for(lambda: self.find("^xsm: "), "no xsm window", 40)
        except Failure:
            tree = ctx.session.run(["xwininfo", "-root", "-tree"], check_rc=False).stdout
            raise Failure(f"no xsm window (xsm {'running' if self.process.poll() is None else 'ended'}, "
                          f"display {ctx.session.display}); the display's windows: {tree}")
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

    def checkpoint(self, session_name=None):
        """A checkpoint; the first names the session, and is done when xsm
        names its window after it. A later one keeps the name: its caller
        waits for what the programs do."""
        self.session.run(["xdotool", "windowactivate", "--sync", self.window])
        self.session.run(["xdotool", "mousemove", "--window", self.window, "40", "50", "click", "1"])
        self.confirm("Checkpoint", session_name)
        if session_name:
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
    # A checkpoint reaches the program past the keys it may not have taken yet.
    app.taken()
    manager.checkpoint("checked")
    check(app.process.poll() is None, f"Norvale ended at a checkpoint, with code {app.process.poll()}")
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0))
    app.activate()
    app.enter("length", "500")
    app.focus("part_cte")
    app.keys("ctrl+a")
    app.type("13")
    app.taken()
    manager.shutdown()
    app.wait_exit()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=500.0,
                                        Part_CTE=13.0))


def failed_checkpoint(ctx):
    """A run whose settings file was then made read-only, at a checkpoint
    that could not save: the program, its manager, the file and the note
    the failure was kept in for a next start."""
    first = ctx.start()
    first.enter("part_temp", "25")
    first.close_window()
    path = os.path.join(ctx.home, ".Norvale", "settings.ini")
    note = os.path.join(ctx.home, ".Norvale", "not-saved.txt")
    os.chmod(path, 0o444)
    manager = Session_Manager(ctx)
    app = ctx.start(environment={"SESSION_MANAGER": manager.address})
    app.enter("length", "500")
    app.taken()
    manager.checkpoint("checked")
    check(app.process.poll() is None, f"Norvale ended at a checkpoint, with code {app.process.poll()}")
    check(app.titled_windows() == [app.window], "a message box came up at the checkpoint")
    check(os.path.isfile(note), "the checkpoint's failure was not kept for a next start")
    return app, manager, path, note


@linux_only("X session management (XSMP), which Windows programs do not speak")
def case_session_manager_failed_save(ctx):
    # A settings file made read-only: a checkpoint waits for nothing and the
    # program goes on, its message kept for a next start only until a save
    # succeeds; a logout that cannot save ends the program without waiting,
    # and the next start tells it.
    app, manager, path, note = failed_checkpoint(ctx)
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
    # The close that saves after a failed checkpoint makes the kept message
    # untrue, and leaves none behind.
    app, _, path, note = failed_checkpoint(ctx)
    os.chmod(path, 0o644)
    app.close_window()
    check(not os.path.exists(note), "the checkpoint's message stayed after the close saved")
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=500.0))


@linux_only("X session management (XSMP), which Windows programs do not speak")
def case_session_manager_saved_after_failed(ctx):
    # A checkpoint that saves after one that could not: the message kept
    # for a next start goes, and its save is the run's last, so that a save
    # another window makes after it stands through a close with nothing new.
    app, manager, path, note = failed_checkpoint(ctx)
    os.chmod(path, 0o644)
    manager.checkpoint()
    ctx.session.wait_for(lambda: not os.path.exists(note),
                         "the failed checkpoint's message stayed after a checkpoint saved")
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=500.0))
    saved_elsewhere(path, "Nominal_Length=500", "Nominal_Length=600")
    app.close_window()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=600.0))


@linux_only("X session management (XSMP), which Windows programs do not speak")
def case_session_manager_note_of_another_window(ctx):
    # Once a save has made this window's kept message untrue, a message
    # another window keeps later is that window's: this one's close leaves
    # it for the next start.
    app, _, path, note = failed_checkpoint(ctx)
    os.chmod(path, 0o644)
    app.activate()
    app.enter("length", "600")
    ctx.session.wait_for(lambda: not os.path.exists(note),
                         "the checkpoint's message stayed after a save that succeeded")
    with open(note, "w", encoding="utf-8") as file:
        file.write("Kept by another window.")
    app.close_window()
    check(os.path.isfile(note), "the close took another window's message")
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=600.0))


def saved_elsewhere(path, line, replacement):
    """The settings file as another window saves it: one line changed."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    check(line in text, f"no line {line!r} in {text!r}")
    with open(path, "w", encoding="utf-8") as file:
        file.write(text.replace(line, replacement))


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
    expect(again.read("part_temp", "length"), ["25.00", DEFAULTS_METRIC[INPUTS.index("length")]],
           "next start")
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
    app.taken()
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
    for length, at_once in [("500", False), ("2000", False), ("800", True), ("4000", True)]:
        correction = PART_25_CORRECTIONS[length]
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
    expect(again.read("part_temp", "length"), ["25.00", DEFAULTS_METRIC[INPUTS.index("length")]],
           "next start")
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
    expect(commit_shown(app, "length", "700")[0], PART_25_CORRECTIONS["700"], "the correction for 700")
    save_tried(ctx, folder, seen, late)
    signed_out(ctx, app, late)
    nothing_changed(ctx, folder, saved)
    kept = kept_message(folder)
    check(kept is not None, "no message was kept for the next start, though it had room")
    again = started_after_full_disk(ctx, folder, kept, "next-start-told")
    expect(again.read("part_temp", "length"), ["25.00", "600.000"], "next start")
    again.close_window()

