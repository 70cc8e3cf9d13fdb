#!/usr/bin/env python3
"""End-to-end journeys through the real planner window, driven by real input on a private X
server. Each journey is its own test:

    journeys.py --app build/apps/balkwerk/balkwerk --cli build/apps/balkwerk-cli/balkwerk-cli JOURNEY

Results are read from files, the screen and the accessibility tree only.
"""

import argparse
import datetime
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, Failure, Planner, wait_for  # noqa: E402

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

@journey
def cancelled_dialogs_keep_the_focus(d, p, args):
    """Ctrl+O, Escape, Enter (and the same after a question box): nothing destructive."""
    plan = fixture_project(os.path.join(d.root, "schuur.bwproj"))
    p.start(plan)
    rows = p.rows()
    check(len(rows) >= 3, f"the plan's rows are shown: {rows}")
    d.key("ctrl+o")
    wait_active(d, "Openen")
    # The dialog starts in the open project's folder, not where the program was started.
    wait_for(lambda: p.find(role="combo box", name=os.path.dirname(plan)),
             f"the file dialog to show the project's folder {os.path.dirname(plan)}")
    d.key("Escape")
    wait_planner_active(d)
    focus = wait_for(lambda: p.focused(), "a focused control after the file dialog")
    check(focus.get_role_name() == "list" and focus.get_name() == "Planning",
          f"the chart has the focus after the cancelled file dialog, not {p.describe(focus)}")
    d.key("Return", "space")
    time.sleep(0.5)
    check(p.rows() == rows, "Enter and Space after the cancelled dialog changed nothing")
    check(p.find(role="dialog") is None or p.find(role="dialog").get_name() != "", "no form popped up")
    # The export's save dialog, cancelled: the same.
    p.click(role="push button", name="Exporteren")
    p.click(role="push button", name="CSV")
    wait_active(d, "Exporteren")
    d.key("Escape")
    wait_planner_active(d)
    focus = wait_for(lambda: p.focused(), "a focused control after the save dialog")
    check(not (focus.get_role_name() == "push button" and focus.get_name() == "Nieuw project"),
          "the focus is not on \"Nieuw project\" after the cancelled save dialog")
    d.key("Return")
    time.sleep(0.5)
    check(p.rows() == rows, "Enter after the cancelled save dialog changed nothing")
    d.key("Escape")  # a form Enter may have opened on the selected row


def tab_to(d, p, role, name, limit=40):
    """Presses Tab until the control (by its name or its label) is focused, as a keyboard user
    does."""
    for _ in range(limit):
        f = p.focused()
        if f is not None and f.get_role_name() == role and name in (f.get_name(), p.label_of(f)):
            return f
        d.key("Tab", pause=0.08)
    raise Failure(f"Tab never reached {role} [{name}]; focused: {p.describe(p.focused())}")


def choose_in_list(d, p, wanted, limit=20):
    """Down in the focused choice list until it shows `wanted`."""
    for _ in range(limit):
        f = p.focused()
        if f is not None and wanted in (f.get_name(), p.text_of(f)):
            return
        d.key("Down", pause=0.1)
    raise Failure(f"the choice list never showed {wanted}; focused: {p.describe(p.focused())}")


def fill(d, text):
    d.key("ctrl+a", pause=0.05)
    d.type(text, pause_before=0.15)


