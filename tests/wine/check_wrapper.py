#!/usr/bin/env python3
"""The Wine wrapper (in-fresh-prefix.sh) returns what the Windows program
returned, and refuses anything that is not a Windows program, which Wine
would otherwise hand to the desktop and report as a success; started
directly and through the launcher alike.

    check_wrapper.py WRAPPER EXIT_WITH.exe DLL LAUNCHER.exe
"""
import os
import subprocess
import sys


def main(wrapper, exit_with, dll, launcher):
    # (what it shows, the wrapper's arguments, its exit code started directly
    # and through the launcher, text it must print)
    table = [
        ("a Windows program's success", [exit_with, "0"], 0, 0, ""),
        ("a Windows program's failure", [exit_with, "1"], 1, 1, ""),
        ("any exit code", [exit_with, "42"], 42, 42, ""),
        # An exit status holds 8 bits; a code that ends in zero bits still fails.
        ("an exit code past 8 bits", [exit_with, "256"], 1, 1, ""),
        ("a Qt test's exit code", ["--qtest", exit_with, "3"], 3, 3, ""),
        ("arguments with spaces, quotes and none", [exit_with, "--count", 'a "b" c\\', "", "d e"],
         3, 3, ""),
        ("a profile marked as throwaway", [exit_with, "--marked"], 0, 0, ""),
        ("--unmarked leaves out the mark", ["--unmarked", exit_with, "--marked"], 10, 10, ""),
        ("a Linux program that succeeds", ["/bin/true"], 126, 126, "refusing to run /bin/true"),
        ("a Linux program that fails", ["/bin/false"], 126, 126, "refusing to run /bin/false"),
        ("a script", [sys.argv[0]], 126, 126, "not a Windows program"),
        ("a missing program", ["/nonexistent/program.exe"], 126, 126, "refusing to run"),
        ("a DLL", [dll], 126, 126, "not a program"),
        ("an unknown option", ["--unknown", exit_with, "0"], 2, 2, "unknown option"),
        ("no program", [], 2, 2, "usage"),
    ]
    failures = 0
    for mode, launched in (("directly", None), ("through the launcher", launcher)):
        env = dict(os.environ)
        env.pop("NORVALE_WINE_LAUNCHER", None)
        if launched:
            env["NORVALE_WINE_LAUNCHER"] = launched
        for what, arguments, plain, through_launcher, text in table:
            wanted = through_launcher if launched else plain
            result = subprocess.run(["bash", wrapper, *arguments], capture_output=True, text=True,
                                    env=env, timeout=120)
            output = result.stdout + result.stderr
            if result.returncode != wanted or text not in output:
                failures += 1
                print(f"FAIL: {what}, {mode}: exit code {result.returncode}, expected {wanted}"
                      + (f" and {text!r} in the output" if text else "") + f"; output:\n{output}")
            else:
                print(f"ok: {what}, {mode}: exit code {wanted}")
    if failures:
        print(f"check_wrapper: {failures} rows failed")
        return 1
    print("check_wrapper: passed")
    return 0


USAGE = "usage: tests/wine/check_wrapper.py WRAPPER EXIT_WITH.exe DLL LAUNCHER.exe"

if __name__ == "__main__":
    if sys.argv[1:2] in (["-h"], ["--help"]):
        print(USAGE)
        print(__doc__.split("\n\n")[0])
        sys.exit(0)
    if len(sys.argv) != 5 or any(argument.startswith("-") for argument in sys.argv[1:]):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
