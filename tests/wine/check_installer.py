#!/usr/bin/env python3
"""The Windows packages made by the build, as a user and an administrator
meet them under Wine, each case in a throwaway prefix of its own and
independent of the others.

The zip holds exactly the program's folder. The installer is a 64-bit
program with its own version resource, running as whoever starts it, whose
wizard shows the licence first. It installs silently, for all users or for
the current user only, with the entry Add/Remove Programs shows and a
Start-menu shortcut to the installed program without arguments; the
installed program is started, used and closed, and Qt's log shows it asks
for the DPI awareness its manifest declares; the registered silent
uninstall removes everything but the user's settings, and leaves nothing
in %TEMP%. Installing over an earlier version replaces every file and
leaves one entry, in the same folder or another; an upgrade that cannot be
completed (a full drive, a file in use) leaves the earlier version as it
was, working. While Norvale runs, neither installing over it nor
uninstalling it succeeds, however its folder was spelt; run by a person,
the installer asks to close it. Options are read in any case, a quoted
/D= is taken, the uninstaller runs on its own or with _?=; one kind of
installation at a time; bad options and folders fail with a message.

    check_installer.py --build build-windows --out build-windows/e2e
        [--packages DIR | --make-packages] [--hold-file EXE] [CASE...]

with the cases named at the end of this file; all of them without any.
The packages are the build's (DIR, by default BUILD/packages); with
--make-packages they are made here with cpack first. The zip and the
installer's file are checked by the case "files".
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import driver  # noqa: E402
import fields  # noqa: E402
import nsis_pages  # noqa: E402
import pe_header  # noqa: E402
import resources  # noqa: E402
import shell_link  # noqa: E402

from driver import Failure, check, expect  # noqa: E402

# The program's folder, in the zip and as installed.
PROGRAM_FILES = sorted(["LICENSE", "bin/norvale.exe", "bin/Qt5Core.dll", "bin/Qt5Gui.dll",
                        "bin/Qt5Widgets.dll", "bin/libgcc_s_seh-1.dll", "bin/libstdc++-6.dll",
                        "bin/libwinpthread-1.dll", "bin/platforms/qwindows.dll"])
INSTALLED_FILES = sorted(PROGRAM_FILES + ["Uninstall.exe"])
UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvale"
VENDOR = "The Norvale developers"
# How long one run of the installer or uninstaller may take: a message box
# in a silent run waits for a click, and fails the case rather than hang.
RUN_SECONDS = 120
# The exit code ctest reports as skipped.
SKIPPED = 77

# The two kinds of installation: the options, the folder and Start menu
# (under drive_c), and the registry file of the hive written.
MACHINE = dict(name="for all users", options=["/AllUsers"], folder="Program Files\\Norvale",
               start_menu="ProgramData/Microsoft/Windows/Start Menu/Programs", hive="system.reg")
USER = dict(name="for the current user", options=["/CurrentUser"],
            folder="users\\{user}\\AppData\\Local\\Programs\\Norvale",
            start_menu="users/{user}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs",
            hive="user.reg")


class Machine:
    """A fresh Wine prefix: a Windows computer with one user, an administrator."""

    def __init__(self, folder):
        self.prefix = driver.Wine_Prefix(folder)
        self.root = self.prefix.env["WINEPREFIX"]
        self.drive_c = os.path.join(self.root, "drive_c")
        self.user = os.path.basename(self.prefix.profile)

    def run(self, program, *arguments, wait_for_all=True, seconds=RUN_SECONDS):
        """Runs a Windows program; returns (exit code, its standard error).
        Through the launcher where there is one, which keeps the exit code."""
        env = dict(os.environ, **self.prefix.env)
        env.pop("DISPLAY", None)
        command = self.prefix.command(program, arguments)
        try:
            result = subprocess.run(list(command), env=env, capture_output=True, text=True,
                                    errors="replace", timeout=seconds)
            if wait_for_all:
                # Also for what the program left running (the uninstaller's
                # copy and cmd), and so that Wine writes its registry files.
                subprocess.run(["wineserver", "--wait"], env=env, timeout=seconds)
        except subprocess.TimeoutExpired:
            subprocess.run(["wineserver", "--kill"], env=env, timeout=60)
            raise Failure(f"{program} {' '.join(arguments)} did not end within {seconds} s "
                          "(a message box waiting for a click?)")
        code = result.returncode
        report = getattr(command, "exit_code_file", None)
        if report:
            check(os.path.isfile(report), f"{program} {' '.join(arguments)} ended ({code}) without its exit code")
            with open(report, encoding="ascii") as file:
                code = int(file.read())
            os.remove(report)
        return code, result.stderr.strip()

    def unix_path(self, windows_path):
        check(windows_path[1:3] == ":\\", f"{windows_path!r} is not a full path")
        drive = os.path.realpath(os.path.join(self.root, "dosdevices", windows_path[0].lower() + ":"))
        return os.path.join(drive, *[part for part in windows_path[3:].split("\\") if part])

    def windows_path(self, relative):
        return "C:\\" + relative.format(user=self.user)

    def registry(self, hive):
        return read_registry(os.path.join(self.root, hive))

    def temp_files(self):
        """Whatever is in the user's and Windows' temporary folders."""
        found = []
        for folder in (os.path.join(self.prefix.profile, "Temp"),
                       os.path.join(self.prefix.profile, "AppData", "Local", "Temp"),
                       os.path.join(self.drive_c, "windows", "temp")):
            found += [os.path.join(root, name) for root, folders, names in os.walk(folder)
                      for name in folders + names]
        return sorted(found)

    def end(self):
        self.prefix.end()


def read_registry(path):
    """A Wine registry file as {key: {value name: (type, value)}}."""
    keys = {}
    current = None
    with open(path, encoding="utf-8", errors="replace") as file:
        lines = file.read().replace("\\\n", "").splitlines()
    for line in lines:
        if line.startswith("["):
            current = keys.setdefault(unescape(line[1:line.rindex("]")]), {})
        elif current is not None and line.startswith(("\"", "@")):
            name, value = split_value(line)
            current[name] = value
    return keys


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "t": "\t", "0": "\0"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def split_value(line):
    if line.startswith("@"):
        name, rest = "", line[2:]
    else:
        i = 1
        while line[i] != "\"":
            i += 2 if line[i] == "\\" else 1
        name, rest = unescape(line[1:i]), line[i + 2:]
    if rest.startswith("\""):
        return name, ("REG_SZ", unescape(rest[1:-1]))
    if rest.startswith("dword:"):
        return name, ("REG_DWORD", int(rest[6:], 16))
    return name, ("other", rest)


def windows_argv(command_line):
    """The words Wine has to be given to start exactly this command line: a
    quoted program, then words that hold no quotes."""
    check(command_line.startswith("\""), f"the command {command_line!r} does not quote its program")
    end = command_line.index("\"", 1)
    rest = command_line[end + 1:]
    check("\"" not in rest, f"unexpected quotes in {command_line!r}")
    return [command_line[1:end], *rest.split()]


def installed_files(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/")
                  for root, _, names in os.walk(folder) for name in names)


def norvale_traces(machine):
    """Whatever of Norvale is left on the machine: folders and files under
    drive C (besides the user's settings) and registry keys and values."""
    found = []
    settings = os.path.join(machine.prefix.profile, ".Norvale")
    for root, folders, names in os.walk(machine.drive_c):
        if root.startswith(settings):
            continue
        found += [os.path.join(root, name) for name in folders + names
                  if "norvale" in name.lower() and os.path.join(root, name) != settings
                  and name != "norvale-throwaway-profile"]
    for hive in ("system.reg", "user.reg"):
        for key, values in machine.registry(hive).items():
            if "norvale" in key.lower():
                found.append(f"{hive}: [{key}]")
            found += [f"{hive}: [{key}] {name}" for name, value in values.items()
                      if "norvale" in f"{name}{value[1]}".lower()]
    return found


class Packages:
    """The packages the build makes (packaging/windows), or made here with
    cpack (make)."""

    def __init__(self, build, folder, version, make):
        self.build, self.version, self.folder = build, version, folder
        if make:
            shutil.rmtree(self.folder, ignore_errors=True)
            result = subprocess.run(["cpack", "-G", "NSIS;ZIP", "-B", self.folder], cwd=build,
                                    capture_output=True, text=True, timeout=300)
            check(result.returncode == 0, f"cpack could not make the packages:\n{result.stdout}{result.stderr}")
        self.installer = os.path.join(self.folder, f"Norvale-{version}-win64.exe")
        self.zip = os.path.join(self.folder, f"Norvale-{version}-win64.zip")
        check(os.path.isfile(self.installer), f"no installer Norvale-{version}-win64.exe in {self.folder}")
        check(os.path.isfile(self.zip), f"no zip Norvale-{version}-win64.zip in {self.folder}")
        # What the installer holds (strip stamps each copy with its time).
        self.program_folder = os.path.join(self.folder, "_CPack_Packages", "win64", "NSIS",
                                           f"Norvale-{version}-win64")
        check(os.path.isdir(self.program_folder), f"cpack left no folder {self.program_folder}")

    def earlier(self, out, small=False):
        """An installer of an earlier version, 0.9.0, made in OUT: every file
        of the program's folder different, and one file the new version has
        not. Small, each file is a few bytes (it installs on a drive too
        small for the new version, and cannot run)."""
        tree = os.path.join(out, "earlier")
        shutil.rmtree(tree, ignore_errors=True)
        shutil.copytree(self.program_folder, tree)
        for name in PROGRAM_FILES:
            with open(os.path.join(tree, *name.split("/")), "wb" if small else "ab") as file:
                file.write(f"\0earlier version of {name}".encode())
        with open(os.path.join(tree, "bin", "obsolete.dll"), "wb") as file:
            file.write(b"only in the earlier version")
        config = os.path.join(out, "earlier.cmake")
        with open(config, "w", encoding="utf-8") as file:
            file.write(f'include("{self.build}/CPackConfig.cmake")\n'
                       'set(CPACK_INSTALL_CMAKE_PROJECTS "")\n'
                       f'set(CPACK_INSTALLED_DIRECTORIES "{tree};.")\n'
                       'set(CPACK_STRIP_FILES OFF)\n'
                       # Quicker to make; how it is packed makes no difference here.
                       'set(CPACK_NSIS_COMPRESSOR zlib)\n'
                       'set(CPACK_PACKAGE_VERSION 0.9.0)\n'
                       'set(CPACK_PACKAGE_VERSION_MAJOR 0)\n'
                       'set(CPACK_PACKAGE_VERSION_MINOR 9)\n'
                       'set(CPACK_PACKAGE_VERSION_PATCH 0)\n'
                       'set(CPACK_PACKAGE_FILE_NAME Norvale-0.9.0-win64)\n')
        folder = os.path.join(out, "earlier-package")
        shutil.rmtree(folder, ignore_errors=True)
        result = subprocess.run(["cpack", "--config", config, "-G", "NSIS", "-B", folder], cwd=self.build,
                                capture_output=True, text=True, timeout=300)
        check(result.returncode == 0, f"cpack could not make the earlier installer:\n{result.stdout}{result.stderr}")
        installer = os.path.join(folder, "Norvale-0.9.0-win64.exe")
        check(os.path.isfile(installer), "no earlier installer")
        return Earlier(installer, tree)


class Earlier:
    """An earlier version's installer and the folder it installs."""

    def __init__(self, installer, tree):
        self.installer = installer
        self.files = {}
        for name in installed_files(tree):
            with open(os.path.join(tree, *name.split("/")), "rb") as file:
                self.files[name] = file.read()

    def check_intact(self, machine, kind, folder, what, registry=True):
        """Installed in FOLDER, whole: its files (nothing else in the
        folder, not even an empty one) and, unless not REGISTRY, its entry,
        which is returned."""
        unix = machine.unix_path(folder)
        folders = [os.path.relpath(os.path.join(root, name), unix) for root, names, _ in os.walk(unix)
                   for name in names]
        check(sorted(folders) == ["bin", os.path.join("bin", "platforms")],
              f"{what}: the earlier installation's folder holds the folders {folders}")
        names = installed_files(unix)
        wanted = sorted(list(self.files) + ["Uninstall.exe"])
        check(names == wanted, f"{what}: the earlier installation holds {names}, expected {wanted}")
        for name, content in self.files.items():
            with open(os.path.join(unix, *name.split("/")), "rb") as file:
                check(file.read() == content, f"{what}: the earlier installation's {name} was changed")
        if not registry:
            return None
        entry = registered(machine, kind)
        check(entry.get("DisplayVersion") == ("REG_SZ", "0.9.0"),
              f"{what}: the entry is {entry.get('DisplayVersion')}, not the earlier version's")
        check(entry.get("InstallLocation") == ("REG_SZ", folder), f"{what}: the entry names {entry.get('InstallLocation')}")
        return entry


def check_zip(packages):
    top = os.path.basename(packages.zip)[:-len(".zip")]
    with zipfile.ZipFile(packages.zip) as archive:
        names = sorted(name[len(top) + 1:] for name in archive.namelist()
                       if not name.endswith("/"))
        check(all(name.startswith(top + "/") for name in archive.namelist()),
              f"the zip's files are not all in its folder {top}")
    check(names == PROGRAM_FILES, f"the zip holds {names}, expected {PROGRAM_FILES}")
    print(f"zip: {os.path.basename(packages.zip)} holds {top}/ with {len(names)} files")


def check_installer_file(packages):
    """A 64-bit program, with file properties from the project's version,
    which asks no one for administrator rights who has none."""
    # The header's own fields, not a tool's description of them.
    try:
        header = pe_header.read_header(packages.installer)
    except pe_header.Not_Windows as reason:
        raise Failure(f"the installer is not a Windows program: {reason}")
    check(header == {"format": "PE32+", "machine": "x86-64", "subsystem": "gui", "kind": "executable"},
          f"the installer is {header}")
    info = resources.version_info(packages.installer)
    wanted = {
        "Fixed_FileVersion": packages.version + ".0",
        "Fixed_ProductVersion": packages.version + ".0",
        "FileVersion": packages.version,
        "ProductVersion": packages.version,
        "ProductName": "Norvale",
        "CompanyName": VENDOR,
        "LegalCopyright": "Copyright (c) 2026 the Norvale developers",
        "FileDescription": f"Norvale {packages.version} Setup",
        "OriginalFilename": os.path.basename(packages.installer),
    }
    for name, value in wanted.items():
        check(info.get(name) == value, f"the installer's {name} is {info.get(name)!r}, expected {value!r}")
    # Elevation is asked for only by an installation for all users, by the
    # installer itself: the manifest asks for none.
    uninstaller = os.path.join(os.path.dirname(packages.program_folder), "uninstaller.exe")
    for program in (packages.installer, uninstaller):
        level = resources.manifest(program).get("requestedExecutionLevel")
        check(level == "asInvoker", f"{os.path.basename(program)} asks for {level!r}, not asInvoker: "
              "Windows would ask an administrator to elevate even for an installation for one user")
    print(f"installer: {header['format']} {header['machine']} ({header['subsystem']}), "
          f"version {info['FileVersion']}; it and the uninstaller run as invoked")
    check_licence_page(packages.installer)


def check_licence_page(installer):
    """The wizard's first page is the licence, and shows the LICENSE file,
    as read from the installer's own page data."""
    try:
        pages = nsis_pages.pages(installer)
    except nsis_pages.Not_Nsis as reason:
        raise Failure(f"cannot read the installer's pages: {reason}")
    kinds = [kind for kind, _ in pages]
    check(kinds[:3] == ["license", "directory", "instfiles"],
          f"the installer's pages are {kinds}, not the licence, the folder, the installation")
    with open(os.path.join(HERE, "..", "..", "LICENSE"), encoding="utf-8") as file:
        licence = file.read()
    shown = pages[0][1].replace("\r\n", "\n")
    check(shown.strip() == licence.strip(),
          f"the licence page shows {shown[:60]!r}..., not the LICENSE file")
    print(f"installer: pages {', '.join(kinds)}; the licence page shows LICENSE ({len(licence)} characters)")


def command_words(options):
    """/D= takes the rest of the command line, unquoted, as Windows users
    type it: Wine, given separate words, joins them with single spaces."""
    return [word for option in options
            for word in (option.split(" ") if option[:3].upper() == "/D=" else [option])]


def install(machine, installer, *options, expect_code=0, silent="/S", split=True):
    """A silent install; unless SPLIT, each option one word, which Wine
    quotes when it holds a space."""
    code, errors = machine.run(installer, silent, *(command_words(options) if split else options))
    if expect_code == 0:
        check(code == 0, f"the silent install {silent} {' '.join(options)} failed with {code}: {errors}")
    return code, errors


def registered(machine, kind):
    """The installation's entry in Add/Remove Programs, after checking that
    it is the only one, in the 64-bit view of the right hive."""
    entries = {hive: [key for key in machine.registry(hive) if key.lower().endswith("uninstall\\norvale")]
               for hive in ("system.reg", "user.reg")}
    expect(entries, {"system.reg": [UNINSTALL_KEY] if kind is MACHINE else [],
                     "user.reg": [UNINSTALL_KEY] if kind is USER else []},
           f"the Add/Remove Programs entries, installed {kind['name']}")
    return machine.registry(kind["hive"])[UNINSTALL_KEY]


def check_entry(machine, kind, folder, version):
    entry = registered(machine, kind)
    uninstaller = folder + "\\Uninstall.exe"
    wanted = {
        "DisplayName": ("REG_SZ", "Norvale"),
        "DisplayVersion": ("REG_SZ", version),
        "Publisher": ("REG_SZ", VENDOR),
        "DisplayIcon": ("REG_SZ", folder + "\\bin\\norvale.exe"),
        "InstallLocation": ("REG_SZ", folder),
        "URLInfoAbout": ("REG_SZ", HOMEPAGE),
        "HelpLink": ("REG_SZ", HOMEPAGE),
        "UninstallString": ("REG_SZ", f"\"{uninstaller}\" _?={folder}"),
        "QuietUninstallString": ("REG_SZ", f"\"{uninstaller}\" /S _?={folder}"),
        "NoModify": ("REG_DWORD", 1),
        "NoRepair": ("REG_DWORD", 1),
    }
    for name, value in wanted.items():
        check(entry.get(name) == value, f"Add/Remove Programs {name} is {entry.get(name)}, expected {value}")
    # The installed files only: the folder may hold others.
    size = entry.get("EstimatedSize", ("missing", 0))
    actual = sum(os.path.getsize(os.path.join(machine.unix_path(folder), *name.split("/")))
                 for name in INSTALLED_FILES) / 1024
    check(size[0] == "REG_DWORD" and abs(size[1] - actual) <= 2,
          f"EstimatedSize is {size}, the installed files take {actual:.0f} KiB")
    check(os.path.isfile(machine.unix_path(entry["DisplayIcon"][1])), "DisplayIcon names no file")
    return entry


def check_shortcut(machine, kind, folder):
    """The Start-menu entry starts the installed norvale.exe, without
    arguments, in the installation's folder."""
    start_menu = os.path.join(machine.drive_c, *kind["start_menu"].format(user=machine.user).split("/"))
    path = os.path.join(start_menu, "Norvale", "Norvale.lnk")
    check(os.path.isfile(path), f"no Start-menu entry {path}")
    try:
        link = shell_link.read(path)
    except shell_link.Not_A_Link as reason:
        raise Failure(str(reason))
    program = folder + "\\bin\\norvale.exe"
    check(link["target"].lower() == program.lower(), f"the Start-menu entry starts {link['target']!r}, not {program!r}")
    check(os.path.isfile(machine.unix_path(link["target"])), f"the Start-menu entry's {link['target']} does not exist")
    check(link["arguments"] == "", f"the Start-menu entry gives norvale.exe the arguments {link['arguments']!r}")
    return path


def uninstall(machine, entry, *extra, expect_success=True, command=None):
    """The registered silent uninstall (or COMMAND, a list of words);
    returns (exit code, standard error). A success leaves nothing in the
    temporary folders."""
    if command is None:
        argv = windows_argv(entry["QuietUninstallString"][1])
        # The folder (after _?=) stays last.
        command = argv[:2] + list(extra) + argv[2:]
    temp = machine.temp_files()
    code, errors = machine.run(*command)
    if expect_success:
        check(code == 0, f"the silent uninstall {command} failed with {code}: {errors}")
        left = [name for name in machine.temp_files() if name not in temp]
        check(not left, f"the uninstall {command} left in the temporary folders: {left}")
    return code, errors


# The DPI awareness a manifest declares, as Qt's Windows platform numbers it.
QT_DPI_AWARENESS = {"unaware": 0, "System": 1, "PerMonitor": 2}


def use_installed_program(machine, out, folder):
    """Started from the Start menu's target, used and closed; then started
    once more with Qt logging to its standard error: Qt asks Windows for
    the DPI awareness the manifest already gives and reports no failure."""
    exe = folder + "\\bin\\norvale.exe"
    session = driver.Session(out)
    try:
        app = driver.Norvale(session, machine.prefix.command(exe, ()), machine.prefix.profile, machine.prefix.env)
        expect(app.read(*fields.INPUTS), fields.DEFAULTS_METRIC, "first start of the installed program")
        app.enter("length", "500")
        expect(app.read("correction", "expected"), ["0.000", "500.000"], "results")
        app.close_window()
        driver.check_settings(machine.prefix.profile, True, dict(fields.DEFAULT_VALUES, Nominal_Length=500.0))

        # Wine hands no QT_ variable of Linux to Windows programs; the
        # user's environment in the registry reaches them.
        for name, value in (("QT_FORCE_STDERR_LOGGING", "1"), ("QT_LOGGING_RULES", "qt.qpa.windows.debug=true")):
            code, errors = machine.run("reg", "add", "HKCU\\Environment", "/v", name, "/d", value, "/f")
            check(code == 0, f"cannot set {name} in the prefix: {errors}")
        app = driver.Norvale(session, machine.prefix.command(exe, ()), machine.prefix.profile, machine.prefix.env)
        app.close_window()
        app.output.seek(0)
        log = app.output.read().decode(errors="replace").splitlines()
        for name in ("QT_FORCE_STDERR_LOGGING", "QT_LOGGING_RULES"):
            machine.run("reg", "delete", "HKCU\\Environment", "/v", name, "/f")
    finally:
        session.close()
    declared = resources.manifest(machine.unix_path(exe)).get("dpiAwareness")
    requested = [line.strip() for line in log if "setProcessDpiAwareness" in line]
    check(declared in QT_DPI_AWARENESS and requested == [f"qt.qpa.windows: setProcessDpiAwareness "
                                                         f"{QT_DPI_AWARENESS[declared]}"],
          f"the manifest declares {declared!r}; Qt asked for {requested}")
    failures = [line for line in log if "dpi" in line.lower() and "fail" in line.lower()]
    check(not failures, f"Qt reports: {failures}")
    print(f"Qt asked for the DPI awareness the manifest declares ({declared}) and reported no failure")


def case_install_and_uninstall(packages, out, machine, kind, options, use_program):
    """Installed silently, registered, used, uninstalled: nothing of it is
    left but the user's settings."""
    install(machine, packages.installer, *options)
    folder = machine.windows_path(kind["folder"])
    installed = installed_files(machine.unix_path(folder))
    check(installed == INSTALLED_FILES, f"installed {installed} in {folder}, expected {INSTALLED_FILES}")
    shortcut = check_shortcut(machine, kind, folder)
    entry = check_entry(machine, kind, folder, packages.version)
    traces = [trace for trace in norvale_traces(machine)
              if not trace.startswith((machine.unix_path(folder), os.path.dirname(shortcut)))
              and "uninstall\\norvale" not in trace.lower()]
    check(not traces, f"installed {kind['name']}, it also left {traces}")
    print(f"installed {kind['name']} ({' '.join(options) or 'no option'}): {folder}, entry and Start menu")

    settings = os.path.join(machine.prefix.profile, ".Norvale", "settings.ini")
    if use_program:
        use_installed_program(machine, out, folder)
    else:
        os.makedirs(os.path.dirname(settings))
        with open(settings, "w", encoding="utf-8") as file:
            file.write("[General]\nNominal_Length=500\n")
    with open(settings, "rb") as file:
        kept = file.read()

    uninstall(machine, entry)
    traces = norvale_traces(machine)
    check(not traces, f"the uninstaller left {traces}")
    with open(settings, "rb") as file:
        check(file.read() == kept, "the uninstaller changed or removed the user's settings")
    print(f"uninstalled {kind['name']}: nothing left, the user's settings are as they were")


def case_machine(packages, out, machine):
    case_install_and_uninstall(packages, out, machine, MACHINE, ["/AllUsers"], True)


def case_machine_default(packages, out, machine):
    # An administrator's installation without options is for all users.
    case_install_and_uninstall(packages, out, machine, MACHINE, [], False)


def case_user(packages, out, machine):
    case_install_and_uninstall(packages, out, machine, USER, ["/CurrentUser"], False)


def check_same_files(machine, folder, packages):
    installed = installed_files(machine.unix_path(folder))
    check(installed == INSTALLED_FILES, f"after the upgrade {folder} holds {installed}")
    for name in PROGRAM_FILES:
        with open(os.path.join(machine.unix_path(folder), *name.split("/")), "rb") as file, \
                open(os.path.join(packages.program_folder, *name.split("/")), "rb") as new:
            check(file.read() == new.read(), f"after the upgrade {name} is not the new version's")


def case_upgrade(packages, out, machine):
    """Over an earlier version, for each kind and in the same folder or
    another: every file the new one's, nothing of the earlier one left, one
    entry."""
    earlier = packages.earlier(machine.out).installer
    for kind in (MACHINE, USER):
        for moved in (False, True):
            install(machine, earlier, *kind["options"])
            old_folder = machine.windows_path(kind["folder"])
            check("bin/obsolete.dll" in installed_files(machine.unix_path(old_folder)),
                  "the earlier version did not install")
            check(registered(machine, kind)["DisplayVersion"] == ("REG_SZ", "0.9.0"), "the earlier version's entry")
            folder = machine.windows_path("Other Programs\\Norvale") if moved else old_folder
            install(machine, packages.installer, *kind["options"], *([f"/D={folder}"] if moved else []))
            check_same_files(machine, folder, packages)
            if moved:
                check(not os.path.exists(machine.unix_path(old_folder)),
                      f"the upgrade into another folder left {old_folder}: "
                      f"{installed_files(machine.unix_path(old_folder))}")
            entry = check_entry(machine, kind, folder, packages.version)
            print(f"upgraded 0.9.0 to {packages.version} {kind['name']}"
                  f"{' into ' + folder if moved else ''}: every file new, one entry")
            uninstall(machine, entry)
            traces = norvale_traces(machine)
            check(not traces, f"after the upgrade and the uninstall, left: {traces}")


def case_running(packages, out, machine):
    """While Norvale runs from its folder neither an installation over it
    nor the uninstaller succeeds: silent, each fails with a message and
    leaves the installation as it was."""
    install(machine, packages.installer, "/AllUsers")
    folder = machine.windows_path(MACHINE["folder"])
    exe = machine.unix_path(folder + "\\bin\\norvale.exe")
    entry = registered(machine, MACHINE)

    def snapshot():
        files = {}
        for name in installed_files(machine.unix_path(folder)):
            with open(os.path.join(machine.unix_path(folder), *name.split("/")), "rb") as file:
                files[name] = file.read()
        return files

    before = snapshot()
    session = driver.Session(out)
    try:
        app = driver.Norvale(session, machine.prefix.command(folder + "\\bin\\norvale.exe", ()),
                          machine.prefix.profile, machine.prefix.env)
        app.read("length")
        attempts = [
            ("installing over it", lambda: machine.run(packages.installer, "/S", "/AllUsers",
                                                       wait_for_all=False)),
            ("installing over it into another folder",
             lambda: machine.run(packages.installer, "/S", "/AllUsers", "/D=C:\\Elsewhere\\Norvale",
                                 wait_for_all=False)),
            ("uninstalling it", lambda: machine.run(*windows_argv(entry["QuietUninstallString"][1]),
                                                    wait_for_all=False)),
            ("uninstalling it without _?=", lambda: machine.run(folder + "\\Uninstall.exe", "/S",
                                                                wait_for_all=False)),
        ]
        for what, attempt in attempts:
            code, errors = attempt()
            check(code != 0, f"{what} while it runs succeeded")
            check("Norvale is running" in errors and "norvale.exe" in errors,
                  f"{what} while it runs failed with {code} but said {errors!r}")
            check(snapshot() == before, f"{what} while it runs changed the installed files")
            check(not os.path.exists(machine.unix_path("C:\\Elsewhere")), f"{what} while it runs made a folder")
            print(f"{what} while it runs: exit code {code}, \"{errors}\"")
        app.close_window()
    finally:
        session.close()
    subprocess.run(["wineserver", "--wait"], env=dict(os.environ, **machine.prefix.env), timeout=300)
    check(os.path.isfile(exe), "the installation is gone")
    uninstall(machine, registered(machine, MACHINE))
    check(not norvale_traces(machine), "once Norvale was closed, the uninstaller left files")
    print("closed, then uninstalled")


def case_running_interactive(packages, out, machine):
    """As a person meets it: over a running Norvale the installer asks to
    close it; Cancel ends it with exit code 2 and nothing changed; Retry,
    once Norvale is closed, installs."""
    install(machine, packages.installer, "/AllUsers")
    folder = machine.unix_path(machine.windows_path(MACHINE["folder"]))

    def snapshot():
        files = {}
        for name in installed_files(folder):
            with open(os.path.join(folder, *name.split("/")), "rb") as file:
                files[name] = file.read()
        return files

    before = snapshot()
    session = driver.Session(out)
    try:
        app = driver.Norvale(session, machine.prefix.command(machine.windows_path(MACHINE["folder"])
                                                          + "\\bin\\norvale.exe", ()),
                          machine.prefix.profile, machine.prefix.env)
        app.read("length")

        def setup_windows():
            return session.run(["xdotool", "search", "--onlyvisible", "--name", "^Norvale Setup"],
                               check_rc=False).stdout.split()

        def new_window(known):
            return session.wait_for(lambda: next((w for w in setup_windows() if w not in known), None),
                                    "no new window of the installer")

        def press(window, key):
            session.run(["xdotool", "windowactivate", "--sync", window])
            session.run(["xdotool", "key", key])

        def start_installer():
            errors = tempfile.TemporaryFile(dir=session.runtime)
            process = session.start(["wine", packages.installer], env=dict(session.env, **machine.prefix.env),
                                    stdout=subprocess.DEVNULL, stderr=errors)
            wizard = new_window(set())
            # The licence (I Agree), then the folder (Install).
            press(wizard, "Return")
            press(wizard, "Return")
            return process, errors, wizard, new_window({wizard})

        process, errors, wizard, question = start_installer()
        press(question, "Escape")
        press(new_window({wizard, question}), "Return")
        code = process.wait(60)
        errors.seek(0)
        said = errors.read().decode(errors="replace")
        check(code == 2, f"cancelled over a running Norvale, the installer ended with {code}")
        check("Norvale is running" in said, f"cancelled over a running Norvale, the installer said {said!r}")
        check(snapshot() == before, "cancelled over a running Norvale, the installer changed files")
        print(f"installing over a running Norvale, Cancel: exit code {code}, nothing changed")

        process, errors, wizard, question = start_installer()
        app.close_window()
        press(question, "Return")
        # Then Finish, once the installation is done (until then the
        # wizard's buttons are disabled).
        def finish():
            if process.poll() is None:
                session.run(["xdotool", "windowactivate", "--sync", wizard], check_rc=False)
                session.run(["xdotool", "key", "Return"], check_rc=False)
                time.sleep(0.2)
            return process.poll() is not None

        session.wait_for(finish, "the installer did not finish", seconds=60)
        check(process.returncode == 0, f"after Retry the installer ended with {process.returncode}")
    finally:
        session.close()
    check(installed_files(folder) == INSTALLED_FILES, f"after Retry {folder} holds {installed_files(folder)}")
    print("installing over a running Norvale, Retry once it is closed: installed")


def case_bad_input(packages, out, machine):
    """A mistyped option or a folder that cannot be used fails, with a
    message, before anything is installed; so does a mistyped option to the
    uninstaller."""
    blocker = machine.unix_path("C:\\a file")
    with open(blocker, "w", encoding="utf-8") as file:
        file.write("not a folder")
    cases = [
        (["/S", "/Bogus"], "Unknown option \"/Bogus\""),
        (["/S", "/allusers=yes"], "Unknown option \"/allusers=yes\""),
        (["/S", "/AllUsers", "/CurrentUser"], "not both"),
        (["/S", "/D=C:\\a file\\Norvale"], "Cannot write to the folder C:\\a file\\Norvale"),
        (["/S", "/D=Z:\\proc\\Norvale"], "Cannot write to the folder Z:\\proc\\Norvale"),
        (["/S", "/D=Norvale"], "not a full path"),
        (["/S", "/D="], "names no folder"),
        (["/S", "/D=Q:\\Norvale"], "Cannot write to the folder Q:\\Norvale"),
    ]
    for options, message in cases:
        code, errors = machine.run(packages.installer, *command_words(options))
        check(code != 0, f"the installer {' '.join(options)} succeeded")
        check(message in errors, f"the installer {' '.join(options)} failed with {code} but said {errors!r}")
        traces = norvale_traces(machine)
        check(not traces, f"the installer {' '.join(options)} left {traces}")
        print(f"installer {' '.join(options)}: exit code {code}, \"{errors}\"")
    os.remove(blocker)

    install(machine, packages.installer)
    entry = registered(machine, MACHINE)
    code, errors = uninstall(machine, entry, "/Bogus", expect_success=False)
    check(code != 0 and "Unknown option \"/Bogus\"" in errors,
          f"the uninstaller /Bogus gave {code} and said {errors!r}")
    check(installed_files(machine.unix_path(entry["InstallLocation"][1])) == INSTALLED_FILES,
          "the uninstaller with a mistyped option removed files")
    print(f"uninstaller /S /Bogus: exit code {code}, \"{errors}\"")
    code, errors = uninstall(machine, entry, expect_success=False,
                             command=[entry["InstallLocation"][1] + "\\Uninstall.exe", "/s", "/Bogus"])
    check(code == 2 and "Unknown option \"/Bogus\"" in errors,
          f"the uninstaller on its own, /s /Bogus, gave {code} and said {errors!r}")
    check(installed_files(machine.unix_path(entry["InstallLocation"][1])) == INSTALLED_FILES,
          "the uninstaller on its own with a mistyped option removed files")
    print(f"uninstaller on its own /s /Bogus: exit code {code}, \"{errors}\"")
    uninstall(machine, entry)


def snapshot(machine):
    """What of Norvale the machine holds: the files (with their contents)
    under each folder that has any, and the registry's traces."""
    files = {}
    for trace in norvale_traces(machine):
        if os.path.isfile(trace):
            with open(trace, "rb") as file:
                files[trace] = file.read()
        elif not os.path.isdir(trace):
            files[trace] = None
    return files


def case_switches(packages, out, machine):
    """Options as deployment tools and people type them: in any case, /D=
    quoted whole (as PowerShell passes an argument with spaces) or unquoted
    with spaces; the uninstaller on its own, without _?=, and with _?=
    quoted: each returns its real exit code and leaves nothing behind."""
    # Lower case, which NSIS itself reads as no option: a box asking about
    # it would wait for a click.
    install(machine, packages.installer, "/allusers", silent="/s")
    folder = machine.windows_path(MACHINE["folder"])
    check_shortcut(machine, MACHINE, folder)
    entry = check_entry(machine, MACHINE, folder, packages.version)
    print("installer /s /allusers: installed for all users")
    uninstall(machine, entry, command=[folder + "\\Uninstall.exe", "/s"])
    check(not norvale_traces(machine), f"Uninstall.exe /s on its own left {norvale_traces(machine)}")
    print("Uninstall.exe /s on its own: exit code 0, nothing left, nothing in %TEMP%")

    folder = "C:\\Apps\\Norvale Calc"
    # One word: Wine quotes it, as PowerShell does.
    install(machine, packages.installer, "/CURRENTUSER", f"/D={folder}", split=False)
    entry = check_entry(machine, USER, folder, packages.version)
    check_shortcut(machine, USER, folder)
    print(f"installer /S /CURRENTUSER \"/D={folder}\": installed there")
    uninstall(machine, entry, command=[folder + "\\Uninstall.exe", "/S", f"_?={folder}"])
    check(not norvale_traces(machine), f"Uninstall.exe /S \"_?={folder}\" left {norvale_traces(machine)}")
    print(f"Uninstall.exe /S \"_?={folder}\": exit code 0, nothing left")

    folder = "C:\\Other Apps\\Norvale"
    install(machine, packages.installer, "/currentuser", f"/d={folder}")
    entry = check_entry(machine, USER, folder, packages.version)
    uninstall(machine, entry)
    check(not norvale_traces(machine), f"after /d= unquoted, the uninstall left {norvale_traces(machine)}")
    print(f"installer /S /currentuser /d={folder}: installed there; uninstalled")


def case_kinds(packages, out, machine):
    """One kind of installation at a time: installing for all users over
    one for the current user, or the other way, fails with a message and
    changes nothing."""
    for first, second, said in ((MACHINE, USER, "installed for all users"),
                                (USER, MACHINE, "installed for the current user")):
        install(machine, packages.installer, *first["options"])
        before = snapshot(machine)
        code, errors = install(machine, packages.installer, *second["options"], expect_code=2)
        check(code == 2 and said in errors,
              f"installing {second['name']} over an installation {first['name']} gave {code}, said {errors!r}")
        check(snapshot(machine) == before,
              f"installing {second['name']} over an installation {first['name']} changed something")
        registered(machine, first)
        print(f"{second['options'][0]} over an installation {first['name']}: exit code {code}, \"{errors}\"")
        uninstall(machine, registered(machine, first))
        check(not norvale_traces(machine), f"left {norvale_traces(machine)}")


def case_shared_folder(packages, out, machine):
    """Installed into a folder that holds other files: the entry's size is
    the installed files', and the uninstaller leaves the others."""
    other = machine.unix_path("C:\\Tools\\other.dat")
    os.makedirs(os.path.dirname(other))
    with open(other, "wb") as file:
        file.truncate(50 * 1024 * 1024)
    install(machine, packages.installer, "/CurrentUser", "/D=C:\\Tools")
    entry = check_entry(machine, USER, "C:\\Tools", packages.version)
    print(f"installed into C:\\Tools beside a 50 MB file: EstimatedSize {entry['EstimatedSize'][1]} KiB")
    uninstall(machine, entry)
    left = installed_files(machine.unix_path("C:\\Tools"))
    check(left == ["other.dat"], f"the uninstaller left {left} in C:\\Tools")
    check(os.path.getsize(other) == 50 * 1024 * 1024, "the uninstaller changed the other file")
    check(not norvale_traces(machine), f"left {norvale_traces(machine)}")
    print("uninstalled: the other file is as it was")


def case_dotted_paths(packages, out, machine):
    """A folder given with .. is the folder it names: a Norvale running
    from it is seen, and the uninstaller started from it removes itself."""
    install(machine, packages.installer, "/AllUsers", "/D=C:\\Apps\\..\\Norvale")
    folder = "C:\\Norvale"
    entry = check_entry(machine, MACHINE, folder, packages.version)
    check_shortcut(machine, MACHINE, folder)
    print("installed with /D=C:\\Apps\\..\\Norvale: registered as C:\\Norvale")
    before = snapshot(machine)
    session = driver.Session(out)
    try:
        app = driver.Norvale(session, machine.prefix.command(folder + "\\bin\\norvale.exe", ()),
                          machine.prefix.profile, machine.prefix.env)
        app.read("length")
        for options in (["/AllUsers", "/D=C:\\Apps\\..\\Norvale"], ["/AllUsers", "/D=c:\\norvale\\"]):
            code, errors = machine.run(packages.installer, "/S", *options, wait_for_all=False)
            check(code != 0 and "Norvale is running" in errors,
                  f"installing {' '.join(options)} over a Norvale running from {folder} gave {code}, said {errors!r}")
            check(snapshot(machine) == before, f"installing {' '.join(options)} over a running Norvale changed files")
            print(f"installer /S {' '.join(options)} while it runs from {folder}: exit code {code}, \"{errors}\"")
        app.close_window()
    finally:
        session.close()
    subprocess.run(["wineserver", "--wait"], env=dict(os.environ, **machine.prefix.env), timeout=300)
    uninstall(machine, entry)
    check(not norvale_traces(machine), f"left {norvale_traces(machine)}")

    install(machine, packages.installer, "/AllUsers", "/D=C:\\Windows\\System32\\..\\..\\Norvale")
    entry = check_entry(machine, MACHINE, folder, packages.version)
    # Its folder spelt otherwise than the program's own.
    uninstall(machine, entry, command=[folder + "\\Uninstall.exe", "/S", "_?=c:\\windows\\..\\NORVALE\\"])
    check(not norvale_traces(machine), f"the uninstall with _?= spelt otherwise left {norvale_traces(machine)}")
    print("installed with /D=C:\\Windows\\System32\\..\\..\\Norvale, uninstalled with "
          "_?=c:\\windows\\..\\NORVALE\\: nothing left")


def case_held_file(packages, out, machine):
    """A file of the earlier installation held open by another program
    (without sharing its deletion): neither the uninstall nor an upgrade
    changes anything; once it is closed, both work."""
    check(HOLD_FILE is not None, "no --hold-file program")
    earlier = packages.earlier(machine.out, small=True)
    install(machine, earlier.installer, "/AllUsers")
    folder = machine.windows_path(MACHINE["folder"])
    entry = earlier.check_intact(machine, MACHINE, folder, "installed")
    env = dict(os.environ, **machine.prefix.env)
    held = folder + "\\bin\\Qt5Core.dll"
    holder = subprocess.Popen(["wine", HOLD_FILE, held], env=env, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    # While the holder runs, Wine's server does not end: each run is waited
    # for alone, and the registry (which Wine writes out when its server
    # ends) is read once the holder has ended.
    try:
        line = holder.stdout.readline().strip()
        check(line == "holding", f"the holder said {line!r}")
        attempts = [
            ("the uninstall", lambda: machine.run(*windows_argv(entry["QuietUninstallString"][1]),
                                                  wait_for_all=False)),
            ("the upgrade", lambda: machine.run(packages.installer, "/S", "/AllUsers", wait_for_all=False)),
        ]
        for what, attempt in attempts:
            code, errors = attempt()
            check(code == 2 and "Qt5Core.dll" in errors and "in use" in errors,
                  f"{what} with Qt5Core.dll held open gave {code}, said {errors!r}")
            earlier.check_intact(machine, MACHINE, folder, f"after {what} with a file held open", registry=False)
            print(f"{what} with Qt5Core.dll held open: exit code {code}, \"{errors}\"")
    finally:
        holder.stdin.close()
        holder.wait(60)
    subprocess.run(["wineserver", "--wait"], env=env, timeout=300)
    earlier.check_intact(machine, MACHINE, folder, "once the file was closed")
    install(machine, packages.installer, "/AllUsers")
    check_same_files(machine, folder, packages)
    uninstall(machine, check_entry(machine, MACHINE, folder, packages.version))
    check(not norvale_traces(machine), f"left {norvale_traces(machine)}")
    print("closed: the earlier version is as it was; the upgrade and the uninstall work")


# The drive the full-drive case installs on: room for the small earlier
# version, not for the new one.
SMALL_DRIVE_MB = 12


def case_full_drive(packages, out, machine):
    """An upgrade on a drive without room for the new version fails with a
    message and leaves the earlier version whole and working. Runs in a
    private mount namespace (main), on a small tmpfs mapped as drive D:."""
    earlier = packages.earlier(machine.out, small=True)
    mount_point = os.path.join(machine.out, "drive-d")
    os.makedirs(mount_point)
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={SMALL_DRIVE_MB}m", "norvale-small-drive",
                             mount_point], capture_output=True, text=True)
    check(result.returncode == 0, f"cannot mount a small drive: {result.stderr.strip()}")
    try:
        os.symlink(mount_point, os.path.join(machine.root, "dosdevices", "d:"))
        folder = "D:\\Norvale"
        machine.drive_d = mount_point
        install(machine, earlier.installer, "/AllUsers", f"/D={folder}")
        entry = earlier.check_intact(machine, MACHINE, folder, "installed on D:")
        code, errors = install(machine, packages.installer, "/AllUsers", expect_code=2)
        check(code == 2 and errors.startswith("Norvale setup: ") and "\n" not in errors,
              f"the upgrade on a full drive gave {code}, said {errors!r}")
        earlier.check_intact(machine, MACHINE, folder, "after the upgrade on a full drive")
        print(f"upgrade on a {SMALL_DRIVE_MB} MB drive: exit code {code}, \"{errors}\"; the earlier version is whole")
        uninstall(machine, entry)
        left = [os.path.join(root, name) for root, folders, names in os.walk(mount_point) for name in folders + names]
        check(not left, f"the uninstall left {left} on D:")
        check(not norvale_traces(machine), f"left {norvale_traces(machine)}")
        print("the earlier version's uninstaller removed it")
    finally:
        machine.end()
        subprocess.run(["umount", mount_point], check=False)