@journey
def keyboard_only_schedule(d, p, args):
    """From "Nieuw project": settings, a phase, three linked tasks and a milestone, keys only."""
    p.start()
    d.key("ctrl+n")
    wait_for(lambda: p.find(role="filler", prefix="Balkwerk — Nieuw project"), "the new project")
    # Project settings.
    tab_to(d, p, "push button", "Instellingen")
    d.key("space")
    wait_for(lambda: p.find(role="dialog", name="Projectinstellingen"), "the settings form")
    fill(d, "Aanbouw Kerkstraat")
    tab_to(d, p, "text", "Start")
    fill(d, "02-04-2001")
    tab_to(d, p, "text", "Einde")
    fill(d, "28-09-2001")
    d.key("Return")
    wait_for(lambda: p.find(role="dialog", name="Projectinstellingen") is None, "the form to close")
    # A phase, renamed in place.
    tab_to(d, p, "push button", "Fase")
    d.key("space")
    wait_for(lambda: p.find(role="list item", prefix="Fase: Nieuwe fase"), "the new phase")
    time.sleep(0.3)
    fill(d, "Ruwbouw")
    d.key("Return")
    wait_for(lambda: p.find(role="list item", prefix="Fase: Ruwbouw"), "the renamed phase")
    # Three tasks, each after the one before.
    tasks = [("Fundering", "02-04-2001", "13-04-2001", None),
             ("Metselwerk", "16-04-2001", "04-05-2001", "Fundering"),
             ("Dakconstructie", "07-05-2001", "18-05-2001", "Metselwerk")]
    for name, start, end, before in tasks:
        tab_to(d, p, "push button", "Taak")
        d.key("space")
        wait_for(lambda: p.find(role="dialog", name="Nieuwe taak"), "the task form")
        fill(d, name)
        tab_to(d, p, "text", "Start")
        fill(d, start)
        tab_to(d, p, "text", "Einde")
        fill(d, end)
        if before:
            tab_to(d, p, "text", "Voorganger")  # a searchable list: its own text field
            choose_in_list(d, p, f"Ruwbouw — {before}")
        tab_to(d, p, "text", "Taak")
        d.key("Return")
        wait_for(lambda: p.find(role="list item", prefix=f"Taak: {name} "), f"the task {name}")
    # A milestone.
    tab_to(d, p, "push button", "Mijlpaal")
    d.key("space")
    wait_for(lambda: p.find(role="dialog", name="Nieuwe mijlpaal"), "the milestone form")
    fill(d, "Casco gereed")
    tab_to(d, p, "text", "Datum")
    fill(d, "18-05-2001")
    d.key("Return")
    wait_for(lambda: p.find(role="list item", prefix="Mijlpaal: Casco gereed"), "the milestone")
    # What was made is what is kept.
    autosave = os.path.join(p.data_folder, "autosave.bwproj")
    doc = read_json_when(autosave, lambda doc: len(doc["milestones"]) == 1, "the autosave copy")
    check(doc["project"]["name"] == "Aanbouw Kerkstraat", "the project's name")
    check((doc["project"]["startDate"], doc["project"]["endDate"]) == ("2001-04-02", "2001-09-28"),
          f"the project's dates: {doc['project']['startDate']} – {doc['project']['endDate']}")
    phase = next(ph for ph in doc["phases"] if ph["name"] == "Ruwbouw")
    got = [(t["name"], t["startDate"], t["endDate"], t["phaseId"] == phase["id"]) for t in doc["tasks"]]
    check(got == [("Fundering", "2001-04-02", "2001-04-13", True),
                  ("Metselwerk", "2001-04-16", "2001-05-04", True),
                  ("Dakconstructie", "2001-05-07", "2001-05-18", True)], f"the tasks: {got}")
    ids = {t["name"]: t["id"] for t in doc["tasks"]}
    links = sorted((l["fromTaskId"], l["toTaskId"]) for l in doc["dependencies"])
    check(links == sorted([(ids["Fundering"], ids["Metselwerk"]), (ids["Metselwerk"], ids["Dakconstructie"])]),
          f"the links: {links}")
    check([(m["name"], m["date"]) for m in doc["milestones"]] == [("Casco gereed", "2001-05-18")],
          "the milestone")


@journey
def drag_every_zoom_then_undo(d, p, args):
    """Move, resize the end and resize the start at each zoom level; Ctrl+Z and Ctrl+Y."""
    plan = fixture_project(os.path.join(d.root, "schuur.bwproj"))
    p.start(plan)
    original = task_dates(p.read_json(plan), "Metselwerk")
    expected = original
    steps = 0
    for level in ("Dag", "Week", "Maand", "Kwartaal"):
        set_zoom(p, level)
        # Measured while not selected (a selected bar shows its handles in another colour).
        p.click(role="list item", prefix="Fase: Ruwbouw")
        time.sleep(0.2)
        left, right, y = bar_span(p, d, "Metselwerk")
        days = (datetime.date.fromisoformat(expected[1]) -
                datetime.date.fromisoformat(expected[0])).days + 1
        px = (right - left + 1) / days
        # Move: grab the middle, two days to the right.
        mid = (left + right) / 2
        d.drag(mid, y, mid + 2 * px, y)
        expected = (add_days(expected[0], 2), add_days(expected[1], 2))
        read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk") == expected,
                       f"the move at {level} zoom to reach the file ({expected})")
        left, right = left + 2 * px, right + 2 * px
        # The end one day later, at the right handle.
        d.drag(right - 2, y, right - 2 + px, y)
        expected = (expected[0], add_days(expected[1], 1))
        read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk") == expected,
                       f"the end resize at {level} zoom ({expected})")
        # The start one day earlier, at the left handle.
        d.drag(left + 2, y, left + 2 - px, y)
        expected = (add_days(expected[0], -1), expected[1])
        read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk") == expected,
                       f"the start resize at {level} zoom ({expected})")
        steps += 3
    p.click(role="list item", prefix="Taak: Kapconstructie ")  # the focus to the chart
    d.key(*(["ctrl+z"] * steps), pause=0.08)
    read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk") == original,
                   "Ctrl+Z to undo every drag")
    d.key(*(["ctrl+y"] * steps), pause=0.08)
    read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk") == expected,
                   "Ctrl+Y to redo every drag")


