"""Editing by keyboard and pointer: forms, drags at every zoom, auto-scroll, the accessible rows."""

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


def werkdagen_plan(path, tasks, planned=False, follow=False, **members):
    """The fixture plan in werkdagen of region Midden (Good Friday a working day): its tasks
    "planned" when asked, "Opvolgers schuiven mee" on when asked, and the top-level members
    given (milestones, dependencies, links)."""
    fixture_project(path, tasks=tasks)
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    if planned:
        for t in doc["tasks"]:
            t["status"] = "planned"
    doc["project"]["calendar"] = {"region": "midden", "liberationDay": "lustrum",
                                  "goodFriday": False, "bouwvak": [], "closingDays": [],
                                  "durationInWorkingDays": True}
    if follow:
        doc["project"]["calendar"]["successorsFollow"] = True
    doc.update(members)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f)
    return path


def planning_of(args, path):
    """What the planning rules say of the saved file, task by task (the command line's view)."""
    run = subprocess.run([args.cli, "planning", path], capture_output=True, text=True)
    check(run.returncode == 0, f"balkwerk-cli planning: {run.stderr}")
    return {t["name"]: t for t in map(json.loads, run.stdout.splitlines())}


@journey
def network_recalculated_by_f9_and_undone(d, p, args):
    """A network of four link types with a milestone, two links broken: F9 ("Planning
    doorrekenen") puts every item that has not started on the earliest day its links allow, in
    one save and one undo step; the toast says how many moved."""
    plan = werkdagen_plan(
        os.path.join(d.root, "netwerk.bwproj"),
        [("t1", "Fundering", "2001-03-05", "2001-03-16"),
         ("t2", "Metselwerk", "2001-03-26", "2001-04-06"),
         ("t3", "Steigers", "2001-03-05", "2001-03-07")], planned=True,
        milestones=[{"id": "m1", "name": "Ruwbouw gereed", "date": "2001-03-15", "notes": ""}],
        dependencies=[{"id": "l1", "fromTaskId": "t1", "toTaskId": "t2", "lag": 2}],
        links=[{"id": "l2", "fromId": "t1", "toId": "t3", "type": "SS", "lag": 2},
               {"id": "l3", "fromId": "t2", "toId": "m1", "type": "FS"},
               {"id": "l4", "fromId": "t3", "toId": "m1", "type": "FF"}])
    before = planning_of(args, plan)
    check(before["Steigers"]["conflict"] == 2 and before["Ruwbouw gereed"]["conflict"] > 0,
          f"two links broken: {before}")
    p.start(plan)
    wait_for(lambda: p.find(role="list item", prefix="Taak: Steigers "), "the plan")
    wait_for(lambda: p.find(role="label", name="2 koppelingen in conflict"), "the header's count")
    row = p.find(role="list item", prefix="Mijlpaal: Ruwbouw gereed")
    check(row is not None and "werkdagen te vroeg" in row.get_name(),
          f"a screen reader hears the milestone lies too early: {p.describe(row)}")

    d.key("F9")
    after = read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk")[0] == "2001-03-21",
                           "the plan recalculated in the file")
    # Metselwerk earlier (EB +2 after Fundering), its 10 werkdagen kept; Steigers later (BB +2);
    # the milestone on Metselwerk's last day; Fundering, without predecessors, stays.
    check(task_dates(after, "Metselwerk") == ("2001-03-21", "2001-04-03"), f"{after['tasks']}")
    check(task_dates(after, "Steigers") == ("2001-03-07", "2001-03-09"), f"{after['tasks']}")
    check(task_dates(after, "Fundering") == ("2001-03-05", "2001-03-16"), f"{after['tasks']}")
    check(after["milestones"][0]["date"] == "2001-04-03", f"{after['milestones']}")
    wait_for(lambda: p.toast() == "Planning doorgerekend: 3 taken en mijlpalen verschoven",
             "the toast")
    now = planning_of(args, plan)
    check(all(item["conflict"] == 0 for item in now.values()), f"no link broken: {now}")
    check(now["Metselwerk"]["driving"] == "t1" and now["Metselwerk"]["critical"],
          f"Metselwerk driven by Fundering, critical: {now['Metselwerk']}")
    check(now["Steigers"]["float"] > 0, f"Steigers has speling: {now['Steigers']}")
    wait_for(lambda: p.find(role="label", name="2 koppelingen in conflict") is None,
             "the header without conflicts")

    d.key("ctrl+z")
    read_json_when(plan, lambda doc: all(task_dates(doc, n) == (before[n]["start"], before[n]["end"])
                                         for n in ("Fundering", "Metselwerk", "Steigers"))
                   and doc["milestones"][0]["date"] == "2001-03-15",
                   "one Ctrl+Z to take the whole recalculation back")


