#!/usr/bin/env python3
"""End-to-end cases: the real Norvale executable in a real X window (Xvfb,
with a small window manager to deliver close requests), driven by keyboard
through xdotool, results read back through the clipboard like a user would,
and the settings file checked after each close.

    e2e.py --exe build/src/norvale --out build/e2e CASE
    e2e.py --wine --exe build-windows/bin/norvale.exe --out build-windows/e2e CASE
    e2e.py [--wine] --list
    e2e.py --displays 200-299 ...   (or NORVALE_DISPLAYS=200-299)

With --wine the Windows program runs under Wine, in a throwaway Wine prefix
of its own: there the home folder is the prefix's user profile. Every
function named case_... in a cases_*.py file beside this one is a case, for
both programs unless marked linux_only or wine_only; --list names the cases
of one program, one a line, and is where ctest takes them from.

The driver (Xvfb, Wine, windows, keys, clipboard, screenshots) is
driver.py; what the cases know of the fields is fields.py.
"""
import argparse
import glob
import importlib
import os
import shutil
import subprocess
import sys

from driver import (DISPLAYS_VARIABLE, MOUNT_NAMESPACE_MARK, SKIPPED, TOOLS, Context, Failure,
                    Session, parse_displays, runs_under)

HERE = os.path.dirname(os.path.abspath(__file__))


def collect_cases():
    """Every case_ function of the case files, by its name without case_."""
    cases = {}
    for path in sorted(glob.glob(os.path.join(HERE, "cases_*.py"))):
        module = importlib.import_module(os.path.splitext(os.path.basename(path))[0])
        for name, function in vars(module).items():
            if name.startswith("case_") and callable(function):
                name = name[len("case_"):]
                if name in cases and cases[name] is not function:
                    raise SystemExit(f"e2e: the case {name} is in two case files")
                cases[name] = function
    return cases


def main():
    parser = argparse.ArgumentParser(prog="tests/e2e/e2e.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe")
    parser.add_argument("--out")
    parser.add_argument("--bellcount", help="the bell counter, for the cases that count beeps")
    parser.add_argument("--wine", action="store_true", help="run the Windows program under Wine")
    parser.add_argument("--displays", metavar="FIRST-LAST",
                        help="the X display numbers a case may take, a taken one skipped "
                             f"(default: ${DISPLAYS_VARIABLE}, else any free one)")
    parser.add_argument("--list", action="store_true", help="name the cases, one a line")
    parser.add_argument("case", nargs="?")
    args = parser.parse_args()
    displays = args.displays if args.displays is not None else os.environ.get(DISPLAYS_VARIABLE)
    try:
        displays = parse_displays(displays)
    except ValueError as error:
        parser.error(str(error))
    all_cases = collect_cases()
    cases = sorted(name for name, case in all_cases.items() if runs_under(case, args.wine))
    if args.list:
        print("\n".join(cases))
        return 0
    if args.case not in cases:
        parser.error(f"the case must be one of {', '.join(cases)}"
                     + (" (under --wine)" if args.wine else ""))
    if not args.exe or not args.out:
        parser.error("--exe and --out are needed to run a case")
    case = all_cases[args.case]
    if getattr(case, "private_mounts", False) and \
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
        session = Session(args.out, args.bellcount, getattr(case, "screen", None), displays)
        context = Context(session, os.path.abspath(args.exe), args.out, args.case, args.wine)
        case(context)
    except Failure as failure:
        print(f"e2e {args.case}: FAILED: {failure}", file=sys.stderr)
        if context and context.current and context.current.process.poll() is None:
            try:
                shot = context.shot("failed")
                context.current.screenshot(shot, settled=False)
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