@journey
def save_as_close_and_start_again(d, p, args):
    """"Opslaan als" through the file dialog, close the window, start again: the plan is back."""
    p.start()
    d.key("ctrl+n")
    time.sleep(0.3)
    p.click(role="push button", name="Fase")
    wait_for(lambda: p.find(role="list item", prefix="Fase: Nieuwe fase"), "the new phase")
    # The name field opens on the new phase with its text selected.
    time.sleep(0.3)
    d.key("ctrl+a")
    d.type("Sloopwerk")
    d.key("Return")
    wait_for(lambda: p.find(role="list item", prefix="Fase: Sloopwerk"), "the renamed phase")
    rows = p.rows()
    target = os.path.join(d.env["HOME"], "Sloop.bwproj")
    d.key("ctrl+shift+s")
    wait_active(d, "Opslaan als")
    type_in_file_dialog(d, target)
    doc = read_json_when(target, lambda doc: any(ph["name"] == "Sloopwerk" for ph in doc["phases"]),
                         "the saved file")
    check(doc["project"]["name"] == "Nieuw project", "the saved project keeps its name")
    wait_planner_active(d)
    d.key("alt+F4")
    code = p.wait_exit()
    check(code == 0, f"the planner exits cleanly after closing, not with {code}")
    p.start()
    wait_for(lambda: p.rows() == rows, f"the same rows after a new start ({rows})")
    wait_for(lambda: "Sloop.bwproj" in (d.active_window_name() or "") or
             "Nieuw project" in (d.active_window_name() or ""), "the title of the saved plan")


@journey
def pdf_export_through_the_save_dialog(d, p, args):
    """"Afdrukken" → "PDF exporteren" → the save dialog, typed at a person's pace."""
    plan = fixture_project(os.path.join(d.root, "schuur.bwproj"))
    p.start(plan)
    dialog = open_export_dialog(p)
    p.click(role="push button", name="PDF exporteren", root=dialog)
    wait_active(d, "Exporteren")
    time.sleep(1.0)  # the pause in which the old export covered the dialog with its progress
    check(d.active_window_name() == "Exporteren", "the save dialog still has the keyboard after 1 s")
    target = os.path.join(d.env["HOME"], "schuur-planning")
    type_in_file_dialog(d, target)
    pdf = target + ".pdf"
    wait_for(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, "the PDF on disk")
    check_pdf_is_the_plan(pdf, plan, args, ["Metselwerk", "Schuur Dorpsstraat"])
    wait_for(lambda: p.toast() == "Opgeslagen: schuur-planning.pdf", "the toast")
    # The window still answers: Escape closes the export dialog.
    wait_planner_active(d)
    p.click(role="push button", name="Sluiten", root=dialog)
    wait_for(lambda: p.find(role="dialog", name="PDF en afdrukken") is None, "the export dialog to close")


@journey
def csv_export(d, p, args):
    """"Exporteren" → "CSV" → the save dialog."""
    plan = fixture_project(os.path.join(d.root, "schuur.bwproj"))
    p.start(plan)
    p.click(role="push button", name="Exporteren")
    p.click(role="push button", name="CSV")
    wait_active(d, "Exporteren")
    target = os.path.join(d.env["HOME"], "taken")
    type_in_file_dialog(d, target)
    csv = target + ".csv"
    wait_for(lambda: os.path.exists(csv) and os.path.getsize(csv) > 0, "the CSV on disk")
    with open(csv, "rb") as f:
        data = f.read()
    check(data.startswith(b"\xef\xbb\xbfTaak;Fase;Start;Einde;Duur;Status;Prioriteit;Voortgang;Notities\r\n"),
          "the CSV header")
    lines = data.decode("utf-8-sig").split("\r\n")
    check(lines[1] == "Metselwerk;Ruwbouw;2001-03-05;2001-03-14;10;In uitvoering;Normaal;0;",
          f"the first task line: {lines[1]!r}")
    check(len(lines) == 4 and lines[-1] == "", "two task lines, each ended by CR LF")
    wait_for(lambda: p.toast() == "Opgeslagen: taken.csv", "the toast")


