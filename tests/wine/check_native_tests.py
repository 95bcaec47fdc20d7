#!/usr/bin/env python3
"""Built on Windows itself (MSVC or MinGW, no Wine), the test programs run
directly. Checked here by configuring the project as the windows-native
preset would (its cache variables, from CMakePresets.json), with the cross
build's compilers and Qt but neither its cross-compiling nor its emulator,
and reading the tests ctest would run:
each unit test of the cross build, each started as the program itself, and
nothing that needs Wine or an X server.

    check_native_tests.py --source DIR --cross-build DIR --toolchain FILE --qt-dir DIR
"""
import argparse
import json
import re
import os
import shutil
import subprocess
import sys
import tempfile


def cmake_arguments(text):
    """The arguments of one CMake command: "quoted", [=[bracketed]=] or bare."""
    arguments = []
    for match in re.finditer(r'"((?:[^"\\]|\\.)*)"|\[(=*)\[(.*?)\]\2\]|([^\s()"]+)', text, re.S):
        if match.group(1) is not None:
            arguments.append(re.sub(r"\\(.)", r"\1", match.group(1)))
        elif match.group(3) is not None:
            arguments.append(match.group(3))
        else:
            arguments.append(match.group(4))
    return arguments


def tests_of(build):
    """Each test's command, from the files ctest reads (which name a test's
    program whether or not it is built yet)."""
    tests = {}
    for root, _, names in os.walk(build):
        if "CTestTestfile.cmake" not in names:
            continue
        with open(os.path.join(root, "CTestTestfile.cmake"), encoding="utf-8") as file:
            text = file.read()
        for match in re.finditer(r"^add_test\((.*)\)\s*$", text, re.M):
            name, *command = cmake_arguments(match.group(1))
            tests[name] = command
    return tests


def main():
    parser = argparse.ArgumentParser(prog="tests/wine/check_native_tests.py",
                                     description=__doc__.split("\n\n")[0])
    for option in ("--source", "--cross-build", "--toolchain", "--qt-dir"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="norvale-native-")
    try:
        return check(args, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check(args, work):
    toolchain = os.path.join(work, "native.cmake")
    with open(toolchain, "w") as file:
        file.write(f"include({args.toolchain})\nunset(CMAKE_CROSSCOMPILING_EMULATOR)\n")
    with open(os.path.join(args.source, "CMakePresets.json"), encoding="utf-8") as file:
        presets = json.load(file)["configurePresets"]
    preset = [preset for preset in presets if preset["name"] == "windows-native"]
    if len(preset) != 1:
        print("check_native_tests: FAILED: CMakePresets.json has no windows-native preset")
        return 1
    variables = [f"-D{name}={value}" for name, value in preset[0].get("cacheVariables", {}).items()]
    build = os.path.join(work, "build")
    result = subprocess.run(["cmake", "-S", args.source, "-B", build, *variables,
                             f"-DCMAKE_TOOLCHAIN_FILE={toolchain}", "-DCMAKE_CROSSCOMPILING=OFF",
                             f"-DQt5_DIR={args.qt_dir}"],
                            capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        print(f"check_native_tests: FAILED: the native configure failed:\n{result.stdout}{result.stderr}")
        return 1
    native = tests_of(build)
    cross = tests_of(args.cross_build)

    failures = []
    wrapped = {name for name, command in cross.items()
               if any(part.endswith("in-fresh-prefix.sh") for part in command) and "--qtest" in command}
    if not wrapped:
        failures.append("the cross build runs no Qt test through the Wine wrapper")
    missing = sorted(wrapped - set(native))
    if missing:
        failures.append(f"the native build leaves out {', '.join(missing)}")
    for name in sorted(wrapped & set(native)):
        command = native[name]
        if not command or os.path.basename(command[0]) != name + ".exe":
            failures.append(f"{name} is not started as the program itself: {command}")
    for name, command in sorted(native.items()):
        joined = " ".join(command)
        if "in-fresh-prefix.sh" in joined or "--wine" in command or "wine" in command:
            failures.append(f"{name} goes through Wine: {joined}")
        if name.startswith("e2e_"):
            failures.append(f"{name} needs an X server, which a Windows machine has not")
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1
    print(f"check_native_tests: passed; natively: {', '.join(sorted(native))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
