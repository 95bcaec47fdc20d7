"""Cases on entering values: typing, committing, undo, text a field does not
take, the unit switch, pasting, the keypad and main comma of a German
keyboard, copying a result."""
from driver import beeps_of, check_beeps, check_settings, expect, linux_only
from fields import (DEFAULT_RESULTS_IMPERIAL, DEFAULT_RESULTS_METRIC, DEFAULT_VALUES,
                    DEFAULTS_IMPERIAL, DEFAULTS_METRIC, FIELDS, IMPERIAL_CTE_PAST, IMPERIAL_CTE_TOP,
                    IMPERIAL_LENGTH_PAST, IMPERIAL_LENGTH_TOP, INPUTS, KEYS, METRIC_CTE_OF_TOP,
                    METRIC_LENGTH_OF_TOP, PART_30, RESULT_POINTS, TEMPERATURE_PAST,
                    WINDOW_SIZE)


# A worked example in each unit system: a text for each input, in the tab
# order, and the correction and expected length they give.
METRIC_EXAMPLE = ["22.00", "10.0", "18.50", "23.0", "1200.000"]
# 1200 x (-1.5 x 23 - 2 x 10) / 10^6 = -0.0654 mm.
METRIC_EXAMPLE_RESULTS = ["-0.065", "1199.935"]
IMPERIAL_EXAMPLE = ["70.00", "5.6", "74.50", "6.4", "40.00000"]
# 40 x (6.5 x 6.4 - 2 x 5.6) / 10^6 = 0.001216 inch (in F and uIn/In/F).
IMPERIAL_EXAMPLE_RESULTS = ["0.00122", "40.00122"]


def enter_example(app, texts, results):
    """Enters the texts, one an input in the tab order, and checks the results
    they give."""
    for field, text in zip(INPUTS, texts):
        app.enter(field, text)
    expect(app.read("correction", "expected"), results, "results")


def case_metric_example(ctx):
    app = ctx.start()
    expect(app.geometry(), WINDOW_SIZE, "window size")
    expect(app.read(*INPUTS), DEFAULTS_METRIC, "first start")
    enter_example(app, METRIC_EXAMPLE, METRIC_EXAMPLE_RESULTS)
    app.screenshot(ctx.shot())
    app.close_window()
    values = {"Axis_Temp": 22.0, "Axis_CTE": 10.0, "Part_Temp": 18.5, "Part_CTE": 23.0,
              "Nominal_Length": 1200.0}
    check_settings(ctx.home, True, values)

    again = ctx.start()
    expect(again.read(*INPUTS, "correction", "expected"), METRIC_EXAMPLE + METRIC_EXAMPLE_RESULTS,
           "next start")
    again.press_escape()
    check_settings(ctx.home, True, values)


def case_imperial_example(ctx):
    app = ctx.start()
    app.choose(metric=False)
    expect(app.read(*INPUTS), DEFAULTS_IMPERIAL, "defaults in imperial")
    enter_example(app, IMPERIAL_EXAMPLE, IMPERIAL_EXAMPLE_RESULTS)
    app.screenshot(ctx.shot())
    app.close_window()
    check_settings(ctx.home, False, {"Axis_Temp": (70.0 - 32.0) * 5.0 / 9.0, "Axis_CTE": 5.6 * 9.0 / 5.0,
                                     "Part_Temp": (74.5 - 32.0) * 5.0 / 9.0, "Part_CTE": 6.4 * 9.0 / 5.0,
                                     "Nominal_Length": 40.0 * 25.4})

    # A start from the saved imperial session shows it as it was left.
    again = ctx.start()
    expect(again.read(*INPUTS, "correction", "expected"), IMPERIAL_EXAMPLE + IMPERIAL_EXAMPLE_RESULTS,
           "next start")
    again.screenshot(ctx.shot("restarted"))
    again.close_window()