def project_version(build):
    """The version the build gives its packages, the project's."""
    with open(os.path.join(build, "CPackConfig.cmake"), encoding="utf-8") as file:
        for line in file:
            if line.startswith("set(CPACK_PACKAGE_VERSION \""):
                return line.split("\"")[1]
    raise Failure("the build's CPackConfig.cmake gives no version")


CASES = {
    "machine": case_machine,
    "machine_default": case_machine_default,
    "user": case_user,
    "upgrade": case_upgrade,
    "running": case_running,
    "running_interactive": case_running_interactive,
    "bad_input": case_bad_input,
    "switches": case_switches,
    "kinds": case_kinds,
    "shared_folder": case_shared_folder,
    "dotted_paths": case_dotted_paths,
    "held_file": case_held_file,
    "full_drive": case_full_drive,
}
# Cases that need a private mount namespace, where main starts them.
PRIVATE_MOUNTS = {"full_drive"}
HOLD_FILE = None
HOMEPAGE = None


def project_homepage():
    """The homepage, as the project sets it once (the top CMakeLists.txt)."""
    with open(os.path.join(HERE, "..", "..", "CMakeLists.txt"), encoding="utf-8") as file:
        for line in file:
            if line.strip().startswith("HOMEPAGE_URL "):
                return line.split("\"")[1]
    raise Failure("the top CMakeLists.txt sets no HOMEPAGE_URL")


