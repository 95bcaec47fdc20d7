#!/usr/bin/env python3
"""The Wine wrapper (in-fresh-prefix.sh) returns what the Windows program
returned, and refuses anything that is not a Windows program, which Wine
would otherwise hand to the desktop and report as a success.

    check_wrapper.py WRAPPER EXIT_WITH.exe DLL
"""
import subprocess
import sys


def main(wrapper, exit_with, dll):
    # (what it shows, the wrapper's arguments, its exit code, text it must print)
    table = [
        ("a Windows program's success", [exit_with, "0"], 0, ""),
        ("a Windows program's failure", [exit_with, "1"], 1, ""),
        ("any exit code", [exit_with, "42"], 42, ""),
        ("a Qt test's exit code", ["--qtest", exit_with, "3"], 3, ""),
        ("a profile marked as throwaway", [exit_with, "--marked"], 0, ""),
        ("--unmarked leaves out the mark", ["--unmarked", exit_with, "--marked"], 10, ""),
        ("a Linux program that succeeds", ["/bin/true"], 126, "refusing to run /bin/true"),
        ("a Linux program that fails", ["/bin/false"], 126, "refusing to run /bin/false"),
        ("a script", [sys.argv[0]], 126, "not a Windows program"),
        ("a missing program", ["/nonexistent/program.exe"], 126, "refusing to run"),
        ("a DLL", [dll], 126, "not a program"),
        ("an unknown option", ["--unknown", exit_with, "0"], 2, "unknown option"),
        ("no program", [], 2, "usage"),
    ]
    failures = 0
    for what, arguments, wanted, text in table:
        result = subprocess.run(["bash", wrapper, *arguments], capture_output=True, text=True,
                                timeout=120)
        output = result.stdout + result.stderr
        if result.returncode != wanted or text not in output:
            failures += 1
            print(f"FAIL: {what}: exit code {result.returncode}, expected {wanted}"
                  + (f" and {text!r} in the output" if text else "") + f"; output:\n{output}")
        else:
            print(f"ok: {what}: exit code {wanted}")
    if failures:
        print(f"check_wrapper: {failures} of {len(table)} rows failed")
        return 1
    print("check_wrapper: passed")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