def client_mspdi(path):
    """An MS Project XML file as a client's planner sends it: nesting, a start-to-start link and
    a resource, which the report names."""
    def task(uid, level, name, start, finish, extra=""):
        return (f"<Task><UID>{uid}</UID><ID>{uid}</ID><Name>{name}</Name><OutlineLevel>{level}</OutlineLevel>"
                f"<Start>{start}T08:00:00</Start><Finish>{finish}T17:00:00</Finish>{extra}</Task>")
    link = "<PredecessorLink><PredecessorUID>3</PredecessorUID><Type>3</Type></PredecessorLink>"
    text = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Project xmlns="http://schemas.microsoft.com/project"><SaveVersion>16</SaveVersion>'
            "<Title>Woning Kerkpad</Title><StartDate>2001-03-01T08:00:00</StartDate>"
            "<FinishDate>2001-05-31T17:00:00</FinishDate><Tasks>"
            + task(1, 1, "Ruwbouw", "2001-03-05", "2001-03-30", "<Summary>1</Summary>")
            + task(2, 2, "Fundering", "2001-03-05", "2001-03-16", "<Summary>1</Summary>")
            + task(3, 3, "Heien", "2001-03-05", "2001-03-09")
            + task(4, 3, "Storten", "2001-03-12", "2001-03-16", link)
            + task(5, 2, "Metselwerk", "2001-03-19", "2001-03-30")
            + "</Tasks><Resources><Resource><UID>1</UID><Name>Kraan</Name></Resource></Resources>"
            "</Project>")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


@journey
def import_and_export_ms_project(d, p, args):
    """"Openen" → an MS Project XML file through the real dialog: the report says what did not
    fit, the plan opens unsaved, "Opslaan" proposes the imported name beside it, the original
    stays; "Exporteren" → "MS Project XML" writes a file that imports back."""
    plan = fixture_project(os.path.join(d.root, "schuur.bwproj"))
    source = client_mspdi(os.path.join(d.root, "klant.xml"))
    with open(source, "rb") as f:
        original = f.read()
    p.start(plan)
    d.key("ctrl+o")
    wait_active(d, "Openen")
    type_in_file_dialog(d, source)
    wait_active(d, "Importeren")
    report = wait_for(lambda: p.find(role="alert") or p.find(role="dialog", name="Importeren"),
                      "the import report")
    words = " ".join(p.describe(n) for n in p.walk(report))
    for expected in ("Niet alles uit het bestand past", "einde-begin (niet overgenomen): 1",
                     "Resources (niet overgenomen): 1", "Tussenliggende samenvattingstaken"):
        check(expected in words, f"the report says \"{expected}\": {words!r}")
    if args.artifacts:
        os.makedirs(args.artifacts, exist_ok=True)
        d.grab_window("Importeren").save_png(os.path.join(args.artifacts, "import-report.png"))
    d.key("Return")  # "Sluiten" has the keyboard
    wait_planner_active(d)
    wait_for(lambda: p.find(role="list item", prefix="Taak: Fundering / Storten"), "the imported task")
    check(p.find(role="list item", prefix="Taak: Metselwerk") is not None, "the second task")
    check("Woning Kerkpad" in (d.active_window_name() or ""), "the title names the imported plan")

    # "Opslaan": a new plan has no file yet, so the dialog asks, proposing the imported name.
    d.key("ctrl+s")
    wait_active(d, "Opslaan als")
    d.key("Return")
    saved = os.path.join(d.root, "klant.bwproj")
    doc = read_json_when(saved, lambda doc: doc["project"]["name"] == "Woning Kerkpad", "the saved plan")
    check(any(t["name"] == "Fundering / Heien" for t in doc["tasks"]), "the saved tasks")
    with open(source, "rb") as f:
        check(f.read() == original, "the MS Project file is untouched")
    wait_planner_active(d)

    p.click(role="push button", name="Exporteren")
    p.click(role="push button", name="MS Project XML")
    wait_active(d, "Exporteren")
    target = os.path.join(d.env["HOME"], "naar-klant")
    type_in_file_dialog(d, target)
    xml = target + ".xml"
    wait_for(lambda: os.path.exists(xml) and os.path.getsize(xml) > 0, "the MS Project XML on disk")
    wait_for(lambda: p.toast() == "Opgeslagen: naar-klant.xml", "the toast")
    back = os.path.join(d.root, "terug.bwproj")
    run = subprocess.run([args.cli, "import", xml, back], capture_output=True, text=True)
    check(run.returncode == 0 and run.stderr == "", f"the export imports back cleanly: {run.stderr!r}")
    with open(back, encoding="utf-8") as f:
        again = json.load(f)
    check(sorted(t["name"] for t in again["tasks"]) == sorted(t["name"] for t in doc["tasks"]),
          "the same tasks come back")