@journey
def successors_follow_then_conflicts_show(d, p, args):
    """A chain in working days: dragged with "Opvolgers schuiven mee" on it follows and one undo
    takes it back; with the choice off the link turns into a conflict the header counts."""
    plan = werkdagen_plan(
        os.path.join(d.root, "keten.bwproj"),
        [("t1", "Metselwerk", "2001-03-05", "2001-03-14"),
         ("t2", "Kapconstructie", "2001-03-15", "2001-03-28"),
         ("t3", "Dakbedekking", "2001-04-02", "2001-04-06")], follow=True,
        dependencies=[{"id": "l1", "fromTaskId": "t1", "toTaskId": "t2"},
                      {"id": "l2", "fromTaskId": "t2", "toTaskId": "t3", "lag": 2}])
    before = planning_of(args, plan)
    check(all(t["conflict"] == 0 for t in before.values()), f"a plan without conflicts: {before}")
    p.start(plan)
    wait_for(lambda: p.find(role="list item", prefix="Taak: Dakbedekking "), "the plan")
    check(p.find(role="label", prefix="1 koppeling") is None, "no conflict in the header")

    # Three days later by pointer: the chain follows, each task keeping its working days.
    p.click(role="list item", prefix="Fase: Ruwbouw")
    time.sleep(0.2)
    left, right, y = bar_span(p, d, "Metselwerk")
    px = (right - left + 1) / 10
    mid = (left + right) / 2
    d.drag(mid, y, mid + 3 * px, y)
    moved = read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk")[0] == "2001-03-08",
                           "the dragged task in the file")
    after = planning_of(args, plan)
    for name in ("Metselwerk", "Kapconstructie", "Dakbedekking"):
        check(after[name]["workingDays"] == before[name]["workingDays"],
              f"{name} keeps its working days: {before[name]} → {after[name]}")
        check(after[name]["conflict"] == 0, f"{name} starts in time: {after[name]}")
    check(after["Dakbedekking"]["start"] > before["Dakbedekking"]["start"], "the chain's end followed")
    if args.artifacts:
        os.makedirs(args.artifacts, exist_ok=True)
        d.grab().save_png(os.path.join(args.artifacts, "opvolgers-schuiven-mee.png"))
    check(task_dates(moved, "Dakbedekking")[0] > before["Dakbedekking"]["start"],
          "the chain moved in the same save as the drag")
    d.key("ctrl+z")
    read_json_when(plan, lambda doc: all(task_dates(doc, n) == (before[n]["start"], before[n]["end"])
                                         for n in before),
                   "one Ctrl+Z to take back the drag and its chain")

    # The choice off in Instellingen: the same drag leaves the successor, in conflict.
    tab_to(d, p, "push button", "Instellingen")
    d.key("space")
    wait_for(lambda: p.find(role="dialog", name="Projectinstellingen"), "the settings form")
    tab_to(d, p, "check box", "Opvolgers schuiven mee")
    d.key("space")
    d.key("ctrl+s")
    wait_for(lambda: p.find(role="dialog", name="Projectinstellingen") is None, "the form to close")
    read_json_when(plan, lambda doc: "successorsFollow" not in doc["project"]["calendar"],
                   "the choice off in the file")
    p.click(role="list item", prefix="Fase: Ruwbouw")
    time.sleep(0.2)
    left, right, y = bar_span(p, d, "Metselwerk")
    mid = (left + right) / 2
    d.drag(mid, y, mid + 3 * px, y)
    read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk")[0] == "2001-03-08",
                   "the second drag in the file")
    after = planning_of(args, plan)
    check(after["Kapconstructie"]["start"] == before["Kapconstructie"]["start"], "the successor stayed")
    check(after["Kapconstructie"]["conflict"] > 0, f"its link in conflict: {after['Kapconstructie']}")
    wait_for(lambda: p.find(role="label", name="1 koppeling in conflict"), "the header's count")

    # The critical path: a toggle in the project header, pressed.
    checked = p.atspi().StateType.CHECKED
    toggle = p.find(role="push button", name="Kritiek pad tonen")
    check(toggle is not None, "the toggle \"Kritiek pad tonen\"")
    check(not toggle.get_state_set().contains(checked), "off at first")
    p.click(role="push button", name="Kritiek pad tonen")
    wait_for(lambda: p.find(role="push button", name="Kritiek pad tonen").get_state_set()
             .contains(checked), "the toggle pressed")
    time.sleep(0.3)
    if args.artifacts:
        d.grab().save_png(os.path.join(args.artifacts, "conflict-en-kritiek-pad.png"))


