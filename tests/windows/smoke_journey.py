#!/usr/bin/env python3
"""The installed planner on Windows semantics, under Wine, with real input.

The installer runs silently in a fresh Wine folder, for this user and then for all users over an
older version; a plan with a name outside the code page is opened through the .bwproj
association (`wine start`); one task is selected with the pointer and deleted with the Delete
key; the autosave is read back from disk; a second plan opened the same way goes to the running
planner; an edit made just before the session ends (log-off) is written and the planner ends;
the installed command-line tool makes a PDF with as many pages as this machine's tool says the
plan has; the silent uninstall removes the program and the association and leaves the plans and
the data folder.

    smoke_journey.py --setup Balkwerk-Setup-V.exe --older-setup OLD.exe --cli LINUX_CLI \
        --fixture PLAN.bwproj --work DIR
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import Desktop, Failure, wait_for  # noqa: E402

# Wine starts its services on the first run of a fresh folder: far slower than the planner.
SLOW = 240


def check(condition, what):
    if not condition:
        raise Failure(what)
    print(f"  ok: {what}")


def one_task_fewer(path, before):
    """The plan on disk when it holds one task fewer than `before`, else None."""
    try:
        doc = json.load(open(path, encoding="utf-8"))
    except (OSError, ValueError):
        return None
    return doc if len(doc["tasks"]) == len(before["tasks"]) - 1 else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", required=True)
    parser.add_argument("--older-setup", required=True, help="the same program as version 0.9.0")
    parser.add_argument("--cli", required=True, help="this machine's balkwerk-cli")
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    d = Desktop().start()
    env = dict(d.env)
    env.update(WINEPREFIX=os.path.join(args.work, "wine"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")

    def wine(*argv, timeout=SLOW, **kwargs):
        return subprocess.run(["wine", *argv], env=env, capture_output=True, timeout=timeout,
                              **kwargs)

    try:
        subprocess.run(["wineboot", "--init"], env=env, capture_output=True, timeout=SLOW)
        # For this user only: no administrator needed, the user's own programs folder.
        wine(args.setup, "/S", "/CurrentUser")
        users = glob.glob(os.path.join(env["WINEPREFIX"], "drive_c/users/*/AppData/Local"))
        users = [u for u in users if "/Public/" not in u]
        check(len(users) == 1, "one Wine user")
        user_dir = os.path.dirname(os.path.dirname(users[0]))
        own = os.path.join(user_dir, "AppData/Local/Programs/Balkwerk")
        check(os.path.isfile(os.path.join(own, "Balkwerk.exe")),
              "the silent install for this user put Balkwerk.exe in the user's own programs folder")
        association = wine("reg", "query", r"HKCU\Software\Classes\.bwproj").stdout.decode(
            "utf-8", "replace")
        check("Balkwerk.Project" in association, "with the .bwproj association for this user")
        wine(os.path.join(own, "Verwijderen.exe"), "/S", "/CurrentUser")
        wait_for(lambda: not os.path.exists(os.path.join(own, "Balkwerk.exe")),
                 "the uninstall for this user", timeout=60)

        # For all users, as an IT department installs it, over an older version. (Wine reads
        # associations from the machine's classes only, so the double-click below needs this.)
        wine(args.older_setup, "/S", "/AllUsers")
        program = os.path.join(env["WINEPREFIX"], "drive_c/Program Files/Balkwerk")
        uninstall_key = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Balkwerk"

        def installed_version():
            out = wine("reg", "query", uninstall_key, "/v", "DisplayVersion", "/reg:64").stdout
            return out.decode("utf-8", "replace")

        check("0.9.0" in installed_version(), "the older version is installed for all users")
        wine(args.setup, "/S", "/AllUsers")
        version = re.search(r"Balkwerk-Setup-([0-9.]+)\.exe$", args.setup).group(1)
        check(version in installed_version() and "0.9.0" not in installed_version(),
              f"version {version} installed over it")
        check(os.path.isfile(os.path.join(program, "Balkwerk.exe")),
              "the silent install for all users put Balkwerk.exe in Program Files")
        check(os.path.isfile(os.path.join(program, "plugins/platforms/qwindows.dll")) and
              os.path.isfile(os.path.join(program, "translations/qtbase_nl.qm")),
              "with its platform plugin and Qt's Dutch translations")
        association = wine("reg", "query", r"HKCR\.bwproj").stdout.decode("utf-8", "replace")
        check("Balkwerk.Project" in association, "the .bwproj association is registered")
        menu = glob.glob(os.path.join(env["WINEPREFIX"], "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Balkwerk.lnk"))
        check(len(menu) == 1, "the Start menu entry \"Balkwerk\"")

        documents = os.path.join(env["WINEPREFIX"], "drive_c/Plannen")
        os.makedirs(documents, exist_ok=True)
        name = "Plan \u00e9\u00eb \u0133 \U0001F600.bwproj"
        plan = os.path.join(documents, name)
        shutil.copyfile(args.fixture, plan)
        before = json.load(open(plan, encoding="utf-8"))
        title = "Balkwerk \u2014 " + before["project"]["name"]
        windows_plan = f"C:\\Plannen\\{name}"
        subprocess.Popen(["wine", "start", windows_plan], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
        wid = wait_for(lambda: d.xdotool("search", "--onlyvisible", "--name", f"^{title}$",
                                         check=False), "the planner's window with the plan",
                       timeout=SLOW).split()[0]
        print("  ok: the plan opened through its association")
        d.xdotool("windowactivate", "--sync", wid, check=False)
        time.sleep(1.0)  # at a person's pace: the window has painted

        # The first task's row: the first coloured status dot in the table's left margin (a
        # short run of colour: the logo above it is a wide one).
        geometry = d.xdotool("getwindowgeometry", "--shell", wid)
        g = dict(line.split("=") for line in geometry.splitlines())
        x0, y0, height = int(g["X"]), int(g["Y"]), int(g["HEIGHT"])
        screen = d.grab()

        def coloured(x, y):
            r, gr, b = screen.pixel(x, y)
            return max(r, gr, b) - min(r, gr, b) > 40

        def dot_row():
            for y in range(y0 + 40, y0 + min(height, 700)):
                run = sum(coloured(x, y) for x in range(x0 + 4, x0 + 80))
                if 2 <= run <= 10:
                    return y
            return None

        screen.save_png(os.path.join(args.work, "planner.png"))  # for people to look at
        row = dot_row()
        check(row is not None, "the table shows task rows")
        first_task = next(t for t in sorted(before["tasks"], key=lambda t: t["order"])
                          if t["phaseId"] == sorted(before["phases"], key=lambda p: p["order"])[0]["id"])
        d.click(x0 + 120, row + 2)
        time.sleep(0.4)
        d.key("Delete")

        after = wait_for(lambda: one_task_fewer(plan, before), "the autosave of the deleted task",
                         timeout=30)
        check(first_task["name"] not in [t["name"] for t in after["tasks"]],
              f"the autosave on disk lacks the deleted task \"{first_task['name']}\"")
        check(open(plan, "rb").read().count(b"\r\n") == 0, "the saved plan has no CR LF")

        # A second plan through the association goes to the running planner.
        second = dict(before)
        second["project"] = dict(before["project"], name="Tweede plan")
        second_path = os.path.join(documents, "Tweede plan.bwproj")
        json.dump(second, open(second_path, "w", encoding="utf-8"), ensure_ascii=False)
        wine("start", "C:\\Plannen\\Tweede plan.bwproj", timeout=60)
        wait_for(lambda: d.xdotool("search", "--onlyvisible", "--name", "^Balkwerk \u2014 Tweede plan$",
                                   check=False), "the running planner showing the second plan",
                 timeout=60)
        print("  ok: the second plan went to the running planner")
        windows = d.xdotool("search", "--onlyvisible", "--name", "^Balkwerk", check=False) or ""
        check(len(windows.split()) == 1, "one planner window")

        # Logging off with an edit not yet written: the session's end writes it, as closing
        # does, and the planner ends. (The end is asked for at once, well inside the autosave's
        # delay; on a machine slow enough to let the autosave come first the file holds the edit
        # all the same.)
        wid = d.xdotool("search", "--onlyvisible", "--name", "^Balkwerk \u2014 Tweede plan$").split()[0]
        d.xdotool("windowactivate", "--sync", wid, check=False)
        time.sleep(0.5)
        screen = d.grab()
        row = dot_row()
        check(row is not None, "the second plan's table shows task rows")
        d.click(x0 + 120, row + 2)
        time.sleep(0.4)
        d.key("Delete")
        subprocess.run(["wineboot", "--end-session"], env=env, capture_output=True, timeout=60)
        wait_for(lambda: one_task_fewer(second_path, second),
                 "the edit written when the session ended", timeout=30)
        print("  ok: ending the session wrote the pending edit")
        wait_for(lambda: not d.xdotool("search", "--onlyvisible", "--name", "^Balkwerk", check=False),
                 "the planner ending with the session", timeout=30)
        print("  ok: the planner ended with the session")

        # The installed command-line tool: the same pages as this machine's says.
        pdf = os.path.join(documents, "plan.pdf")
        wine(os.path.join(program, "balkwerk-cli.exe"), "pdf", windows_plan,
             "C:\\Plannen\\plan.pdf", "--today", "2026-12-15")
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        pages = int(next(l.split()[-1] for l in info.splitlines() if l.startswith("Pages:")))
        expected = json.loads(subprocess.run([args.cli, "plan", plan, "--today", "2026-12-15"],
                                             capture_output=True, text=True, check=True).stdout)
        check(pages == len(expected["pages"]),
              f"the installed tool's PDF has the {pages} pages the plan has")

        # The silent uninstall: the program and the association go, the user's files stay.
        subprocess.run(["wineserver", "-k"], env=env, timeout=60)
        wine(os.path.join(program, "Verwijderen.exe"), "/S", "/AllUsers")
        wait_for(lambda: not os.path.exists(os.path.join(program, "Balkwerk.exe")),
                 "the uninstall", timeout=60)
        association = wine("reg", "query", r"HKCR\.bwproj").stdout.decode(
            "utf-8", "replace")
        check("Balkwerk.Project" not in association, "the uninstall removed the association")
        check(os.path.isfile(plan) and os.path.isfile(second_path), "the plans are still there")
        check(os.path.isdir(os.path.join(user_dir, "AppData/Roaming/nl.balkwerk.planner")),
              "the data folder is still there")
        print("smoke journey: passed")
        return 0
    except Failure as failure:
        try:
            d.grab().save_png(os.path.join(args.work, "failure.png"))
        except Exception:
            pass
        print(f"smoke journey: FAILED: {failure} (screen: {args.work}/failure.png)")
        return 1
    finally:
        subprocess.run(["wineserver", "-k"], env=env, timeout=60)
        d.stop()


if __name__ == "__main__":
    sys.exit(main())