@journey
def working_calendar_in_the_settings(d, p, args):
    """"Instellingen" → "Werkkalender" by keyboard: a region, durations in working days, an own
    bouwvak typed as people say it and a closing day; the chart shades the bouwvak, the rows count
    working days, and the file keeps the calendar."""
    plan = fixture_project(os.path.join(d.root, "zomer.bwproj"), name="Zomerwerk Dijkweg",
                           tasks=[("t1", "Metselwerk", "2001-07-16", "2001-08-24"),
                                  ("t2", "Kapconstructie", "2001-08-27", "2001-09-07")])
    with open(plan, encoding="utf-8") as f:
        doc = json.load(f)
    doc["project"]["startDate"], doc["project"]["endDate"] = "2001-07-02", "2001-09-28"
    with open(plan, "w", encoding="utf-8") as f:
        json.dump(doc, f)
    p.start(plan)
    wait_for(lambda: p.find(role="list item", prefix="Taak: Metselwerk"), "the plan")
    check("Duur 40 d" in p.find(role="list item", prefix="Taak: Metselwerk").get_name(),
          "calendar days before the choice")
    tab_to(d, p, "push button", "Instellingen")
    d.key("space")
    wait_for(lambda: p.find(role="dialog", name="Projectinstellingen"), "the settings form")
    tab_to(d, p, "combo box", "Bouwvakregio")
    d.key("Down", "Down")  # Geen → Noord → Midden
    tab_to(d, p, "check box", "Duur in werkdagen")
    d.key("space")
    tab_to(d, p, "text", "Eigen bouwvak")
    d.type("2001: week 30-32")
    tab_to(d, p, "text", "Eigen sluitingsdagen")
    d.type("03-09-2001 t/m 04-09-2001 Personeelsdagen")
    time.sleep(0.4)
    if args.artifacts:
        os.makedirs(args.artifacts, exist_ok=True)
        d.grab().save_png(os.path.join(args.artifacts, "werkkalender-instellingen.png"))
    d.key("ctrl+s")  # "Opslaan" of the open form first
    wait_for(lambda: p.find(role="dialog", name="Projectinstellingen") is None, "the form to close")
    saved = read_json_when(plan, lambda doc: "calendar" in doc["project"], "the saved calendar")
    calendar = saved["project"]["calendar"]
    check(calendar["region"] == "midden", f"the region: {calendar}")
    check(calendar["durationInWorkingDays"] is True, "durations in working days")
    check(calendar["bouwvak"] == [{"year": 2001, "fromWeek": 30, "toWeek": 32}], f"the bouwvak: {calendar}")
    check(calendar["closingDays"] == [{"name": "Personeelsdagen", "startDate": "2001-09-03",
                                       "endDate": "2001-09-04"}], f"the closing days: {calendar}")
    # 16 July to 24 August 2001: 30 weekdays, 15 of them bouwvak (23 July to 10 August).
    wait_for(lambda: "Duur 15 wd" in (p.find(role="list item", prefix="Taak: Metselwerk") or p).get_name(),
             "the row counting working days")
    check("Duur 8 wd" in p.find(role="list item", prefix="Taak: Kapconstructie").get_name(),
          "the closing days counted off")
    wait_planner_active(d)
    time.sleep(0.3)
    screen = d.grab_window(d.active_window_name())
    tinted = sum(1 for y in range(0, screen.height, 4) for x in range(0, screen.width, 4)
                 if screen.pixel(x, y) == (0xfb, 0xe3, 0xcc))
    check(tinted > 500, f"the bouwvak shaded on the chart ({tinted} sampled pixels)")
    if args.artifacts:
        screen.save_png(os.path.join(args.artifacts, "werkkalender-bouwvak.png"))


@journey
def print_to_a_file(d, p, args):
    """"Afdrukken" → the system print dialog → print to a file."""
    plan = fixture_project(os.path.join(d.root, "schuur.bwproj"))
    p.start(plan)
    dialog = open_export_dialog(p)
    p.click(role="push button", name="Afdrukken", root=dialog)
    wait_active(d, "Afdrukken")
    printer = wait_for(lambda: p.find(role="dialog", name="Afdrukken"), "the print dialog")
    out = wait_for(lambda: p.find(role="text", name="Uitvoerbestand:", root=printer), "the output file field")
    x, y = p.centre(out)
    d.click(x, y)
    target = os.path.join(d.env["HOME"], "afdruk.pdf")
    d.key("ctrl+a")
    d.type(target)
    p.click(role="push button", name="Afdrukken", root=printer)
    wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 1000, "the printed file")
    wait_planner_active(d)
    check_pdf_is_the_plan(target, plan, args, ["Metselwerk"])