def case_switch_and_back(ctx):
    app = ctx.start()
    app.choose(metric=False)
    expect(app.read(*INPUTS, "correction", "expected"),
           DEFAULTS_IMPERIAL + DEFAULT_RESULTS_IMPERIAL, "imperial")
    app.choose(metric=True)
    expect(app.read(*INPUTS, "correction", "expected"),
           DEFAULTS_METRIC + DEFAULT_RESULTS_METRIC, "back in metric")
    app.screenshot(ctx.shot())
    app.close_window()
    # Moving through the fields stored nothing: the values are as they were.
    check_settings(ctx.home, True, DEFAULT_VALUES)


# Undo and redo after a commit: what the field shows when it is left is what
# the results are for and what is kept. (field, entry, keys after Return,
# shown, results, key, kept; the temperatures end at their default of 20, so
# no correction)
UNDO_CASES = [
    ("part_temp", "25", ["ctrl+z", "Tab"], "20.00", DEFAULT_RESULTS_METRIC, "Part_Temp", 20.0),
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


# Text a field does not take, then leaving it: the kept value (the default)
# comes back with a beep, and the results are computed from the kept values.
# (field, keys typed after selecting all, kept as shown)
UNFINISHED_CASES = [
    ("part_temp", list(TEMPERATURE_PAST), DEFAULTS_METRIC[INPUTS.index("part_temp")]),
    ("axis_temp", ["minus"], DEFAULTS_METRIC[INPUTS.index("axis_temp")]),
    ("length", ["BackSpace"], DEFAULTS_METRIC[INPUTS.index("length")]),
    ("part_cte", ["1", "5", "0"], DEFAULTS_METRIC[INPUTS.index("part_cte")]),
]


def case_unfinished_entries_give_way(ctx):
    bells = beeps_of(ctx)
    app = ctx.start()
    # A pasted number of 100,000 digits is longer than the field's 32767
    # characters: refused whole, with one beep, and the field keeps its
    # length. (Pasted before anything is copied from the program, which a
    # commit confirmed does: see PASTE_CASES.)
    app.paste("length", "9" * 100000)
    app.keys("Tab")
    app.position = (app.position + 1) % len(FIELDS)
    beeps = 1
    check_beeps(bells, app, beeps, "a huge paste")
    app.enter("axis_cte", "12.5")
    for field, keys, kept in UNFINISHED_CASES:
        app.focus(field)
        app.keys("ctrl+a", *keys)
        app.keys("Tab")
        app.position = (app.position + 1) % len(FIELDS)
        beeps += 1
        check_beeps(bells, app, beeps, f"leaving {field}")
        expect(app.read(field), [kept], f"{field} after leaving it")
    expect(app.read("length"), [DEFAULTS_METRIC[INPUTS.index("length")]], "length after a huge paste")
    # The next commit computes from the kept values.
    app.enter("part_temp", "30")
    expect(app.read("correction", "expected"), PART_30, "results")
    # And Return on text the field does not take gives way too.
    app.enter("axis_temp", TEMPERATURE_PAST)
    check_beeps(bells, app, beeps + 1, f"Return on {TEMPERATURE_PAST}")
    expect(app.read("axis_temp", "correction"), [DEFAULTS_METRIC[INPUTS.index("axis_temp")], PART_30[0]],
           f"after Return on {TEMPERATURE_PAST}")
    app.close_window()
    check_settings(ctx.home, True, dict(DEFAULT_VALUES, Axis_CTE=12.5, Part_Temp=30.0))


def case_imperial_tops_survive_restart(ctx):
    # The imperial tops are what the next start keeps: 55.5 uIn/In/F and
    # 3937.00783 inch come back as they were; one step more is not taken.
    bells = beeps_of(ctx)
    app = ctx.start()
    app.choose(metric=False)
    app.enter("axis_cte", IMPERIAL_CTE_PAST)
    check_beeps(bells, app, 1, IMPERIAL_CTE_PAST)
    app.enter("length", IMPERIAL_LENGTH_PAST)
    check_beeps(bells, app, 2, IMPERIAL_LENGTH_PAST)
    expect(app.read("axis_cte", "length"),
           [DEFAULTS_IMPERIAL[INPUTS.index("axis_cte")], DEFAULTS_IMPERIAL[INPUTS.index("length")]],
           "past the tops")
    app.enter("axis_cte", IMPERIAL_CTE_TOP)
    app.enter("part_cte", IMPERIAL_CTE_TOP)
    app.enter("length", IMPERIAL_LENGTH_TOP)
    check_beeps(bells, app, 2, "the tops")
    app.close_window()
    check_settings(ctx.home, False, dict(DEFAULT_VALUES, Axis_CTE=float(IMPERIAL_CTE_TOP) * 9.0 / 5.0,
                                         Part_CTE=float(IMPERIAL_CTE_TOP) * 9.0 / 5.0,
                                         Nominal_Length=float(IMPERIAL_LENGTH_TOP) * 25.4))
    again = ctx.start()
    expect(again.read("axis_cte", "part_cte", "length"),
           [IMPERIAL_CTE_TOP, IMPERIAL_CTE_TOP, IMPERIAL_LENGTH_TOP], "next start, imperial")
    again.close_window()
    metric = ctx.start()
    metric.choose(metric=True)
    expect(metric.read("axis_cte", "part_cte", "length"),
           [METRIC_CTE_OF_TOP, METRIC_CTE_OF_TOP, METRIC_LENGTH_OF_TOP], "next start, metric")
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


def case_paste_as_typing(ctx):
    kept = dict(DEFAULT_VALUES)
    bells = beeps_of(ctx)
    beeps = 0
    for locale, field, text, shown, refused in PASTE_CASES:
        app = ctx.start(environment={"LANG": locale, "LC_ALL": locale})
        app.paste(field, text)
        app.taken()
        app.keys("Return")
        beeps += refused
        check_beeps(bells, app, beeps, f"pasting {text!r}")
        expect(app.read(field), [shown], f"{field} after pasting {text!r} under {locale}")
        app.close_window()
        kept[KEYS[field]] = float(shown)
        check_settings(ctx.home, True, kept)
    # A blank typed with the space bar is still refused, with a beep,
    # wherever it is typed.
    app = ctx.start()
    app.focus("axis_temp")
    app.keys("ctrl+a", "space", "2", "1", "space")
    app.taken()
    app.keys("Return")
    check_beeps(bells, app, beeps + 2, "typing blanks")
    expect(app.read("axis_temp"), ["21"], "typed with blanks")
    app.close_window()
    check_settings(ctx.home, True, dict(kept, Axis_Temp=21.0))


@linux_only("the result fields' places are those of the Linux window; Wine's fonts move them")
def case_double_click_result(ctx):
    app = ctx.start()
    enter_example(app, METRIC_EXAMPLE, METRIC_EXAMPLE_RESULTS)
    for field, number in zip(("correction", "expected"), METRIC_EXAMPLE_RESULTS):
        x, y = RESULT_POINTS[field]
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


def german_keyboard_case(language, main_comma_shown, main_comma_bells):
    @linux_only("counts bells with a Linux helper (bellcount.cpp), which the cross build does not build")
    def case(ctx):
        ctx.session.run(["setxkbmap", "de"])
        bells = ctx.session.bell_counter()
        app = ctx.start(environment={"LANG": language, "LC_ALL": language})
        app.press("Num_Lock")
        app.focus("length")
        app.press("ctrl+a", "KP_1", "KP_2", "KP_3", "KP_4", "KP_Separator", "KP_5")
        app.taken()
        app.press("Return")
        expect(app.read("length"), ["1234.5"], "typed on the keypad")
        check_beeps(bells, app, 0, "the keypad entry")
        app.focus("length")
        app.press("ctrl+a", "1", "2", "3", "4", "comma", "5")
        app.taken()
        app.press("Return")
        expect(app.read("length"), [main_comma_shown], "typed with the main comma")
        check_beeps(bells, app, main_comma_bells, "the main comma")
        app.screenshot(ctx.shot())
        app.close_window()
        check_settings(ctx.home, True, dict(DEFAULT_VALUES, Nominal_Length=float(main_comma_shown)))
    return case


case_german_keyboard_german_locale = german_keyboard_case("de_DE.UTF-8", "1234.5", 0)
case_german_keyboard_english_locale = german_keyboard_case("en_US.UTF-8", "12345", 1)
