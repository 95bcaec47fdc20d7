#!/usr/bin/python3
"""Mutation analysis: plants one exact fault at a time in the program's
sources (and in the build settings that shape its behaviour), builds it and
runs the test suite against it. A mutant the tests catch is killed; one they
pass is a survivor, written to the report as a diff.

Where to change is found with libclang (Debian's python3-clang): its
tokens and cursors say exactly where the arithmetic and comparison
operators, the literals, the boolean constants and the statements are, so
each mutant is one change at one place:
  - an operator swapped (+ -, * /, < <=, > >=, == !=, && ||)
  - a number nudged (n -> n + 1) or replaced by 0
  - a string emptied, a boolean flipped
  - a statement removed (an expression statement: a call or an assignment)

Each worker has a copy of the tree and build folders of its own. A mutant
that does not compile is skipped. It is judged by the tests that execute
its lines (coverage measured once per state of the tree): the functions of
the plain Qt Test programs, each run on its own as ctest runs its program,
and the other ctest cases whole, the quickest first, stopping at the first
failure; then, where Qt 6 is installed, by the Qt 6 build's, as CI runs
both: some code only matters under one of them.

    mutants.py --jobs 4 [--only src/dialog/units.cpp] [--limit N]

Survivors listed in tests/mutants-equivalent.txt, with the reason they can
change nothing observable, are reported as equivalent. An entry names its
mutant by file, change and the text around it (the "in:" line the report
gives each survivor), not by line and column, so that it holds when lines
move; an entry whose text is gone is reported as stale on a whole run. A
listed mutant is not judged again (it would run every test that executes
its lines, on both builds, only to survive them), unless
--judge-equivalents asks for it or its entry names more than one mutant
(the same text in several places), which are all judged.
"""
import argparse
import concurrent.futures
import ctypes
import difflib
import filecmp
import glob
import hashlib
import json
import multiprocessing
import os
import re
import shutil
import subprocess
import sys
import threading
import time

# libclang's bindings, imported by main(): --check-equivalents needs none.
ci = None

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# The compiler's own headers for libclang's parse; set with the library.
CLANG_HEADERS = None


def llvm_major(path):
    """The LLVM release a libclang belongs to, from its name or folder."""
    found = re.search(r"llvm-(\d+)|libclang-(\d+)", os.path.realpath(path) if os.path.exists(path) else path)
    return int(found.group(1) or found.group(2)) if found else None


def find_libclang():
    """libclang of the same LLVM release as the Python bindings, which name
    it; then the newest installed one. Returns its path and its compiler
    headers (stddef.h and the like)."""
    named = ci.conf.get_filename()
    candidates = [named]
    major = llvm_major(named)
    if major:
        candidates += sorted(glob.glob(f"/usr/lib/llvm-{major}/lib/libclang.so*"))
        candidates += sorted(glob.glob(f"/usr/lib/*/libclang-{major}.so*"))
    candidates += sorted(glob.glob("/usr/lib/llvm-*/lib/libclang.so*"), key=lambda p: llvm_major(p) or 0, reverse=True)
    for candidate in candidates:
        try:
            ctypes.CDLL(candidate)
        except OSError:
            continue
        major = llvm_major(candidate) or major
        headers = sorted(glob.glob(f"/usr/lib/llvm-{major}/lib/clang/*/include/stddef.h"))
        if headers:
            return candidate, os.path.dirname(headers[-1])
    sys.exit("mutants: no libclang with its compiler headers found (scripts/deps mutants installs them)")


SWAPS = {"+": "-", "-": "+", "*": "/", "/": "*", "<": "<=", "<=": "<", ">": ">=", ">=": ">",
         "==": "!=", "!=": "==", "&&": "||", "||": "&&"}
# Build settings that shape behaviour, mutated as text: (file, text, replacement, what).
SETTINGS = [
    ("resources/CMakeLists.txt", '"--no-compress;--format-version;2"', '"--format-version;2"',
     "the pictures compressed in the resource data"),
    ("resources/CMakeLists.txt", '"--no-compress;--format-version;2"', '"--no-compress;--format-version;1"',
     "resource data format version 1"),
    ("CMakeLists.txt", "-Wall -Wextra -Wpedantic -ffp-contract=off", "-Wall -Wextra -Wpedantic -ffp-contract=fast",
     "fused multiply-add allowed"),
    ("resources/norvale.qrc", "        <file>gui/background@2x.png</file>\n", "",
     "no 2x background picture"),
    ("resources/norvale.qrc", "        <file>icons/norvale@2x.png</file>\n", "",
     "no 2x icon"),
    ("src/CMakeLists.txt", "add_executable(norvale WIN32 app/main.cpp)", "add_executable(norvale app/main.cpp)",
     "not a Windows GUI program"),
]


def context_of(text, start, end):
    """The whole lines the change touches, blanks collapsed, the changed text
    between [[ and ]]: where a mutant is, in words that stay true when lines
    move."""
    line_start = text.rfind("\n", 0, start) + 1
    line_end = text.find("\n", end)
    if line_end < 0:
        line_end = len(text)
    return " ".join((text[line_start:start] + "[[" + text[start:end] + "]]" +
                     text[end:line_end]).split())


class Mutant:
    def __init__(self, path, line, end_line, column, start, end, replacement, what, context):
        self.path, self.line, self.end_line, self.column = path, line, end_line, column
        self.start, self.end, self.replacement, self.what = start, end, replacement, what
        self.context = context

    @property
    def key(self):
        return f"{self.path}:{self.line}:{self.column}: {self.what}"

    @property
    def identity(self):
        """What tests/mutants-equivalent.txt names a mutant by: its file, its
        change and the text around it, not its line and column."""
        return (self.path, self.what, self.context)

    def apply(self, text):
        return text[:self.start] + self.replacement + text[self.end:]


def compile_arguments(build, path):
    with open(os.path.join(build, "compile_commands.json")) as file:
        for entry in json.load(file):
            if os.path.realpath(entry["file"]) == os.path.realpath(path):
                words = entry["command"].split()[1:]
                keep, skip = [], False
                for word in words:
                    if skip:
                        skip = False
                        continue
                    if word in ("-o", "-c"):
                        skip = word == "-o"
                        continue
                    if word.endswith(".cpp"):
                        continue
                    keep.append(word)
                return keep + ["-isystem", CLANG_HEADERS]
    return None