@journey
def sigterm_right_after_a_drag(d, p, args):
    """SIGTERM 200 ms after a drag: the drag is on disk."""
    plan = fixture_project(os.path.join(d.root, "schuur.bwproj"))
    p.start(plan)
    left, right, y = bar_span(p, d, "Kapconstructie")
    px = (right - left + 1) / 12
    mid = (left + right) / 2
    d.drag(mid, y, mid + 3 * px, y)
    time.sleep(0.2)
    p.terminate()
    code = p.wait_exit()
    check(code == 0, f"the planner ends cleanly on SIGTERM, not with {code}")
    doc = p.read_json(plan)
    check(task_dates(doc, "Kapconstructie") == ("2001-03-22", "2001-04-02"),
          f"the drag is in the file: {task_dates(doc, 'Kapconstructie')}")


@journey
def start_pairs_show_the_handed_over_file(d, p, args):
    """Fifty times two starts at once, one with a file: one window, showing and recording it."""
    env = dict(d.env)
    env["QT_QPA_PLATFORM"] = "xcb"
    session = os.path.join(p.data_folder, "session.json")
    log = open(p.log, "ab")
    for i in range(50):
        name = f"Startpaar {i:02d}"
        plan = fixture_project(os.path.join(d.root, f"paar-{i:02d}.bwproj"), name=name)
        plain = d._spawn([p.app_path], env=env, stderr=log)
        given = d._spawn([p.app_path, plan], env=env, stderr=log)
        pair = (plain, given)

        def settled():
            running = [proc for proc in pair if proc.poll() is None]
            titles = [t for t in d.window_names() if t.startswith("Balkwerk")]
            return len(running) == 1 and len(titles) == 1 and name in titles[0] and running
        running = wait_for(settled, f"pair {i}: one planner, its window showing {name}",
                           timeout=30)[0]
        ended = pair[1 - pair.index(running)]
        check(ended.returncode == 0, f"pair {i}: the start that handed over exits with 0, "
                                     f"not {ended.returncode}")
        read_json_when(session, lambda rec: rec.get("filePath") == plan,
                       f"pair {i}: the session record names {plan}")
        running.send_signal(signal.SIGTERM)
        wait_for(lambda: running.poll() is not None, f"pair {i}: the planner to end")
        check(running.returncode == 0, f"pair {i}: the planner ends with 0, not {running.returncode}")
        check(p.read_json(session).get("filePath") == plan,
              f"pair {i}: after the end the session record still names {plan}")


@journey
def a_long_read_shows_progress_and_can_be_stopped(d, p, args):
    """Opening a file that takes long to read: "Openen…" with Annuleren; the window answers.

    The journey holds every read of the file until it lets go, so the read lasts as long as the
    journey wants on any machine."""
    plan = fixture_project(os.path.join(d.root, "schuur.bwproj"))
    big = fixture_project(os.path.join(d.root, "groot.bwproj"), name="Groot bestand")
    gate = os.path.join(d.root, "read-may-go")
    d.env["LD_PRELOAD"] = args.held_read
    d.env["BW_HELD_READ_PATH"] = big
    d.env["BW_HELD_READ_GATE"] = gate
    p.start(plan)
    rows = p.rows()
    title = d.active_window_name()
    d.key("ctrl+o")
    wait_active(d, "Openen")
    type_in_file_dialog(d, big)
    box = wait_for(lambda: p.find(role="dialog", name="Openen"), "the read progress \"Openen\"")
    check(p.find(role="progress bar", name="Openen", root=box) is not None,
          "a screen reader hears the bar as \"Openen\"")
    if args.artifacts:
        os.makedirs(args.artifacts, exist_ok=True)
        d.grab_window("Openen").save_png(os.path.join(args.artifacts, "read-progress.png"))
    # The window answers while the file is read: a zoom change goes through at once.
    set_zoom(p, "Kwartaal")
    check(p.find(role="dialog", name="Openen") is not None, "the read still runs after the zoom")
    p.click(role="push button", name="Annuleren", root=box)
    wait_for(lambda: p.find(role="dialog", name="Openen") is None, "the progress to go")
    # The held read may now end: what it brings is dropped.
    open(gate, "w").close()
    time.sleep(1.0)
    check(p.rows() == rows and d.active_window_name() == title,
          f"a stopped read changes nothing: {d.active_window_name()}")
    check(p.toast() is None, f"a stopped read says nothing: {p.toast()}")
    # Closing the window while a read is held ends the planner at once and cleanly, and the
    # next start is the plan.
    os.remove(gate)
    d.key("ctrl+o")
    wait_active(d, "Openen")
    type_in_file_dialog(d, big)
    wait_for(lambda: p.find(role="dialog", name="Openen"), "the read progress again")
    # The progress box has the focus: a click on the plan makes the window active again.
    x, y = p.centre(p.find(role="list", name="Planning"))
    d.click(x, y)
    wait_planner_active(d)
    check(p.find(role="dialog", name="Openen") is not None, "the read still runs at the close")
    d.key("alt+F4")
    code = p.wait_exit()
    check(code == 0, f"closing during a read exits with 0, not {code}")
    record = p.read_json(os.path.join(p.data_folder, "session.json"))
    check(record.get("filePath") == plan, f"the session still names the plan: {record}")


