"""Cases on the window itself: its size and style, its icon, its layout
under Qt's own options, its drawing at higher resolutions, what a screen
reader reads of it, and that it draws without OpenGL."""
import json
import math
import os
import shutil
import subprocess
import sys

from driver import SOURCE_DIR, Failure, check, check_settings, expect, linux_only, screen
from fields import AXIS_22, DEFAULT_VALUES, DEFAULTS_METRIC, INPUTS, SPOKEN_FIELDS, WINDOW_SIZE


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
    # Both temperatures at their default of 20: no correction.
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
    expect(app.geometry(), WINDOW_SIZE, "window size")
    expect(app.read(*INPUTS), DEFAULTS_METRIC, "fields")
    app.enter("axis_temp", "22.00")
    expect(app.read("correction", "expected"), AXIS_22, "results")
    shot = ctx.shot()
    app.screenshot(shot)
    check(brightness(ctx.session, shot, WINDOW_SIZE[0] - 60, 470) < 60, "-reverse did not mirror the layout")
    check(brightness(ctx.session, shot, 60, 470) > 180, "-reverse did not mirror the layout")
    app.close_window()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Axis_Temp=22.0))

    plain = ctx.start("--unknown-option", "value")
    expect(plain.read(*INPUTS), ["22.00"] + DEFAULTS_METRIC[1:], "fields")
    shot = ctx.shot("plain")
    plain.screenshot(shot)
    check(brightness(ctx.session, shot, 60, 470) < 60, "the picture is not at the left")
    plain.close_window()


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

    @screen("2048x1536x24")
    def case(ctx):
        # The window at 96 dpi first, as the measure of the scaled one.
        plain = ctx.start()
        expect(plain.geometry(), WINDOW_SIZE, "window size at 96 dpi")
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
        wanted_width, wanted_height = (size * factor for size in WINDOW_SIZE)
        check(abs(width - wanted_width) <= 1 and abs(height - wanted_height) <= 1,
              f"window is {width}x{height} at {dpi} dpi, expected {wanted_width:g}x{wanted_height:g}")
        shot = ctx.shot()
        app.screenshot(shot)
        expect(app.read(*INPUTS), DEFAULTS_METRIC, "fields")
        app.enter("length", "1200")
        # Both temperatures at their default of 20: no correction.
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
            ctx.session.run(["convert", shot, "-resize", "{}x{}!".format(*WINDOW_SIZE), shrunk])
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