def integer_value(spelling):
    """A C++ integer literal's value: decimal, 0x hex, 0b binary, 0 octal,
    with digit separators and suffixes; None for a spelling it cannot read,
    which is then left alone rather than guessed at."""
    digits = spelling.replace("'", "").rstrip("uUlLzZ")
    try:
        if digits[:2] in ("0x", "0X"):
            return int(digits[2:], 16)
        if digits[:2] in ("0b", "0B"):
            return int(digits[2:], 2)
        if len(digits) > 1 and digits.startswith("0"):
            return int(digits[1:], 8)
        return int(digits, 10)
    except ValueError:
        return None


def offsets(text):
    """The offset of each line's start, for turning line and column into offsets."""
    starts, at = [0], 0
    for line in text.split("\n"):
        at += len(line) + 1
        starts.append(at)
    return starts


def source_mutants(build, relative):
    # The checkout's file is parsed with the flags a build of the checkout
    # compiles it with; the workers' copies are the same text.
    path = os.path.realpath(os.path.join(ROOT, relative))
    arguments = compile_arguments(build, path)
    if arguments is None:
        return []
    with open(path, encoding="utf-8") as file:
        text = file.read()
    data = text.encode("utf-8")
    unit = ci.Index.create().parse(path, args=arguments)
    found = []

    def add(extent, replacement, what):
        start, end = extent.start.offset, extent.end.offset
        original = data[start:end].decode("utf-8")
        if original == replacement:
            return
        first, last = len(data[:start].decode("utf-8")), len(data[:end].decode("utf-8"))
        found.append(Mutant(relative, extent.start.line, extent.end.line, extent.start.column, first, last,
                            replacement, what.format(original=original, replacement=replacement),
                            context_of(text, first, last)))

    for token in unit.get_tokens(extent=unit.cursor.extent):
        if token.location.file is None or os.path.realpath(token.location.file.name) != path:
            continue
        spelling = token.spelling
        kind = token.cursor.kind
        if token.kind == ci.TokenKind.PUNCTUATION and spelling in SWAPS and kind in (
                ci.CursorKind.BINARY_OPERATOR, ci.CursorKind.COMPOUND_ASSIGNMENT_OPERATOR):
            add(token.extent, SWAPS[spelling], "'{original}' -> '{replacement}'")
        elif token.kind == ci.TokenKind.LITERAL and kind == ci.CursorKind.INTEGER_LITERAL:
            value = integer_value(spelling)
            if value is None:
                continue
            add(token.extent, str(value + 1), "{original} -> {replacement}")
            if value != 0:
                add(token.extent, "0", "{original} -> {replacement}")
        elif token.kind == ci.TokenKind.LITERAL and kind == ci.CursorKind.FLOATING_LITERAL:
            add(token.extent, spelling + " + 1", "{original} -> {replacement}")
            add(token.extent, "0.0", "{original} -> {replacement}")
        elif token.kind == ci.TokenKind.LITERAL and kind == ci.CursorKind.STRING_LITERAL and \
                spelling.startswith('"') and spelling != '""':
            add(token.extent, '""', "string {original} emptied")
        elif token.kind == ci.TokenKind.KEYWORD and spelling in ("true", "false") and \
                kind == ci.CursorKind.CXX_BOOL_LITERAL_EXPR:
            # (Only where it is compiled: a branch the preprocessor leaves
            # out, such as Windows code here, has tokens but no cursors.)
            add(token.extent, "false" if spelling == "true" else "true", "{original} -> {replacement}")

    def statements(cursor):
        for child in cursor.get_children():
            if child.location.file is None or os.path.realpath(child.location.file.name) != path:
                continue
            if cursor.kind == ci.CursorKind.COMPOUND_STMT and child.kind in (
                    ci.CursorKind.CALL_EXPR, ci.CursorKind.BINARY_OPERATOR,
                    ci.CursorKind.COMPOUND_ASSIGNMENT_OPERATOR, ci.CursorKind.UNEXPOSED_EXPR,
                    ci.CursorKind.CXX_DELETE_EXPR, ci.CursorKind.UNARY_OPERATOR):
                first = data[child.extent.start.offset:child.extent.end.offset].decode("utf-8")
                # The statement's text is data, not a template: its braces
                # (Field{std::move(kept), ...}) must come through as they are.
                text_of = " ".join(first.split())[:60].replace("{", "{{").replace("}", "}}")
                add(child.extent, "", "statement removed: " + text_of)
            statements(child)

    statements(unit.cursor)
    return found


def setting_mutants():
    found = []
    for relative, original, replacement, what in SETTINGS:
        with open(os.path.join(ROOT, relative), encoding="utf-8") as file:
            text = file.read()
        start = text.find(original)
        if start < 0:
            continue
        line = text.count("\n", 0, start) + 1
        found.append(Mutant(relative, line, line + original.count("\n"), 1, start, start + len(original),
                            replacement, what,
                            context_of(text, start, start + len(original))))
    return found


def run(command, cwd, timeout, env=None):
    """A command's status and its output, or "timeout"."""
    try:
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=timeout, env=env)
        return done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired as stopped:
        output = stopped.stdout or ""
        return "timeout", output.decode(errors="replace") if isinstance(output, bytes) else output


# The cases that read tests/mutants-equivalent.txt or list mutants judge the
# list and the tool, never a mutant: in a mutant's tree they would fail on
# the planted text alone. They run in the clean tree (--check-equivalents).
NEVER_A_VERDICT = re.compile(r"^mutants_")


# The workers' builds go through ccache, in one cache for the run's folder
# with paths taken relative to it: every worker builds the same clean tree,
# so the first one compiles it for all, and a mutant's file compiled again
# once its mutant is gone is found in the cache.
COMPILER_CACHE = ("-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")


def use_compiler_cache(out):
    os.environ.update(CCACHE_DIR=os.path.join(out, "ccache"), CCACHE_BASEDIR=out, CCACHE_NOHASHDIR="1",
                      CCACHE_MAXSIZE="8G")