def check_form_fits(d, p, dialog_name, scale, artifacts):
    dialog = wait_for(lambda: p.find(role="dialog", name=dialog_name), f"the dialog {dialog_name}")
    time.sleep(0.4)  # its final size after the first layout
    dx, dy, dw, dh = p.extents(dialog)
    if artifacts:
        os.makedirs(artifacts, exist_ok=True)
        d.grab().save_png(os.path.join(artifacts, f"form-{dialog_name.replace(' ', '-')}-{scale}x.png"))
    inset = 12 * scale  # the dialog's inner space is 16
    for node in p.find_all(root=dialog):
        role = node.get_role_name()
        if role not in ("push button", "text", "combo box", "check box", "label", "image"):
            continue
        x, y, w, h = p.extents(node)
        if w <= 0:
            continue
        check(x >= dx + inset - 1 and x + w <= dx + dw - inset + 1,
              f"{p.describe(node)} at x {x}..{x + w} lies inside {dialog_name} ({dx}..{dx + dw})")


def forms_fit(d, p, args, scale):
    p.start()
    openers = [("Instellingen", "Projectinstellingen"), ("Taak", "Nieuwe taak"),
               ("Mijlpaal", "Nieuwe mijlpaal"), ("Afdrukken", "PDF en afdrukken")]
    for button, dialog in openers:
        p.click(role="push button", name=button)
        check_form_fits(d, p, dialog, scale, args.artifacts)
        # Tab through the whole form: it never scrolls sideways.
        first = p.extents(wait_for(lambda: p.find(role="dialog", name=dialog), dialog))
        for _ in range(16):
            d.key("Tab", pause=0.05)
        check_form_fits(d, p, dialog, scale, None)
        check(p.extents(p.find(role="dialog", name=dialog)) == first, f"{dialog} kept its place")
        d.key("Escape")
        wait_for(lambda: p.find(role="dialog", name=dialog) is None, f"{dialog} to close")


@journey
def forms_fit_their_dialogs(d, p, args):
    """Every form's controls lie inside its dialog, also after Tab through them (1x)."""
    forms_fit(d, p, args, 1)


@journey
def forms_fit_their_dialogs_at_2x(d, p, args):
    """The same on a screen of twice the density."""
    forms_fit(d, p, args, 2)


@journey
def toolbar_keeps_its_height(d, p, args):
    """The chart's top stays put whatever the save indicator says, with a long file name."""
    name = "Verbouwing-en-uitbreiding-basisschool-De-Regenboog-Oostzijde.bwproj"  # 60+ characters
    plan = fixture_project(os.path.join(d.root, name))
    p.start(plan)
    chart = wait_for(lambda: p.find(role="list", name="Planning"), "the chart")
    toolbar = p.find(role="filler", name="Werkbalk")
    tops = {}
    status = lambda: next((n.get_name() for n in p.find_all(role="label", root=toolbar)), "")
    wait_for(lambda: status().startswith("Opgeslagen"), "the saved state")
    tops[status()] = (p.extents(chart)[1], p.extents(toolbar)[3])
    # An edit: "Niet-opgeslagen wijzigingen", then the autosave: saved again.
    p.click(role="list item", prefix="Taak: Metselwerk ")
    d.key("Delete")
    wait_for(lambda: status() == "Niet-opgeslagen wijzigingen" or status().startswith("Opslaan"),
             "the unsaved state")
    tops[status()] = (p.extents(chart)[1], p.extents(toolbar)[3])
    wait_for(lambda: status().startswith("Opgeslagen"), "the saved state after the autosave")
    tops[status() + " (na)"] = (p.extents(chart)[1], p.extents(toolbar)[3])
    check(len(set(tops.values())) == 1, f"the chart's top and the toolbar's height in every state: {tops}")
    toolbar_h = p.extents(toolbar)[3]
    check(toolbar_h <= 48, f"the toolbar is one line high at 1440 px ({toolbar_h} px)")