def main():
    global HOLD_FILE, HOMEPAGE
    parser = argparse.ArgumentParser(prog="tests/wine/check_installer.py",
                                     description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--packages", help="the build's packages (default BUILD/packages)")
    parser.add_argument("--make-packages", action="store_true", help="make the packages with cpack first")
    parser.add_argument("--hold-file", help="the Windows program that holds a file open")
    parser.add_argument("cases", nargs="*", metavar="CASE", help=", ".join(["files", *CASES]))
    args = parser.parse_args()
    unknown = [name for name in args.cases if name not in CASES and name != "files"]
    if unknown:
        parser.error(f"unknown cases {unknown}; the cases are files, {', '.join(CASES)}")
    cases = args.cases or ["files", *CASES]
    if PRIVATE_MOUNTS & set(cases) and os.environ.get("NORVALE_PRIVATE_MOUNTS") != "1":
        # The whole run, Wine's server too, in a mount namespace of its own.
        if subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                          capture_output=True).returncode != 0:
            print("check_installer: no private mount namespace here; skipped", file=sys.stderr)
            return SKIPPED
        os.environ["NORVALE_PRIVATE_MOUNTS"] = "1"
        return subprocess.run(["unshare", "--mount", "--propagation", "private", sys.executable,
                               os.path.abspath(__file__), *sys.argv[1:]]).returncode
    HOLD_FILE = args.hold_file
    folder = tempfile.mkdtemp(prefix="norvale-installer-")
    try:
        HOMEPAGE = project_homepage()
        build = os.path.abspath(args.build)
        packages = Packages(build, os.path.abspath(args.packages or os.path.join(build, "packages")),
                            project_version(args.build), args.make_packages)
        for name in cases:
            if name == "files":
                check_zip(packages)
                check_installer_file(packages)
                continue
            machine = Machine(os.path.join(folder, name))
            machine.out = os.path.join(folder, name)
            try:
                CASES[name](packages, os.path.abspath(args.out), machine)
            finally:
                machine.end()
    except Failure as failure:
        print(f"check_installer: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("check_installer: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