def configure(tree, build, qt, extra=()):
    cache = os.path.join(build, "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache, encoding="utf-8", errors="replace") as file:
            if "CMAKE_GENERATOR:INTERNAL=Ninja\n" not in file.read():
                # Made by another generator (an earlier version of this
                # tool): made anew.
                shutil.rmtree(build)
    subprocess.run(["cmake", "-S", tree, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", f"-DNORVALE_QT={qt}", *extra], check=True,
                   capture_output=True)


def suite(build):
    """The build's ctest cases: for each, the targets it runs (None: it needs
    the whole build, as the packaging checks install it), its labels, and,
    for a plain test program (its command the program alone, as
    norvale_add_test registers one), how ctest runs it: the command, the
    environment and the folder, so that its functions can be run one by one
    the same way."""
    listed = json.loads(subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True,
                                       text=True, check=True).stdout)
    tests = {}
    for test in listed["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        labels = properties.get("LABELS", [])
        command = list(test.get("command", []))
        words = command + [value.split("=", 1)[-1] for value in properties.get("ENVIRONMENT", [])]
        targets = set()
        for word in words:
            if word.startswith(build + "/") and os.path.isfile(word) and (
                    os.access(word, os.X_OK) or word.endswith(".so")):
                name = os.path.basename(word)
                if name.endswith(".so"):
                    name = name[len("lib"):-len(".so")] if name.startswith("lib") else name[:-len(".so")]
                targets.add(name)
        needs_all = "packaging" in labels or not targets
        # A wrapper, arguments of its own or another property (a skip code,
        # a timeout) and the case is run whole, as ctest runs it.
        plain = (len(command) == 1 and command[0].startswith(build + "/") and
                 set(properties) <= PLAIN_PROPERTIES)
        tests[test["name"]] = {"targets": None if needs_all else sorted(targets), "labels": labels,
                               "plain": plain, "command": command,
                               "environment": properties.get("ENVIRONMENT", []),
                               "modification": properties.get("ENVIRONMENT_MODIFICATION", []),
                               "directory": properties.get("WORKING_DIRECTORY", build)}
    return {name: test for name, test in tests.items() if not NEVER_A_VERDICT.match(name)}


# What a plain test program's case may carry and still be run function by
# function (_BACKTRACE_TRIPLES is ctest's own note of where it was added).
PLAIN_PROPERTIES = {"LABELS", "ENVIRONMENT", "ENVIRONMENT_MODIFICATION", "WORKING_DIRECTORY",
                    "_BACKTRACE_TRIPLES"}


def environment_of(test, extra=None):
    """The environment ctest gives a case: ours, its ENVIRONMENT, then its
    ENVIRONMENT_MODIFICATION operations in order."""
    environment = dict(os.environ)
    for value in test["environment"]:
        key, _, value = value.partition("=")
        environment[key] = value
    for value in test["modification"]:
        key, _, rest = value.partition("=")
        operation, _, value = rest.partition(":")
        current = environment.get(key)
        if operation == "reset":
            if key in os.environ:
                environment[key] = os.environ[key]
            else:
                environment.pop(key, None)
        elif operation == "set":
            environment[key] = value
        elif operation == "unset":
            environment.pop(key, None)
        elif operation in ("string_append", "string_prepend"):
            current = current or ""
            environment[key] = current + value if operation == "string_append" else value + current
        elif operation in ("path_list_append", "path_list_prepend", "cmake_list_append",
                           "cmake_list_prepend"):
            separator = ":" if operation.startswith("path") else ";"
            parts = [current] if current else []
            environment[key] = separator.join(parts + [value] if operation.endswith("append")
                                              else [value] + parts)
        else:
            sys.exit(f"mutants: ENVIRONMENT_MODIFICATION {operation!r} not understood")
    environment.update(extra or {})
    return environment


def test_functions(test, extra=None):
    """The test functions a plain Qt Test program lists (-functions), or
    None where it lists none."""
    status, output = run(test["command"] + ["-functions"], test["directory"], 120, environment_of(test, extra))
    if status != 0:
        return None
    names = [line.strip()[:-2] for line in output.splitlines() if re.fullmatch(r"\s*\w+\(\)\s*", line)]
    return names or None


def run_units(units, parallel):
    """Runs units (name, command, folder, environment, timeout), up to
    parallel at once, in the order given, each a fresh process of its own,
    and stops at the first failure: none starts after it and the running
    ones are ended. Returns the names of those that failed."""
    failed, running = [], {}
    lock = threading.Lock()
    stop = threading.Event()

    def one(unit):
        name, command, folder, environment, timeout = unit
        with lock:
            if stop.is_set():
                return
            process = subprocess.Popen(command, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       start_new_session=True)
            running[process.pid] = process
        timed_out = []

        def too_long():
            with lock:
                if process.pid in running:
                    timed_out.append(True)
                    end_group(process)

        timer = threading.Timer(timeout, too_long)
        timer.start()
        # Waited for without reaping it, so that its id (and its session's)
        # stays its own until whatever it left running is ended too.
        os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOWAIT)
        timer.cancel()
        with lock:
            del running[process.pid]
            end_group(process)
            status = process.wait()
            if (status != 0 or timed_out) and not stop.is_set():
                failed.append(name)
                stop.set()
                for other in running.values():
                    end_group(other)

    with concurrent.futures.ThreadPoolExecutor(max(1, parallel)) as pool:
        list(pool.map(one, units))
    return failed


def end_group(process):
    """Ends a process this tool started and whatever it started in its
    session, by the process's id."""
    try:
        os.killpg(process.pid, 9)
    except ProcessLookupError:
        pass


def copy_tree(tree):
    """A copy of the checkout's files, made the checkout's again by copying
    only the files that differ, with a new time, so that a build of the copy
    sees them (and whatever the checkout goes through meanwhile never
    reaches a build half-way)."""
    files = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, capture_output=True,
                           check=True).stdout.decode().split("\0")
    for relative in filter(None, files):
        source, target = os.path.join(ROOT, relative), os.path.join(tree, relative)
        if not os.path.lexists(source) or (os.path.exists(target) and filecmp.cmp(source, target, False)):
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy(source, target)


# What no test's coverage depends on: the guide, this tool and its list.
NOT_MEASURED = re.compile(r"^(docs/|scripts/mutants|tests/mutants-equivalent.txt)")


