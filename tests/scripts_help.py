#!/usr/bin/env python3
"""Every command of the tree answers --help and -h with its usage line and
exit code 0, and an option it does not take with its usage on the standard
error stream and exit code 2, both before doing anything.

    scripts_help.py --source SOURCE_DIR [--skip PATH]...

The commands are the files with a #! line in scripts/ and .ci/, the shell
scripts in tests/ and the Python drivers in tests/wine/. Each runs in a copy of those folders, with a home,
temporary and cache folder of its own, and with the tools a script's work
would start (apt-get, sudo, cmake, wine, ...) replaced by stubs that record
being started and fail. So a script that starts its work anyway is caught
by the stubs or by a file it leaves, and changes nothing outside the copy.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

# What a script's work starts first: the package tools, the build, the
# tests' and gates' tools, the Windows leg's, the chroot's and the
# pictures'.
TRIPWIRES = """apt apt-get apt-cache sudo dpkg dpkg-query dpkg-deb localedef
cmake ctest cpack make ninja gcc g++ cc c++ clang-format clang-tidy valgrind
git taskset nice xvfb-run Xvfb dbus-run-session xdotool
wine wine64 wineboot wineserver makensis x86_64-w64-mingw32-g++-posix
debootstrap unshare chroot mount umount setpriv rsvg-convert""".split()

TIME_LIMIT = 60


def commands(source, skipped):
    found = []
    for folder, pattern in (("scripts", None), (".ci", None), ("tests", ".sh"), ("tests/wine", ".py"),
                            ("tests/e2e", ".py")):
        for root, dirs, files in os.walk(os.path.join(source, folder)):
            dirs[:] = sorted(d for d in dirs if d != "__pycache__")
            for name in sorted(files):
                if pattern and not name.endswith(pattern):
                    continue
                path = os.path.join(root, name)
                rel = os.path.relpath(path, source)
                with open(path, "rb") as file:
                    first = file.readline().decode("utf-8", "replace")
                # Without a #! line a file is sourced by the scripts, not run.
                if first.startswith("#!") and rel not in skipped and (rel, first[2:].split()) not in found:
                    found.append((rel, first[2:].split()))
    return found


def interpreter(shebang):
    if os.path.basename(shebang[0]) == "env":
        shebang = shebang[1:]
    if os.path.basename(shebang[0]).startswith("python"):
        return [sys.executable]
    return shebang


def snapshot(root):
    state = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            state[os.path.relpath(path, root)] = (info.st_mode, info.st_size, info.st_mtime_ns)
    return state


def run(argv, cwd, env):
    process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = process.communicate(timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
        return None, out.decode(errors="replace"), err.decode(errors="replace")
    finally:
        # Whatever the script left running in its session ends with it.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return process.returncode, out.decode(errors="replace"), err.decode(errors="replace")


def usage_line(lines, rel):
    return any(line == f"usage: {rel}" or line.startswith(f"usage: {rel} ") for line in lines)


def main():
    parser = argparse.ArgumentParser(prog="tests/scripts_help.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--skip", action="append", default=[], metavar="PATH",
                        help="a command, by its path in the tree, to leave out")
    arguments = parser.parse_args()
    source = os.path.realpath(arguments.source)
    found = commands(source, set(arguments.skip))
    if not found:
        print("scripts_help: no command found under", source, file=sys.stderr)
        return 1

    failures = []
    with tempfile.TemporaryDirectory(prefix="norvale-scripts-help-") as work:
        tree = os.path.join(work, "tree")
        for folder in ("scripts", ".ci", "tests"):
            shutil.copytree(os.path.join(source, folder), os.path.join(tree, folder), symlinks=True,
                            ignore=shutil.ignore_patterns("__pycache__"))
        stubs = os.path.join(work, "stubs")
        os.mkdir(stubs)
        marks = os.path.join(work, "started")
        for name in TRIPWIRES:
            stub = os.path.join(stubs, name)
            with open(stub, "w") as file:
                file.write('#!/bin/sh\necho "$(basename "$0") $*" >>"$NORVALE_TRIPWIRE_MARKS"\nexit 97\n')
            os.chmod(stub, 0o755)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("NORVALE_", "WINE", "DISPLAY", "QT_"))}
        for folder in ("home", "tmp", "cache"):
            os.mkdir(os.path.join(work, folder))
        env.update(PATH=stubs + os.pathsep + env.get("PATH", "/usr/bin:/bin"), HOME=os.path.join(work, "home"),
                   TMPDIR=os.path.join(work, "tmp"), NORVALE_CACHE=os.path.join(work, "cache"),
                   NORVALE_TRIPWIRE_MARKS=marks,
                   # Python's own cache of the modules a script imports is
                   # not the script's doing.
                   PYTHONDONTWRITEBYTECODE="1")
        watched = snapshot(work)

        def check(rel, argv, expect_code, where_usage):
            code, out, err = run(argv, tree, env)
            said = f"{rel} {argv[-1]}"
            if code is None:
                failures.append(f"{said}: still running after {TIME_LIMIT} s")
            elif code != expect_code:
                failures.append(f"{said}: exit code {code}, not {expect_code}\n{err.strip()}")
            # --help starts with the usage line; a refusal may say why first.
            text = out if where_usage == "out" else err
            lines = text.splitlines()[:1] if where_usage == "out" else text.splitlines()
            if not usage_line(lines, rel):
                where = "output does not start with" if where_usage == "out" else "error has no"
                failures.append(f"{said}: the standard {where} 'usage: {rel}':\n{text.strip()[:400]}")
            if where_usage == "err" and out.strip():
                failures.append(f"{said}: wrote to the standard output:\n{out.strip()[:400]}")
            if os.path.exists(marks):
                with open(marks) as file:
                    failures.append(f"{said}: started its work: {file.read().strip()}")
                os.remove(marks)
            now = snapshot(work)
            if now != watched:
                changed = sorted(set(now.items()) ^ set(watched.items()))
                failures.append(f"{said}: changed files: {sorted({path for path, _ in changed})[:10]}")
                return False
            return True

        for rel, shebang in found:
            run_it = interpreter(shebang) + [rel]
            for argv, code, where in ((run_it + ["--help"], 0, "out"), (run_it + ["-h"], 0, "out"),
                                      (run_it + ["--no-such-option"], 2, "err")):
                if not check(rel, argv, code, where):
                    watched = snapshot(work)
            print(f"checked: {rel}")

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
