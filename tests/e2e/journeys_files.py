"""Files: saving, ending and starting again, two starts at once, long reads, MS Project files."""

import datetime
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from journey_kit import *  # noqa: E402,F401,F403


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


def client_mspdi(path):
    """An MS Project XML file as a client's planner sends it: nesting, a start-to-start link (taken
    over) and a resource, which the report names."""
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
    for expected in ("Niet alles uit het bestand past", "Resources (niet overgenomen): 1",
                     "Tussenliggende samenvattingstaken"):
        check(expected in words, f"the report says \"{expected}\": {words!r}")
    check("Koppelingen" not in words, f"the start-to-start link is no longer reported: {words!r}")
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
    check([l["type"] for l in doc.get("links", [])] == ["SS"], "the start-to-start link is kept")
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