def tree_stamp(tree):
    """What a copy of the tree holds, in one hash: the coverage measured on
    it holds for as long as that does."""
    files = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, capture_output=True,
                           check=True).stdout.decode().split("\0")
    digest = hashlib.sha1()
    for relative in sorted(filter(None, files)):
        path = os.path.join(tree, relative)
        if NOT_MEASURED.match(relative) or not os.path.isfile(path):
            continue
        digest.update(relative.encode() + b"\0")
        with open(path, "rb") as file:
            digest.update(file.read() + b"\0")
    return digest.hexdigest()


def executable_lines(build, tree, jobs):
    """The lines of src/ that hold code gcov counts, executed or not, from
    the coverage build's notes alone."""
    def lines_of(notes):
        done = subprocess.run(["gcov", "--json-format", "--stdout", notes], cwd=os.path.dirname(notes),
                              capture_output=True, text=True)
        found = {}
        for report in filter(None, done.stdout.splitlines()):
            for source in json.loads(report).get("files", []):
                path = os.path.realpath(os.path.join(build, source["file"]))
                if path.startswith(os.path.join(tree, "src") + "/"):
                    found.setdefault(os.path.relpath(path, tree), set()).update(
                        line["line_number"] for line in source["lines"])
        return found

    lines = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for found in pool.map(lines_of, glob.glob(os.path.join(build, "**", "*.gcno"), recursive=True)):
            for path, numbers in found.items():
                lines.setdefault(path, set()).update(numbers)
    return {path: sorted(numbers) for path, numbers in lines.items()}


def coverage_map(out, jobs):
    """Which lines of src/ each test executes, from one build with gcov's
    counters, each test run on its own with its counters under a folder of
    its own; with each test's time. A plain test program is measured
    function by function (each function its own run of the program), every
    other case whole. Made again when the tree changed; what a map of the
    same tree lacks is measured and added. A test that fails on the clean
    tree is named, and never judges; a function that fails on its own there
    leaves its program to be judged as a whole case."""
    folder = os.path.join(out, "coverage")
    saved = os.path.join(folder, "coverage.json")
    tree = os.path.join(folder, "tree")
    build = os.path.join(folder, "build")
    runs = os.path.join(folder, "runs")
    copy_tree(tree)
    stamp = tree_stamp(tree)
    known = {}
    if os.path.exists(saved):
        with open(saved, encoding="utf-8") as file:
            known = json.load(file)
    if known.get("stamp") != stamp:
        known = {"stamp": stamp}
        shutil.rmtree(runs, ignore_errors=True)
    known.setdefault("tests", {})
    if known.get("functions_measured") != FUNCTIONS_MEASURED:
        known["functions"] = {}
        known["functions_measured"] = FUNCTIONS_MEASURED
    flags = "--coverage"
    configure(tree, build, 5, [f"-DCMAKE_CXX_FLAGS={flags}", f"-DCMAKE_EXE_LINKER_FLAGS={flags}",
                               f"-DCMAKE_SHARED_LINKER_FLAGS={flags}", f"-DCMAKE_MODULE_LINKER_FLAGS={flags}",
                               "-DCMAKE_BUILD_TYPE=Debug"])
    subprocess.run(["cmake", "--build", build, "--parallel", str(jobs)], check=True, capture_output=True)
    tests = suite(build)

    def counted(prefix):
        """The lines of src/ whose counters a run left under its prefix."""
        lines = {}
        for data in glob.glob(os.path.join(prefix, "**", "*.gcda"), recursive=True):
            notes = data[len(prefix):][:-len(".gcda")] + ".gcno"
            if not os.path.exists(notes):
                continue
            shutil.copy(notes, data[:-len(".gcda")] + ".gcno")
            done = subprocess.run(["gcov", "--json-format", "--stdout", data], cwd=prefix,
                                  capture_output=True, text=True)
            for report in filter(None, done.stdout.splitlines()):
                for source in json.loads(report).get("files", []):
                    path = os.path.realpath(os.path.join(build, source["file"]))
                    if not path.startswith(os.path.join(tree, "src") + "/"):
                        continue
                    relative = os.path.relpath(path, tree)
                    lines.setdefault(relative, set()).update(
                        line["line_number"] for line in source["lines"] if line["count"] > 0)
        return {path: sorted(found) for path, found in lines.items()}

    def measure(unit):
        """A whole case through ctest, or one function of a plain program
        run as ctest runs the program."""
        name, _, function = unit.partition(":")
        prefix = os.path.join(runs, unit.replace(":", "."))
        shutil.rmtree(prefix, ignore_errors=True)
        os.makedirs(prefix)
        # Some cases run as another user.
        os.chmod(prefix, 0o777)
        counters = {"GCOV_PREFIX": prefix, "GCOV_PREFIX_STRIP": "0"}
        trace = prefix + ".processes"
        if function:
            test = tests[name]
            command, where, environment = test["command"] + [function], test["directory"], \
                environment_of(test, counters)
            if STRACE:
                # Whether it starts processes of its own, which may end
                # without writing their counters (_exit, a kill).
                command = [STRACE, "-f", "--seccomp-bpf", "-qq", "-e", "trace=fork,vfork,clone,clone3",
                           "-e", "signal=none", "-o", trace] + command
        else:
            command, where, environment = ["ctest", "-R", f"^{re.escape(name)}$", "--output-on-failure"], \
                build, dict(os.environ, **counters)
        began = time.monotonic()
        status, output = run(command, where, 1800, environment)
        if status != 0:
            shutil.rmtree(prefix)
            os.makedirs(prefix)
            os.chmod(prefix, 0o777)
            began = time.monotonic()
            status, output = run(command, where, 1800, environment)
        seconds = time.monotonic() - began
        lines = counted(prefix)
        print(f"mutants: coverage: {unit} {'passed' if status == 0 else 'FAILED on the clean tree'}, "
              f"{seconds:.1f} s, {sum(len(v) for v in lines.values())} lines", flush=True)
        # A test that runs the program but left no counters at all ran it
        # as a user who cannot write them here.
        blind = not glob.glob(os.path.join(prefix, "**", "*.gcda"), recursive=True)
        measured = {"passed": status == 0, "seconds": seconds, "blind": blind, "lines": lines}
        if function:
            measured["processes"] = starts_processes(trace)
        return unit, measured

    split = {}
    for name in sorted(tests):
        if tests[name]["plain"]:
            if name not in known["functions"]:
                # (Its counters kept apart from every measure's.)
                split[name] = test_functions(tests[name], {"GCOV_PREFIX": os.path.join(runs, "listing"),
                                                           "GCOV_PREFIX_STRIP": "0"})
                if split[name] is None:
                    print(f"mutants: coverage: {name} lists no test functions: judged as a whole case",
                          flush=True)
            else:
                split[name] = list(known["functions"][name])
    wanted = [f"{name}:{function}" for name, functions in split.items() if functions
              and name not in known["functions"] for function in functions]
    wanted += [name for name in sorted(tests) if not split.get(name) and name not in known["tests"]]
    if wanted:
        print(f"mutants: coverage of {len(wanted)} tests and test functions on the clean tree", flush=True)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for unit, measured in pool.map(measure, wanted):
            name, _, function = unit.partition(":")
            if function:
                known["functions"].setdefault(name, {})[function] = measured
            else:
                known["tests"][name] = measured
    # A function that fails alone (it needs one before it, say) leaves its
    # program judged whole, as ctest runs it.
    whole = [name for name, functions in known["functions"].items()
             if not all(f["passed"] for f in functions.values()) and name not in known["tests"]]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for unit, measured in pool.map(measure, whole):
            known["tests"][unit] = measured
    if "executable" not in known:
        known["executable"] = executable_lines(build, tree, jobs)
    with open(saved, "w", encoding="utf-8") as file:
        json.dump(known, file)
    return known


