"""What every journey uses: the registry of journeys, checks, fixture projects and the steps
that recur (waiting for a window, typing a path into the file dialog, finding a bar)."""

import datetime
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, Failure, Planner, wait_for  # noqa: E402,F401

JOURNEYS = {}


def journey(fn):
    JOURNEYS[fn.__name__] = fn
    return fn


def check(condition, what):
    if not condition:
        raise Failure(what)


# ---- fixtures ----


def fixture_project(path, tasks=None, name="Schuur Dorpsstraat"):
    """A small plan in 2001: far from any real today, so the chart opens at its start."""
    tasks = tasks or [("t1", "Metselwerk", "2001-03-05", "2001-03-14"),
                      ("t2", "Kapconstructie", "2001-03-19", "2001-03-30")]
    doc = {
        "version": 1,
        "project": {"name": name, "company": "Aannemer De Vries", "projectNumber": "E2E-1",
                    "address": "Dorpsstraat 1", "description": "", "startDate": "2001-03-01",
                    "endDate": "2001-06-29", "logo": ""},
        "phases": [{"id": "p1", "name": "Ruwbouw", "order": 1, "collapsed": False}],
        "tasks": [{"id": i, "phaseId": "p1", "name": n, "startDate": s, "endDate": e, "progress": 0,
                   "status": "in_progress", "priority": "normal", "notes": "", "order": k + 1}
                  for k, (i, n, s, e) in enumerate(tasks)],
        "milestones": [],
        "dependencies": [],
        "print": {"paperSize": "A4", "orientation": "auto", "fitMode": "auto", "margins": "normal",
                  "multiPage": "auto", "customScale": 100, "fullPage": True, "horizontalPages": 2},
    }
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f)
    return path


def task_dates(doc, name):
    for t in doc["tasks"]:
        if t["name"] == name:
            return t["startDate"], t["endDate"]
    raise Failure(f"no task {name} in the file")


def read_json_when(path, condition, what, timeout=15):
    def ready():
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError):
            return None
        return doc if condition(doc) else None
    return wait_for(ready, what, timeout=timeout)


def add_days(iso, n):
    import datetime
    return (datetime.date.fromisoformat(iso) + datetime.timedelta(days=n)).isoformat()


def wait_active(d, name, timeout=15):
    return wait_for(lambda: d.active_window_name() == name, f"the window \"{name}\" to be active",
                    timeout=timeout)


def wait_planner_active(d):
    return wait_for(lambda: (d.active_window_name() or "").startswith("Balkwerk"),
                    "the planner window to be active again")


def type_in_file_dialog(d, path):
    """The file name field of Qt's file dialog has the focus: replace its text and press Enter."""
    d.key("ctrl+a")
    d.type(path)
    d.key("Return")


def bar_span(p, d, task, clipped_ok=False):
    """The task's bar on screen: (left, right, y) from the pixels of its chart row."""
    row = wait_for(lambda: p.find(role="list item", prefix=f"Taak: {task} "), f"the row of {task}")
    x, y, w, h = p.extents(row)
    cy = y + h // 2
    chart_left = x + 540  # the label columns
    pixels = d.grab().row(cy, chart_left, x + w)
    # The bar is the longest run of one saturated colour (backgrounds and grid are grey).
    best = (0, 0)
    start = None
    for i in range(len(pixels) + 1):
        c = pixels[i] if i < len(pixels) else None
        sat = c is not None and max(c) - min(c) >= 24
        if sat and start is not None and c == pixels[start]:
            continue
        if start is not None and i - start > best[1] - best[0]:
            best = (start, i)
        start = i if sat else None
    if best[1] - best[0] < 6:
        raise Failure(f"no bar found in the row of {task}")
    if not clipped_ok and (best[0] == 0 or best[1] >= len(pixels) - 2):
        raise Failure(f"the bar of {task} runs past the chart's edge")
    return chart_left + best[0], chart_left + best[1] - 1, cy


def open_export_dialog(p):
    """"Afdrukken" in the toolbar: the export dialog "PDF en afdrukken"."""
    p.click(role="push button", name="Afdrukken")
    return wait_for(lambda: p.find(role="dialog", name="PDF en afdrukken"), "the export dialog")


def check_pdf_is_the_plan(pdf, plan, args, words):
    """The PDF has as many pages as the plan's print plan and reads the given words."""
    info = wait_for(lambda: subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout,
                    "a complete PDF")
    pages = int(next(l.split()[-1] for l in info.splitlines() if l.startswith("Pages:")))
    expected = json.loads(subprocess.run([args.cli, "plan", plan], capture_output=True, text=True,
                                         check=True).stdout)
    check(pages == len(expected["pages"]), f"{pages} pages, the plan has {len(expected['pages'])}")
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    for word in words:
        check(word in text, f"the PDF reads \"{word}\"")


def set_zoom(p, level):
    p.click(role="push button", name=level)
    wait_for(lambda: "pressed" in [s.value_nick for s in p.find(role="push button", name=level)
                                   .get_state_set().get_states()], f"zoom {level}")
    time.sleep(0.3)


# ---- journeys ----


def tab_to(d, p, role, name, limit=40):
    """Presses Tab until the control (by its name or its label) is focused, as a keyboard user
    does."""
    for _ in range(limit):
        f = p.focused()
        if f is not None and f.get_role_name() == role and name in (f.get_name(), p.label_of(f)):
            return f
        d.key("Tab", pause=0.08)
    raise Failure(f"Tab never reached {role} [{name}]; focused: {p.describe(p.focused())}")
