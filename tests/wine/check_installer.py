#!/usr/bin/env python3
"""The Windows packages made by cpack from the build. The zip holds exactly
the program's folder. The installer, as a user meets it under Wine in a
throwaway prefix: it shows the licence, installs silently with a Start-menu
entry, the installed program is started, used and closed, then it is
uninstalled, which removes the program and its shortcut and leaves the
user's settings.

    check_installer.py --build build-windows --out build-windows/e2e
"""
import argparse
import glob
import os
import subprocess
import sys
import tempfile
import shutil
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e  # noqa: E402

from e2e import Failure, check, expect  # noqa: E402


def wine(prefix, *command):
    env = dict(os.environ, **prefix.env)
    env.pop("DISPLAY", None)
    result = subprocess.run(["wine", *command], env=env, capture_output=True, text=True, timeout=300)
    # The uninstaller starts a copy of itself and returns at once: wait for
    # every process of the prefix.
    subprocess.run(["wineserver", "--wait"], env=env, timeout=300)
    return result


# The program's folder, in the zip and as installed.
PROGRAM_FILES = sorted(["LICENSE", "bin/norvale.exe", "bin/Qt5Core.dll", "bin/Qt5Gui.dll",
                        "bin/Qt5Widgets.dll", "bin/libgcc_s_seh-1.dll", "bin/libstdc++-6.dll",
                        "bin/libwinpthread-1.dll", "bin/platforms/qwindows.dll"])


def make_packages(build, out):
    folder = os.path.join(out, "packages")
    shutil.rmtree(folder, ignore_errors=True)
    result = subprocess.run(["cpack", "-G", "NSIS;ZIP", "-B", folder], cwd=build, capture_output=True,
                            text=True, timeout=300)
    check(result.returncode == 0, f"cpack could not make the packages:\n{result.stdout}{result.stderr}")
    installers = glob.glob(os.path.join(folder, "Norvale-*-win64.exe"))
    check(len(installers) == 1, f"no installer named Norvale-<version>-win64.exe in {folder}")
    zips = glob.glob(os.path.join(folder, "Norvale-*-win64.zip"))
    check(len(zips) == 1, f"no zip named Norvale-<version>-win64.zip in {folder}")
    scripts = glob.glob(os.path.join(folder, "_CPack_Packages", "*", "NSIS", "project.nsi"))
    check(len(scripts) == 1, "cpack left no installer script to read")
    with open(scripts[0], encoding="utf-8", errors="replace") as file:
        script = file.read()
    check("MUI_PAGE_LICENSE" in script and "LICENSE" in script, "the installer shows no licence page")
    return installers[0], zips[0]


def check_zip(path):
    top = os.path.basename(path)[:-len(".zip")]
    with zipfile.ZipFile(path) as archive:
        names = sorted(name[len(top) + 1:] for name in archive.namelist()
                       if not name.endswith("/"))
        check(all(name.startswith(top + "/") for name in archive.namelist()),
              f"the zip's files are not all in its folder {top}")
    check(names == PROGRAM_FILES, f"the zip holds {names}, expected {PROGRAM_FILES}")
    print(f"zip: {os.path.basename(path)} holds {top}/ with {len(names)} files")


def run_checks(build, out, folder):
    installer, archive = make_packages(build, out)
    check_zip(archive)
    prefix = e2e.Wine_Prefix(folder)
    drive_c = os.path.join(prefix.env["WINEPREFIX"], "drive_c")
    try:
        result = wine(prefix, installer, "/S")
        check(result.returncode == 0, f"the silent install failed with {result.returncode}")
        install_dir = os.path.join(drive_c, "Program Files", "Norvale")
        exe = os.path.join(install_dir, "bin", "norvale.exe")
        installed = sorted(os.path.relpath(os.path.join(root, name), install_dir).replace(os.sep, "/")
                           for root, _, names in os.walk(install_dir) for name in names)
        check(installed == sorted(PROGRAM_FILES + ["Uninstall.exe"]),
              f"installed {installed}, expected the program's folder and Uninstall.exe")
        shortcuts = glob.glob(os.path.join(drive_c, "**", "Start Menu", "Programs", "Norvale", "Norvale.lnk"),
                              recursive=True)
        check(len(shortcuts) == 1, "no Start-menu entry Norvale\\Norvale.lnk")
        print(f"installed: {install_dir}, Start-menu entry {shortcuts[0]}")

        session = e2e.Session(out)
        try:
            app = e2e.Norvale(session, prefix.command("C:\\Program Files\\Norvale\\bin\\norvale.exe", ()),
                              prefix.profile, prefix.env)
            expect(app.read(*e2e.INPUTS), e2e.DEFAULTS_METRIC, "first start of the installed program")
            app.enter("length", "500")
            expect(app.read("correction", "expected"), ["0.000", "500.000"], "results")
            app.close_window()
        finally:
            session.close()
        e2e.check_settings(prefix.profile, True, dict(e2e.DEFAULT_VALUES, Nominal_Length=500.0))
        settings = os.path.join(prefix.profile, ".Norvale", "settings.ini")
        with open(settings, "rb") as file:
            kept = file.read()

        result = wine(prefix, "C:\\Program Files\\Norvale\\Uninstall.exe", "/S")
        check(result.returncode == 0, f"the silent uninstall failed with {result.returncode}")
        check(not os.path.exists(exe), "the uninstaller left norvale.exe")
        check(not any(os.path.exists(path) for path in shortcuts), "the uninstaller left the Start-menu entry")
        check(os.path.isfile(settings), "the uninstaller removed the user's settings")
        with open(settings, "rb") as file:
            check(file.read() == kept, "the uninstaller changed the user's settings")
        print("uninstalled; the user's settings are as they were")
    finally:
        prefix.end()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="norvale-installer-")
    try:
        run_checks(os.path.abspath(args.build), os.path.abspath(args.out), folder)
    except Failure as failure:
        print(f"check_installer: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("check_installer: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