# Bumped when what is kept of a test function changes, so that a map of the
# same tree measured before is measured again.
FUNCTIONS_MEASURED = 2
STRACE = shutil.which("strace")


def starts_processes(trace):
    """Whether a traced run started a process (not a thread); unknown,
    without a trace, counts as yes."""
    if not os.path.exists(trace):
        return True
    with open(trace, encoding="utf-8", errors="replace") as file:
        for line in file:
            if "fork(" in line or (("clone(" in line or "clone3(" in line) and "CLONE_THREAD" not in line):
                return True
    return False


def coverage_units(coverage):
    """What judges a mutant, each with its measure: the functions of the
    plain test programs ("case:function") and the cases run whole. A
    program one of whose functions fails alone on the clean tree is judged
    as its whole case instead of by that function. A function that starts
    processes of its own counts as executing whatever its program does
    (what its processes ran may have left no counters): as its case, but
    run alone."""
    if "units" in coverage:
        return coverage["units"]
    units = coverage["units"] = {}
    for name, measured in coverage["tests"].items():
        functions = coverage["functions"].get(name)
        if not functions or not all(f["passed"] for f in functions.values()):
            units[name] = measured
    for name, functions in coverage["functions"].items():
        whole = {}
        for measured in functions.values():
            for path, lines in measured["lines"].items():
                whole.setdefault(path, set()).update(lines)
        for function, measured in functions.items():
            if not measured["passed"]:
                continue
            if measured.get("processes", True):
                measured = dict(measured, lines={path: sorted(lines) for path, lines in whole.items()})
            units[f"{name}:{function}"] = measured
    return units


def ordered_tests(mutant, coverage, tests):
    """The tests in the order they judge a mutant, each group the quickest
    first: the functions of the plain test programs ("case:function") and
    the cases run whole. Where the mutant's lines hold code gcov counts,
    only the tests that execute those lines can see it (and those whose
    counters were lost): a test that never runs them cannot. A line without
    such code (a declaration, a table the compiler fills in) is judged by
    the tests that execute its file, then the rest. A mutant of a build
    setting has no lines: all judge it, whole."""
    known = coverage_units(coverage)
    lines = set(range(mutant.line, mutant.end_line + 1))
    counted = bool(lines & set(coverage.get("executable", {}).get(mutant.path, ())))
    groups = ([], [], [])
    for case in tests:
        units = [name for name in known if name == case or name.startswith(case + ":")]
        if not mutant.path.startswith("src/"):
            groups[1].append(case)
            continue
        if not units:
            groups[2].append(case)
            continue
        for name in units:
            measured = known[name]
            if not measured["passed"]:
                continue
            if not measured["lines"] and measured.get("blind"):
                # Its counters could not be kept (it runs as another user, or
                # its program is killed): where it runs a program of the
                # build, it may execute anything. A check of the scripts or
                # the files alone runs none.
                if tests[case]["targets"]:
                    groups[1].append(name)
                continue
            executed = set(measured["lines"].get(mutant.path, ()))
            if executed & lines:
                groups[0].append(name)
            elif not counted:
                groups[1 if executed else 2].append(name)

    def quickest(name):
        return known.get(name, {}).get("seconds", 1e9)

    return [sorted(group, key=quickest) for group in groups]