@journey
def short_bars_and_auto_scroll(d, p, args):
    """A 15-pixel bar moves from its middle; a drag held past the chart's edge scrolls it."""
    plan = fixture_project(os.path.join(d.root, "kort.bwproj"),
                           tasks=[("t1", "Stellen", "2001-03-05", "2001-03-09"),
                                  ("t2", "Metselwerk", "2001-03-12", "2001-03-23")])
    p.start(plan)
    set_zoom(p, "Kwartaal")
    left, right, y = bar_span(p, d, "Stellen")
    check(right - left + 1 <= 16, f"a five-day bar is about 15 px wide at Kwartaal zoom ({right - left + 1})")
    px = (right - left + 1) / 5
    mid = (left + right) / 2
    d.drag(mid, y, mid + 2 * px, y)
    read_json_when(plan, lambda doc: task_dates(doc, "Stellen") == ("2001-03-07", "2001-03-11"),
                   "the short bar moved (not resized) by two days")
    # Auto-scroll: a window narrower than the screen, so the pointer can go past its edge.
    wid = d.xdotool("getactivewindow")
    d.xdotool("windowsize", wid, "1100", "760")
    chart = wait_for(lambda: p.find(role="list", name="Planning"), "the chart")
    wait_for(lambda: p.extents(chart)[2] < 1110, "the smaller window")
    set_zoom(p, "Dag")
    p.click(role="list item", prefix="Fase: Ruwbouw")
    time.sleep(0.2)
    left, right, y = bar_span(p, d, "Metselwerk", clipped_ok=True)
    cx, cy, cw, ch = p.extents(chart)
    start = (left + min(right, cx + cw - 30)) / 2
    past = cx + cw + 40
    d.move(start, y)
    time.sleep(0.15)
    d.xdotool("mousedown", "1")
    for i in range(1, 11):
        d.move(start + (past - start) * i / 10, y)
        time.sleep(0.03)
    time.sleep(1.5)  # held past the edge: the chart scrolls on, the bar goes along
    d.xdotool("mouseup", "1")
    pointer_days = (past - start) / 36
    doc = read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk")[0] != "2001-03-12",
                         "the dragged bar in the file")
    moved = (datetime.date.fromisoformat(task_dates(doc, "Metselwerk")[0]) -
             datetime.date.fromisoformat("2001-03-12")).days
    check(moved > pointer_days + 5,
          f"the bar went further than the pointer ({moved} days, the pointer {pointer_days:.0f})")


@journey
def accessible_order_follows_the_screen(d, p, args):
    """Screen readers read the zoom group and the export dialog's fields in their visual order."""
    p.start()
    group = wait_for(lambda: p.find(role="filler", name="Planning"), "the zoom group")
    for level in ("Kwartaal", "Dag"):
        set_zoom(p, level)
        names = [group.get_child_at_index(i).get_name() for i in range(group.get_child_count())]
        check(names == ["Dag", "Week", "Maand", "Kwartaal"], f"the zoom group reads {names}")
    dialog = open_export_dialog(p)
    p.click(role="push button", name="Aanbeveling gebruiken", root=dialog)
    seen = []
    for _ in range(12):
        d.key("Tab", pause=0.08)
        f = p.focused()
        seen.append((f.get_role_name(), p.label_of(f) or f.get_name()) if f else ("", ""))
    roles = [r for r, _ in seen]
    check("check box" in roles, f"Tab reaches the check box: {seen}")
    first_check = roles.index("check box")
    combos_before = roles[:first_check].count("combo box")
    check(combos_before == 5, f"the check box comes after the five choice lists: {seen}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--held-read", default=None,
                        help="the library that holds the reads of one file (LD_PRELOAD)")
    parser.add_argument("--artifacts", default=None, help="folder for a screenshot on failure")
    parser.add_argument("journey", choices=sorted(JOURNEYS))
    args = parser.parse_args()
    scale = 2 if args.journey.endswith("_at_2x") else 1
    d = Desktop(1440 * scale, 900 * scale).start()
    if scale != 1:
        d.env["QT_SCALE_FACTOR"] = str(scale)
    p = Planner(d, os.path.abspath(args.app))
    began = time.monotonic()
    try:
        JOURNEYS[args.journey](d, p, args)
    except Exception as error:
        print(f"FAIL {args.journey}: {error}")
        if args.artifacts:
            os.makedirs(args.artifacts, exist_ok=True)
            shot = os.path.join(args.artifacts, args.journey + ".png")
            try:
                d.grab().save_png(shot)
                print(f"screen: {shot}")
            except Exception as e:
                print(f"no screenshot: {e}")
        try:
            with open(p.log, encoding="utf-8", errors="replace") as f:
                print("planner log:\n" + f.read()[-4000:])
        except OSError:
            pass
        d.stop()
        return 1
    d.stop()
    print(f"PASS {args.journey} ({time.monotonic() - began:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
