"""What the end-to-end cases know of the dialog's fields: their order,
captions, settings keys, first-start texts, and the result texts worked out
from those defaults. A change to a field (a default, a range, a caption, a
key, a new input) is made here, once, and the cases follow.

The results are written out as the window shows them, never computed here
from the program's own formula: each says where it comes from. The
correction is

    length x ((part temp - 20) x part CTE - (axis temp - 20) x axis CTE) / 10^6

in mm (metric) or inches (imperial), shown to 3 or 5 decimals; the expected
length is the nominal length plus the correction.
"""
import collections

TITLE = "Norvale Version 1.0"

# One row per input, in the dialog's order from the top.
#   name      the driver's name for the field (what cases pass to enter, read)
#   key       its settings key in [General]
#   caption   the accessible name, as a screen reader says it
#   default   the stored (metric) value at the first start
#   metric    the text shown for the default in metric
#   imperial  the same default shown in imperial: 20 C is 68 F; 10 and 11.5
#             um/m/C are 5.6 and 6.4 uIn/In/F (x 5/9, to 1 decimal); 1000 mm
#             is 39.37008 inches (/ 25.4, to 5 decimals)
#   words     its unit in words: (metric, imperial)
Input = collections.namedtuple("Input", "name key caption default metric imperial words")

TEMPERATURE_WORDS = ("degrees Celsius", "degrees Fahrenheit")
CTE_WORDS = ("micrometres per metre per degree Celsius", "micro-inches per inch per degree Fahrenheit")
LENGTH_WORDS = ("millimetres", "inches")

INPUT_TABLE = [
    Input("axis_temp", "Axis_Temp", "Axis Temperature", 20.0, "20.00", "68.00", TEMPERATURE_WORDS),
    Input("axis_cte", "Axis_CTE", "Axis Expansion Coefficient", 10.0, "10.0", "5.6", CTE_WORDS),
    Input("part_temp", "Part_Temp", "Part Temperature", 20.0, "20.00", "68.00", TEMPERATURE_WORDS),
    Input("part_cte", "Part_CTE", "Part Expansion Coefficient", 11.5, "11.5", "6.4", CTE_WORDS),
    Input("length", "Nominal_Length", "Nominal Measurement Length", 1000.0, "1000.000", "39.37008",
          LENGTH_WORDS),
]
# The two results below the inputs: (name, caption).
RESULT_TABLE = [("correction", "Correction"), ("expected", "Expected Measurement Length")]

INPUTS = [row.name for row in INPUT_TABLE]
RESULTS = [name for name, _ in RESULT_TABLE]
# Tab stops from the checked radio button: the unit choice, the inputs, the
# results, then round to the unit choice again.
FIELDS = ["units"] + INPUTS + RESULTS
KEYS = {row.name: row.key for row in INPUT_TABLE}
# Every key the program saves: the unit choice and each input's.
SETTINGS_KEYS = {"Units_Metric"} | set(KEYS.values())

DEFAULTS_METRIC = [row.metric for row in INPUT_TABLE]
DEFAULTS_IMPERIAL = [row.imperial for row in INPUT_TABLE]
DEFAULT_VALUES = {row.key: row.default for row in INPUT_TABLE}
# The seven fields as a screen reader names them, with their units in words
# (metric, imperial); the results are in the length's unit.
SPOKEN_FIELDS = ([(row.caption, *row.words) for row in INPUT_TABLE]
                 + [(caption, *LENGTH_WORDS) for _, caption in RESULT_TABLE])

# The window at 96 dpi, as the dialog's layout makes it: a field more or less
# changes its height.
WINDOW_SIZE = (851, 585)
# Where the result fields are in the window at 96 dpi (the middle of their
# numbers): a field added above them moves them down.
RESULT_POINTS = {"correction": (645, 240), "expected": (645, 268)}

# The results at the defaults: both temperatures at 20, so no correction.
DEFAULT_RESULTS_METRIC = ["0.000", "1000.000"]
DEFAULT_RESULTS_IMPERIAL = ["0.00000", "39.37008"]

# Part at 25 C and length 500 mm, the rest at their defaults:
# 500 x (5 x 11.5 - 0 x 10) / 10^6 = 0.02875 mm.
PART_25_LENGTH_500 = ["0.029", "500.029"]
# Part at 30 C, the rest at their defaults: 1000 x 10 x 11.5 / 10^6 = 0.115 mm.
PART_30 = ["0.115", "1000.115"]
# Axis at 22 C, the rest at their defaults: -1000 x 2 x 10 / 10^6 = -0.020 mm.
AXIS_22 = ["-0.020", "999.980"]
# Part at 25 C with these lengths (mm), the rest at their defaults:
# length x 5 x 11.5 / 10^6, to 3 decimals.
PART_25_CORRECTIONS = {"500": "0.029", "2000": "0.115", "800": "0.046", "4000": "0.230",
                       "700": "0.040"}

# The tops the fields take (the validators' ranges), and the next step above
# each, which is refused with a beep: 55.5 uIn/In/F is 99.9 um/m/C (the
# metric top; 55.6 would be 100.08), 3937.00783 inches are 99999.998882 mm
# (under the metric top of 99999.999; 3937.00784 would be 99999.999136).
IMPERIAL_CTE_TOP, IMPERIAL_CTE_PAST = "55.5", "55.6"
IMPERIAL_LENGTH_TOP, IMPERIAL_LENGTH_PAST = "3937.00783", "3937.00784"
# The same tops read back in metric at the next start, to the field's
# decimals: 55.5 x 9/5 = 99.9, 3937.00783 x 25.4 = 99999.998882.
METRIC_CTE_OF_TOP, METRIC_LENGTH_OF_TOP = "99.9", "99999.999"
# A temperature the fields do not take: over their top of 99.99.
TEMPERATURE_PAST = "150"
