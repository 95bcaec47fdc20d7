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
that does not compile is skipped. The unit tests judge first, and stop at
the first failure; a mutant they pass is judged by the rest of the suite
(the end-to-end cases and the packaging checks), then, where Qt 6 is
installed, by the whole suite of the Qt 6 build, as CI runs both: some code
only matters under one of them.

    mutants.py --jobs 4 [--only src/dialog/units.cpp] [--limit N]

Survivors listed in tests/mutants-equivalent.txt, with the reason they can
change nothing observable, are reported as equivalent. An entry names its
mutant by file, change and the text around it (the "in:" line the report
gives each survivor), not by line and column, so that it holds when lines
move; an entry whose text is gone is reported as stale on a whole run.
"""
import argparse
import concurrent.futures
import ctypes
import difflib
import glob
import json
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
    def __init__(self, path, line, column, start, end, replacement, what, context):
        self.path, self.line, self.column = path, line, column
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


def offsets(text):
    """The offset of each line's start, for turning line and column into offsets."""
    starts, at = [0], 0
    for line in text.split("\n"):
        at += len(line) + 1
        starts.append(at)
    return starts


def source_mutants(worker, relative):
    # The worker's copy is parsed, with the flags its build compiles it with;
    # it is the same text as the checkout's.
    path = os.path.realpath(os.path.join(worker.tree, relative))
    arguments = compile_arguments(worker.build, path)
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
        found.append(Mutant(relative, extent.start.line, extent.start.column, first, last,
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
            value = int(spelling.rstrip("uUlL"), 0)
            add(token.extent, str(value + 1), "{original} -> {replacement}")
            if value != 0:
                add(token.extent, "0", "{original} -> {replacement}")
        elif token.kind == ci.TokenKind.LITERAL and kind == ci.CursorKind.FLOATING_LITERAL:
            add(token.extent, spelling + " + 1", "{original} -> {replacement}")
            add(token.extent, "0.0", "{original} -> {replacement}")
        elif token.kind == ci.TokenKind.LITERAL and kind == ci.CursorKind.STRING_LITERAL and \
                spelling.startswith('"') and spelling != '""':
            add(token.extent, '""', "string {original} emptied")
        elif token.kind == ci.TokenKind.KEYWORD and spelling in ("true", "false"):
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
                add(child.extent, "", "statement removed: " + " ".join(first.split())[:60])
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
        found.append(Mutant(relative, line, 1, start, start + len(original), replacement, what,
                            context_of(text, start, start + len(original))))
    return found


def run(command, cwd, timeout):
    try:
        return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return "timeout"


class Worker:
    def __init__(self, folder, jobs):
        self.folder, self.jobs = folder, jobs
        self.tree = os.path.join(folder, "tree")
        self.build = os.path.join(folder, "build")
        self.build6 = os.path.join(folder, "build-qt6")
        self.qt6 = os.path.exists("/usr/lib/x86_64-linux-gnu/cmake/Qt6/Qt6Config.cmake")

    def prepare(self):
        if os.path.isdir(self.tree):
            shutil.rmtree(self.tree)
        files = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, capture_output=True,
                               check=True).stdout.decode().split("\0")
        for relative in filter(None, files):
            target = os.path.join(self.tree, relative)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, relative), target)
        for build, qt in [(self.build, 5)] + ([(self.build6, 6)] if self.qt6 else []):
            subprocess.run(["cmake", "-S", self.tree, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                            "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", f"-DNORVALE_QT={qt}"], check=True,
                           capture_output=True)
            subprocess.run(["cmake", "--build", build, "--parallel", str(self.jobs)], check=True,
                           capture_output=True)

    def judge_in(self, build):
        if run(["cmake", "--build", build, "--parallel", str(self.jobs)], build, 600) != 0:
            return "not compiled"
        unit = run(["ctest", "-L", "unit", "--stop-on-failure", "--timeout", "120",
                    "--parallel", str(self.jobs)], build, 900)
        if unit != 0:
            return "killed"
        rest = run(["ctest", "-LE", "unit", "--stop-on-failure", "--parallel", str(self.jobs)],
                   build, 1800)
        return "killed" if rest != 0 else "survived"

    def judge(self, mutant):
        path = os.path.join(self.tree, mutant.path)
        with open(path, encoding="utf-8") as file:
            original = file.read()
        try:
            with open(path, "w", encoding="utf-8") as file:
                file.write(mutant.apply(original))
            for build in [self.build] + ([self.build6] if self.qt6 else []):
                verdict = self.judge_in(build)
                if verdict != "survived":
                    return verdict
            return "survived"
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 4),
                        help="mutants judged at once")
    parser.add_argument("--threads", type=int, default=4, help="build and test jobs per mutant")
    parser.add_argument("--only", action="append", help="only these source files")
    parser.add_argument("--limit", type=int, help="at most this many mutants")
    parser.add_argument("--again", metavar="REPORT",
                        help="only the survivors of an earlier report (build-mutants/report.md): "
                             "the rest of its tallies stand, as long as src/ is unchanged")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop")
    parser.add_argument("--out", default=os.path.join(ROOT, "build-mutants"))
    parser.add_argument("--check-equivalents", action="store_true",
                        help="only check that every entry of tests/mutants-equivalent.txt still "
                             "names text in its file, and stop")
    args = parser.parse_args()
    if args.check_equivalents:
        return check_equivalents()
    global ci, CLANG_HEADERS
    import clang.cindex as ci
    library, CLANG_HEADERS = find_libclang()
    ci.Config.set_library_file(library)

    os.makedirs(args.out, exist_ok=True)
    workers = [Worker(os.path.join(args.out, f"worker-{n}"), args.threads)
               for n in range(1 if args.list else args.jobs)]
    print(f"mutants: preparing {len(workers)} build folders", flush=True)
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(Worker.prepare, workers))

    sources = args.only or sorted(f for f in subprocess.run(
        ["git", "ls-files", "src/*.cpp"], cwd=ROOT, capture_output=True, text=True, check=True).stdout.split())
    mutants = []
    for relative in sources:
        mutants += source_mutants(workers[0], relative)
    if not args.only:
        mutants += setting_mutants()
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
        for mutant in mutants:
            print(f"{mutant.key}\n    in: {mutant.context}")
        return 0

    results = {}
    free = list(workers)
    lock = threading.Lock()
    started = time.monotonic()

    def judge(mutant):
        with lock:
            worker = free.pop()
        try:
            verdict = worker.judge(mutant)
        finally:
            with lock:
                free.append(worker)
                results[mutant.key] = verdict
                print(f"[{len(results)}/{len(mutants)}] {verdict:12s} {mutant.key}", flush=True)
        return verdict

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(judge, mutants))

    listed = equivalents()
    tally = {"killed": 0, "survived": 0, "equivalent": 0, "not compiled": 0}
    lines = []
    for mutant in mutants:
        verdict = results[mutant.key]
        if verdict == "survived" and mutant.identity in listed:
            verdict = "equivalent"
        tally[verdict] += 1
        if verdict == "survived":
            lines += [f"### {mutant.key}", "", f"    in: {mutant.context}", "", "```diff",
                      diff(mutant).rstrip(), "```", ""]
    # On a whole run, an entry that names no mutant is stale: its place was
    # rewritten, and whether the new code's mutant is equivalent is judged
    # afresh.
    stale = []
    if not (args.only or args.limit or args.again):
        found = {mutant.identity for mutant in mutants}
        stale = [f"- {name}: {change}, in: {context}"
                 for name, change, context in listed if (name, change, context) not in found]
    minutes = (time.monotonic() - started) / 60
    summary = (f"{len(mutants)} mutants: {tally['killed']} killed, {tally['survived']} survived, "
               f"{tally['equivalent']} equivalent (tests/mutants-equivalent.txt), "
               f"{tally['not compiled']} did not compile; {minutes:.1f} minutes")
    if earlier:
        summary = f"the {len(mutants)} survivors of the earlier run ({earlier}) judged again: " + summary
    report = os.path.join(args.out, "report.md")
    with open(report, "w", encoding="utf-8") as file:
        file.write("# Mutation analysis\n\n" + summary + "\n\n## Survivors\n\n" + "\n".join(lines))
        if stale:
            file.write("\n## Entries of tests/mutants-equivalent.txt that name no mutant\n\n" +
                       "\n".join(stale) + "\n")
    print(f"mutants: {summary}\nmutants: report in {report}")
    for entry in stale:
        print(f"mutants: stale entry of tests/mutants-equivalent.txt: {entry[2:]}")
    return 1 if tally["survived"] else 0


if __name__ == "__main__":
    sys.exit(main())