class Worker:
    def __init__(self, folder, jobs, qt6):
        self.folder, self.jobs = folder, jobs
        self.tree = os.path.join(folder, "tree")
        self.builds = [os.path.join(folder, "build")] + ([os.path.join(folder, "build-qt6")] if qt6 else [])
        self.tests = {}
        self.functions = {}

    def prepare(self, jobs=None):
        """The worker's tree made the checkout's again and its builds
        brought up to date, not made anew."""
        copy_tree(self.tree)
        for build, qt in zip(self.builds, (5, 6)):
            configure(self.tree, build, qt, COMPILER_CACHE)
            # A first build is a whole one: more jobs than a mutant's.
            subprocess.run(["cmake", "--build", build, "--parallel", str(jobs or max(self.jobs, 4))], check=True,
                           capture_output=True)
            self.tests[build] = suite(build)
            # What each plain program of this build holds: a function the
            # coverage build named and this one lacks is judged whole.
            self.functions[build] = {name: set(test_functions(test) or ()) for name, test in
                                     self.tests[build].items() if test["plain"]}

    def unit_of(self, build, name):
        """How one test runs against the mutant: a function through its
        program, with the environment and in the folder ctest gives the
        program, or a whole case through ctest; each with a timeout."""
        case, _, function = name.partition(":")
        if function and function in self.functions[build].get(case, ()):
            test = self.tests[build][case]
            return name, test["command"] + [function], test["directory"], environment_of(test), 120
        return case, ["ctest", "-R", f"^{re.escape(case)}$", "--timeout", "120"], build, None, 2400

    def judge_in(self, build, groups, covering_only, path):
        """The verdict of one build, and the test that killed the mutant."""
        tests = self.tests[build]
        built = set()
        for number, group in enumerate(groups):
            group = [name for name in group if name.partition(":")[0] in tests]
            if not group or (covering_only and number == 2):
                continue
            # The quickest test first, on its own, built only as far as it
            # needs: most mutants fall to it, and nothing more is linked or
            # run. Then the rest of the group, a few at once, stopping at the
            # first failure.
            for part in (group[:1], group[1:]):
                if not part:
                    continue
                wanted = set()
                for name in part:
                    targets = tests[name.partition(":")[0]]["targets"]
                    if targets is None:
                        wanted = None
                        break
                    wanted |= set(targets)
                if "all" not in built and (wanted is None or not wanted <= built):
                    command = ["cmake", "--build", build, "--parallel", str(self.jobs)]
                    if wanted is not None:
                        command += ["--target", *sorted(wanted)]
                    if not self.build(command, build):
                        return "not compiled", None
                    built |= wanted if wanted is not None else {"all"}
                units = {}
                for name in part:
                    unit = self.unit_of(build, name)
                    units.setdefault(unit[0], unit)
                failed = run_units(list(units.values()), max(self.jobs, 4))
                if failed:
                    return "killed", ", ".join(failed)
        if not built:
            # No test runs its code: whether it compiles is still judged,
            # on its own object where the build names one.
            objects = self.objects_of(build, path)
            if not self.build(["cmake", "--build", build, "--parallel", str(self.jobs)] + (
                    ["--target", *objects] if objects else []), build):
                return "not compiled", None
        return "survived", None

    @staticmethod
    def build(command, build):
        """Whether the mutant's tree builds. A failed build is tried once
        more a little later: a compiler the system ended (short of memory
        while the workers' tests read large files at once) is no verdict on
        the mutant."""
        for attempt in range(2):
            if attempt:
                time.sleep(10)
            status, _ = run(command, build, 900)
            if status == 0:
                return True
        return False

    def objects_of(self, build, path):
        """The object files the build compiles a source into."""
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as file:
            commands = json.load(file)
        source = os.path.join(self.tree, path)
        objects = []
        for entry in commands:
            words = entry["command"].split()
            if os.path.realpath(entry["file"]) == os.path.realpath(source) and "-o" in words:
                objects.append(words[words.index("-o") + 1])
        return objects

    def judge(self, mutant, groups, covering_only):
        path = os.path.join(self.tree, mutant.path)
        with open(path, encoding="utf-8") as file:
            original = file.read()
        try:
            with open(path, "w", encoding="utf-8") as file:
                file.write(mutant.apply(original))
            for build in self.builds:
                verdict, by = self.judge_in(build, groups, covering_only, mutant.path)
                if verdict != "survived":
                    return verdict, by
            return "survived", None
        finally:
            with open(path, "w", encoding="utf-8") as file:
                file.write(original)
            # The restored file is newer than the mutant's objects.
            os.utime(path)


def diff(mutant):
    with open(os.path.join(ROOT, mutant.path), encoding="utf-8") as file:
        original = file.read()
    return "".join(difflib.unified_diff(original.splitlines(True), mutant.apply(original).splitlines(True),
                                        "a/" + mutant.path, "b/" + mutant.path, n=1))


def equivalents():
    """The mutants tests/mutants-equivalent.txt lists, each by its identity,
    with the reason it can change nothing a user sees. An entry is three
    lines, then a blank one:
        <file>: <change>
          in: <the lines it touches, the changed text between [[ and ]]>
          why: <the reason>"""
    listed = {}
    path = os.path.join(ROOT, "tests", "mutants-equivalent.txt")
    if not os.path.exists(path):
        return listed
    with open(path, encoding="utf-8") as file:
        lines = [line.rstrip("\n") for line in file if not line.startswith("#")]
    entry = []
    for line in lines + [""]:
        if line.strip():
            entry.append(line)
            continue
        if not entry:
            continue
        if (len(entry) != 3 or ": " not in entry[0] or not entry[1].strip().startswith("in: ")
                or not entry[2].strip().startswith("why: ")):
            sys.exit("mutants: an entry of tests/mutants-equivalent.txt is not "
                     "'<file>: <change>', '  in: ...', '  why: ...':\n  " + "\n  ".join(entry))
        file_name, change = entry[0].split(": ", 1)
        context = " ".join(entry[1].strip()[len("in: "):].split())
        listed[(file_name.strip(), change.strip(), context)] = entry[2].strip()[len("why: "):]
        entry = []
    return listed


def check_equivalents():
    """Every entry must name text its file still has, the lines around the
    change as they were: an entry whose place was rewritten is stale, and the
    new code's mutant must be judged afresh. Needs no libclang and no build."""
    def whole_lines(path):
        """Each run of up to 20 whole lines, blanks collapsed, as context_of
        writes them."""
        if not os.path.exists(path):
            return set()
        with open(path, encoding="utf-8") as file:
            lines = file.read().split("\n")
        runs = set()
        for first in range(len(lines)):
            for last in range(first + 1, min(first + 20, len(lines)) + 1):
                runs.add(" ".join(" ".join(lines[first:last]).split()))
        return runs

    stale = []
    runs_of = {}
    for name, change, context in equivalents():
        if name not in runs_of:
            runs_of[name] = whole_lines(os.path.join(ROOT, name))
        plain = context.replace("[[", "", 1).replace("]]", "", 1)
        if "[[" not in context or plain not in runs_of[name]:
            stale.append(f"{name}: {change}\n  in: {context}")
    for entry in stale:
        print(f"mutants: stale entry of tests/mutants-equivalent.txt, its text is gone:\n  {entry}")
    if not stale:
        print("mutants: every entry of tests/mutants-equivalent.txt names text its file has")
    return 1 if stale else 0