@journey
def predecessors_typed_in_the_forms(d, p, args):
    """Two predecessors of a task typed by keyboard in its form (a wachttijd, a begin-begin link),
    the form saying which link is broken, a milestone linked in its own form; the driving link,
    doorrekenen and one undo; a line of the list removed again by keyboard."""
    plan = werkdagen_plan(
        os.path.join(d.root, "voorgangers.bwproj"),
        [("t1", "Fundering", "2001-03-05", "2001-03-16"),
         ("t2", "Steigers", "2001-03-05", "2001-03-07"),
         ("t3", "Metselwerk", "2001-03-19", "2001-03-30")], planned=True,
        milestones=[{"id": "m1", "name": "Ruwbouw gereed", "date": "2001-03-30", "notes": ""}])
    p.start(plan)
    p.click(role="list item", prefix="Taak: Metselwerk ")
    d.key("Return")
    form = wait_for(lambda: p.find(role="dialog", name="Metselwerk"), "the task form")
    tab_to(d, p, "text", "Voorganger")
    choose_in_list(d, p, "Ruwbouw — Fundering")
    tab_to(d, p, "text", "Wachttijd (werkdagen)")
    fill(d, "2")
    tab_to(d, p, "push button", "Voorganger toevoegen")
    d.key("space")
    # The new line takes the focus, its fields named by their line.
    wait_for(lambda: p.focused() is not None and "Voorganger 2" in (p.focused().get_name(),
                                                                     p.label_of(p.focused())),
             "the new line's predecessor focused")
    choose_in_list(d, p, "Ruwbouw — Steigers")
    tab_to(d, p, "combo box", "Koppeling 2")
    d.key("Down")  # EB → BB
    tab_to(d, p, "text", "Wachttijd 2 (werkdagen)")
    fill(d, "5")
    # Metselwerk starts on the next working day after Fundering: 2 werkdagen too early.
    wait_for(lambda: p.find(role="label", root=form,
                            name="Begint 2 werkdagen te vroeg: voorganger Fundering eindigt vr 16-03-2001"),
             "the form says which link is broken")
    d.key("Return")
    saved = read_json_when(plan, lambda doc: len(doc.get("links", [])) == 1, "the two links in the file")
    check([(l["fromTaskId"], l["toTaskId"], l.get("lag", 0)) for l in saved["dependencies"]] ==
          [("t1", "t3", 2)], f"the first predecessor with its wachttijd: {saved['dependencies']}")
    link = saved["links"][0]
    check((link["fromId"], link["toId"], link["type"], link.get("lag")) == ("t2", "t3", "SS", 5),
          f"the begin-begin link: {link}")

    # The milestone after Metselwerk, in the milestone form's own list.
    p.click(role="list item", prefix="Mijlpaal: Ruwbouw gereed")
    d.key("Return")
    wait_for(lambda: p.find(role="dialog", name="Ruwbouw gereed"), "the milestone form")
    tab_to(d, p, "push button", "Voorganger toevoegen")
    d.key("space")
    wait_for(lambda: p.focused() is not None and "Voorganger 1" in (p.focused().get_name(),
                                                                     p.label_of(p.focused())),
             "the milestone's first line focused")
    choose_in_list(d, p, "Ruwbouw — Metselwerk")
    d.key("Return")
    read_json_when(plan, lambda doc: len(doc.get("links", [])) == 2, "the milestone's link in the file")
    now = planning_of(args, plan)
    check(now["Metselwerk"]["driving"] == "t1" and now["Metselwerk"]["conflict"] == 2,
          f"Fundering drives Metselwerk, 2 werkdagen broken: {now['Metselwerk']}")
    check(now["Ruwbouw gereed"]["conflict"] == 0, f"the milestone in time: {now['Ruwbouw gereed']}")

    d.key("F9")
    after = read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk")[0] == "2001-03-21",
                           "Metselwerk recalculated")
    check(task_dates(after, "Metselwerk") == ("2001-03-21", "2001-04-03"), f"{after['tasks']}")
    check(after["milestones"][0]["date"] == "2001-04-03", f"the milestone follows: {after['milestones']}")
    d.key("ctrl+z")
    read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk") == ("2001-03-19", "2001-03-30")
                   and doc["milestones"][0]["date"] == "2001-03-30", "one undo step back")

    # The begin-begin line removed by keyboard: the list reads the task's links back first.
    p.click(role="list item", prefix="Taak: Metselwerk ")
    d.key("Return")
    wait_for(lambda: p.find(role="dialog", name="Metselwerk"), "the task form again")
    tab_to(d, p, "push button", "Voorganger 2 verwijderen")
    d.key("space")
    wait_for(lambda: p.focused() is not None and p.focused().get_name() == "Voorganger toevoegen",
             "the focus on the button under the list")
    d.key("Return")  # on "Voorganger toevoegen" Enter adds; the form saves from a field
    wait_for(lambda: p.focused() is not None and "Voorganger 2" in (p.focused().get_name(),
                                                                     p.label_of(p.focused())),
             "an empty line added")
    tab_to(d, p, "text", "Taak")
    d.key("Return")
    final = read_json_when(plan, lambda doc: len(doc.get("links", [])) == 1,
                           "only the milestone's link left in the file")
    check(final["links"][0]["toId"] == "m1" and len(final["dependencies"]) == 1,
          f"the empty line saves nothing, the first predecessor stays: {final}")
