"""Cases on what is kept when the program ends: Escape, the close request,
signals, kill -9 after a commit, several windows on one settings file, and
settings files written by other tools."""
import os
import signal
import time

from driver import (check, check_settings, expect, linux_only, read_settings, settings_text,
                    wait_for_saved)
from fields import DEFAULT_VALUES, DEFAULTS_METRIC, INPUTS, PART_25_LENGTH_500, TEMPERATURE_PAST


def case_escape_keeps_entries(ctx):
    app = ctx.start()
    app.enter("part_temp", "25")
    app.enter("length", "500")
    expect(app.read("correction", "expected"), PART_25_LENGTH_500, "results")
    app.screenshot(ctx.shot())
    app.press_escape()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=500.0))
    again = ctx.start()
    expect(again.read("part_temp", "length"), ["25.00", "500.000"], "next start")
    again.close_window()


# Escape with an entry typed but neither committed nor left: the entry is
# finished as leaving the field would: taken, or giving way to what the run
# before kept. (typed, kept as saved)
ESCAPE_CASES = [("25", 25.0), (TEMPERATURE_PAST, 25.0), ("-", 25.0), ("", 25.0)]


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


def signal_case(number):
    @linux_only("a POSIX signal; Windows asks a program to end with a message to its window")
    def case(ctx):
        # Entries committed, then the request to end, as at logout or Ctrl+C.
        app = ctx.start()
        app.enter("part_temp", "25")
        app.enter("length", "500")
        # Read back as a user sees them: the keys have reached the program.
        expect(app.read("correction", "expected"), PART_25_LENGTH_500, "results")
        app.end_with_signal(number)
        check_settings(ctx.home, True, dict(DEFAULT_VALUES, Part_Temp=25.0, Nominal_Length=500.0))
        again = ctx.start()
        expect(again.read("part_temp", "length"), ["25.00", "500.000"], "next start")
        again.close_window()
    return case


case_signal_term = signal_case(signal.SIGTERM)
case_signal_int = signal_case(signal.SIGINT)
case_signal_hup = signal_case(signal.SIGHUP)


# What a user commits, then the program killed a moment later; the next start
# shows it. (field or "imperial", text typed, the line saved, the fields shown
# at the next start with the field's text: 1234.5 mm are 48.60236 inches, and
# 7.5 uIn/In/F is 13.5 um/m/C)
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
        # Axis_CTE and Part_Temp, not in the file, at their defaults.
        expect(app.read(*INPUTS), ["21.50", DEFAULTS_METRIC[INPUTS.index("axis_cte")],
                                   DEFAULTS_METRIC[INPUTS.index("part_temp")], "13.0", "250.000"], what)
        app.enter("part_temp", "25")
        app.close_window()
        # Saved in the encoding it was written in, its lines as they were.
        saved = settings_text(ctx.home)
        check(saved.startswith(utf16_text("[General]", little_endian)),
              f"{what}: not kept in its UTF-16: {saved[:40]!r}")
        check(saved == utf16_text(text.replace("[General]" + line_end, "[General]" + line_end
                                               + f"Axis_CTE={DEFAULT_VALUES['Axis_CTE']:g}"
                                               + line_end + "Part_Temp=25"
                                               + line_end), little_endian),
              f"{what}: saved as {saved!r}")
        entries = sorted(os.listdir(os.path.dirname(path)))
        check(entries == sorted(["settings.ini"] + kept), f"{what}: the settings folder holds {entries}")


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