def changed_since(commit):
    """The files changed since a commit, committed or not."""
    return set(subprocess.run(["git", "diff", "--name-only", commit, "--"], cwd=ROOT, capture_output=True,
                              text=True, check=True).stdout.split())


class Refusing_Parser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        sys.stderr.write(f"mutants: {message}\n")
        sys.exit(2)


def main():
    parser = Refusing_Parser(prog="scripts/mutants", description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                        help="mutants judged at once")
    parser.add_argument("--threads", type=int, default=2, help="build and test jobs per mutant")
    parser.add_argument("--only", action="append", help="only these source files")
    parser.add_argument("--since", metavar="COMMIT",
                        help="only the files changed since this commit (and not committed)")
    parser.add_argument("--limit", type=int, help="at most this many mutants")
    parser.add_argument("--again", metavar="REPORT",
                        help="only the survivors of an earlier report (build-mutants/report.md): "
                             "the rest of its tallies stand, as long as src/ is unchanged")
    parser.add_argument("--every-test", action="store_true",
                        help="after the tests that execute the mutant's file, the rest too (which "
                             "cannot see a change in code they never run: hours more)")
    parser.add_argument("--resume", action="store_true",
                        help="keep the verdicts of an earlier run cut short on the same tree "
                             "(build-mutants/results.jsonl) and judge the rest")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop (builds nothing)")
    parser.add_argument("--build", metavar="FOLDER",
                        help="with --list: read the compile flags from this configured build of the "
                             "checkout (its compile_commands.json)")
    parser.add_argument("--out", default=os.path.join(ROOT, "build-mutants"))
    parser.add_argument("--judge-equivalents", action="store_true",
                        help="judge the mutants tests/mutants-equivalent.txt lists too, as any other")
    parser.add_argument("--check-equivalents", action="store_true",
                        help="only check that every entry of tests/mutants-equivalent.txt still "
                             "names text in its file, and stop")
    args = parser.parse_args()
    if os.environ.pop("NORVALE_MUTANTS_DEPS", None):
        subprocess.run([os.path.join(ROOT, "scripts", "deps"), "mutants"], check=True)
    if args.check_equivalents:
        return check_equivalents()
    if args.build and not args.list:
        parser.error("--build goes with --list")
    global ci, CLANG_HEADERS
    try:
        import clang.cindex as ci
    except ImportError:
        # Debian's bindings belong to the system's Python, which another
        # python3 on the PATH may not see.
        if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
            os.execv("/usr/bin/python3", ["/usr/bin/python3", os.path.abspath(__file__)] + sys.argv[1:])
        print("mutants: skipped, no libclang Python bindings here (scripts/deps mutants installs them)")
        return 77
    library, CLANG_HEADERS = find_libclang()
    ci.Config.set_library_file(library)
    began = time.monotonic()

    os.makedirs(args.out, exist_ok=True)
    listing = args.build
    if listing is None:
        # The flags come from configuring the checkout; nothing is built.
        listing = os.path.join(args.out, "list")
        configure(ROOT, listing, 5)
    sources = sorted(f for f in subprocess.run(
        ["git", "ls-files", "src/*.cpp"], cwd=ROOT, capture_output=True, text=True, check=True).stdout.split())
    whole = not (args.only or args.since)
    if args.only:
        sources = [os.path.relpath(os.path.realpath(os.path.join(ROOT, f)), ROOT) for f in args.only]
    if args.since:
        changed = changed_since(args.since)
        sources = [f for f in sources if f in changed]
    mutants = []
    # Each file parsed in a process of its own, the files at once.
    with concurrent.futures.ProcessPoolExecutor(os.cpu_count() or 2,
                                                mp_context=multiprocessing.get_context("fork")) as pool:
        for relative, found in zip(sources, pool.map(source_mutants, [listing] * len(sources), sources)):
            if args.list and args.build:
                flags = os.path.exists(os.path.join(ROOT, relative)) and \
                    compile_arguments(listing, os.path.join(ROOT, relative)) is not None
                print(f"mutants: {len(found):4d} in {relative}{'' if flags else ' (not compiled here)'}",
                      flush=True)
            mutants += found
    # A token libclang gives twice (as in a macro's argument) is one mutant.
    unique = {}
    for mutant in mutants:
        unique.setdefault((mutant.path, mutant.start, mutant.end, mutant.replacement), mutant)
    mutants = list(unique.values())
    if whole:
        mutants += setting_mutants()
    elif args.since:
        mutants += [m for m in setting_mutants() if m.path in changed_since(args.since)]
    earlier = None
    if args.again:
        with open(args.again, encoding="utf-8") as file:
            text = file.read()
        survivors = {line[4:].strip() for line in text.splitlines() if line.startswith("### ")}
        earlier = text.splitlines()[2]
        mutants = [mutant for mutant in mutants if mutant.key in survivors]
    if args.limit:
        mutants = mutants[:args.limit]
    print(f"mutants: {len(mutants)} mutants in {len(sources)} files", flush=True)
    if args.list:
        if not args.build:
            for mutant in mutants:
                print(f"{mutant.key}\n    in: {mutant.context}")
        return 0

    # The list of equivalents is checked once, here, on the clean tree.
    stale_text = check_equivalents()
    qt6 = os.path.exists("/usr/lib/x86_64-linux-gnu/cmake/Qt6/Qt6Config.cmake")
    workers = [Worker(os.path.join(args.out, f"worker-{n}"), args.threads, qt6) for n in range(args.jobs)]
    print(f"mutants: preparing {len(workers)} build folders and the coverage of the clean tree", flush=True)
    use_compiler_cache(args.out)
    with concurrent.futures.ThreadPoolExecutor(len(workers) + 1) as pool:
        coverage = pool.submit(coverage_map, args.out, args.jobs * args.threads)
        # The first worker fills the compiler's cache for the others.
        workers[0].prepare(os.cpu_count())
        list(pool.map(Worker.prepare, workers[1:]))
        coverage = coverage.result()
    units = coverage_units(coverage)
    failing = sorted(name for name, test in units.items() if not test["passed"])
    for name in failing:
        print(f"mutants: {name} fails on the clean tree: it judges no mutant", flush=True)
    for name, functions in sorted(coverage["functions"].items()):
        for function in sorted(f for f, measured in functions.items() if not measured["passed"]):
            print(f"mutants: {name}:{function} fails on its own on the clean tree: {name} judges "
                  f"as a whole case", flush=True)
    print(f"mutants: {len(units)} tests judge: {sum(':' in name for name in units)} test functions, "
          f"{sum(':' not in name for name in units)} whole cases", flush=True)
    spawning = sorted(f"{name}:{function}" for name, functions in coverage["functions"].items()
                      for function, measured in functions.items() if measured.get("processes", True))
    if spawning:
        print("mutants: these start processes, whose counters may be lost: each judges what its "
              "program executes: " + ", ".join(spawning), flush=True)
    prepared = time.monotonic()
    tests = dict(sorted(workers[0].tests[workers[0].builds[0]].items()))

    # Verdicts are kept as they come, after a line naming the tree they
    # were reached on, so that a run cut short still tells, and --resume
    # goes on from it.
    results = {}
    kept = os.path.join(args.out, "results.jsonl")
    if args.resume and os.path.exists(kept):
        with open(kept, encoding="utf-8") as file:
            earlier_lines = [json.loads(line) for line in file if line.strip()]
        if earlier_lines and earlier_lines[0].get("stamp") == coverage["stamp"]:
            for line in earlier_lines[1:]:
                results[line["mutant"]] = (line["verdict"], line["by"])
        print(f"mutants: {len(results)} verdicts kept from the earlier run on this tree", flush=True)
    with open(kept, "w", encoding="utf-8") as file:
        file.write(json.dumps({"stamp": coverage["stamp"]}) + "\n")
        for key, (verdict, by) in results.items():
            file.write(json.dumps({"mutant": key, "verdict": verdict, "by": by}) + "\n")
    # The mutants the list names one by one are equivalent without a run.
    listed = equivalents()
    named = {}
    for mutant in mutants:
        named[mutant.identity] = named.get(mutant.identity, 0) + 1
    not_judged = set()
    if not args.judge_equivalents:
        not_judged = {mutant.key for mutant in mutants if named.get(mutant.identity) == 1 and
                      mutant.identity in listed}
    free = list(workers)
    lock = threading.Lock()

    def judge(mutant):
        with lock:
            worker = free.pop()
        began_mutant = time.monotonic()
        try:
            verdict = worker.judge(mutant, ordered_tests(mutant, coverage, tests), not args.every_test)
        finally:
            with lock:
                free.append(worker)
                results[mutant.key] = verdict
                seconds = time.monotonic() - began_mutant
                with open(kept, "a", encoding="utf-8") as file:
                    file.write(json.dumps({"mutant": mutant.key, "verdict": verdict[0], "by": verdict[1],
                                           "seconds": round(seconds, 1)}) + "\n")
                print(f"[{len(results)}/{len(mutants)}] {verdict[0]:12s} {seconds:5.0f} s {mutant.key}"
                      f"{' by ' + verdict[1] if verdict[1] else ''}", flush=True)
        return verdict

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(judge, [mutant for mutant in mutants
                              if mutant.key not in results and mutant.key not in not_judged]))

    tally = {"killed": 0, "survived": 0, "equivalent": 0, "not compiled": 0}
    killers = {}
    lines = []
    for mutant in mutants:
        verdict, by = results.get(mutant.key, ("survived", None))
        if verdict == "survived" and mutant.identity in listed:
            verdict = "equivalent"
        tally[verdict] += 1
        if by:
            for name in by.split(", "):
                killers[name] = killers.get(name, 0) + 1
        if verdict == "survived":
            uncovered = not any(ordered_tests(mutant, coverage, tests)[:2])
            lines += [f"### {mutant.key}", "", f"    in: {mutant.context}", ""] + (
                ["    (no test executes these lines)", ""] if uncovered else []) + [
                "```diff", diff(mutant).rstrip(), "```", ""]
    # On a whole run, an entry that names no mutant is stale: its place was
    # rewritten, and whether the new code's mutant is equivalent is judged
    # afresh.
    stale = []
    if whole and not (args.limit or args.again):
        found = {mutant.identity for mutant in mutants}
        stale = [f"- {name}: {change}, in: {context}"
                 for name, change, context in listed if (name, change, context) not in found]
    minutes = (time.monotonic() - began) / 60
    summary = (f"{len(mutants)} mutants: {tally['killed']} killed, {tally['survived']} survived, "
               f"{tally['equivalent']} equivalent (tests/mutants-equivalent.txt; "
               f"{len(not_judged - set(results))} of them listed one by one and not run), "
               f"{tally['not compiled']} did not compile; {minutes:.1f} minutes "
               f"({(prepared - began) / 60:.1f} of them preparing), {len(workers)} workers of "
               f"{args.threads} jobs{', every test' if args.every_test else ''}")
    if earlier:
        summary = f"the {len(mutants)} survivors of the earlier run ({earlier}) judged again: " + summary
    report = os.path.join(args.out, "report.md")
    with open(report, "w", encoding="utf-8") as file:
        file.write("# Mutation analysis\n\n" + summary + "\n\n")
        file.write("Command: scripts/mutants " + " ".join(sys.argv[1:]) + "\n\n")
        file.write(f"Run: {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, on {os.cpu_count()} cores "
                   f"(load {os.getloadavg()[0]:.0f} at the end), tree {coverage['stamp'][:12]}\n\n")
        if failing:
            file.write("Tests that fail on the clean tree and judged nothing: " + ", ".join(failing) + "\n\n")
        file.write("Kills by test: " + ", ".join(f"{name} {count}" for name, count in
                                                 sorted(killers.items(), key=lambda item: -item[1])) + "\n\n")
        file.write("## Survivors\n\n" + "\n".join(lines))
        if stale:
            file.write("\n## Entries of tests/mutants-equivalent.txt that name no mutant\n\n" +
                       "\n".join(stale) + "\n")
    print(f"mutants: {summary}\nmutants: report in {report}")
    for entry in stale:
        print(f"mutants: stale entry of tests/mutants-equivalent.txt: {entry[2:]}")
    return 1 if tally["survived"] or stale_text else 0


if __name__ == "__main__":
    sys.exit(main())
