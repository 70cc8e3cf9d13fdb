"""The contract term by keyboard: switched on in the settings, the register of onwerkbare dagen
filled, changed and emptied a row at a time, every step undoable, and the deadline on the chart."""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from journey_kit import *  # noqa: E402,F401,F403
from journeys_editing import choose_in_list  # noqa: E402

DEADLINE_COLOUR = (0x6d, 0x28, 0xd9)


def contract_fixture(path):
    """A 2027 plan in region Midden with the Friday after Ascension Day off, without a term."""
    fixture_project(path, name="Woning Kerkstraat 12",
                    tasks=[("t1", "Fundering", "2027-03-01", "2027-03-19"),
                           ("t2", "Metselwerk", "2027-03-22", "2027-05-14"),
                           ("t3", "Afbouw", "2027-05-18", "2027-06-04")])
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    doc["project"]["startDate"], doc["project"]["endDate"] = "2027-02-22", "2027-06-30"
    doc["project"]["calendar"] = {"region": "midden", "liberationDay": "lustrum",
                                  "goodFriday": False, "fridayAfterAscension": True,
                                  "durationInWorkingDays": True, "bouwvak": [], "closingDays": []}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f)
    return path


def header_term(p):
    node = p.find(role="label", prefix="Termijn ")
    return node.get_name() if node else ""


def register_of(doc):
    return doc["project"].get("contract", {}).get("register", [])


@journey
def contract_term_and_register_by_keyboard(d, p, args):
    """Instellingen → Contract: 60 werkbare werkdagen from 1 March 2027; the header says the term
    ends Friday 28 May. Two onwerkbare dagen typed in the register move it; a row deleted with
    the Delete key and brought back with Ctrl+Z; the deadline line on the chart."""
    plan = contract_fixture(os.path.join(d.root, "kerkstraat.bwproj"))
    d.env["BALKWERK_TODAY"] = "2027-03-19"  # the peildatum of the header: a fixed today
    p.start(plan)
    wait_for(lambda: p.find(role="list item", prefix="Taak: Afbouw"), "the plan")
    check(header_term(p) == "", "no term before it is switched on")

    tab_to(d, p, "push button", "Instellingen")
    d.key("space")
    wait_for(lambda: p.find(role="dialog", name="Projectinstellingen"), "the settings form")
    tab_to(d, p, "check box", "Contracttermijn bijhouden")
    d.key("space")
    tab_to(d, p, "text", "Aanvangsdatum")
    d.key("ctrl+a")
    d.type("01-03-2027")
    tab_to(d, p, "text", "Termijn")
    d.key("ctrl+a")
    d.type("60")
    tab_to(d, p, "text", "Opdrachtgever")
    d.type("Gemeente Utrecht")
    time.sleep(0.4)
    if args.artifacts:
        os.makedirs(args.artifacts, exist_ok=True)
        d.grab().save_png(os.path.join(args.artifacts, "contract-instellingen.png"))
    d.key("Return")
    wait_for(lambda: p.find(role="dialog", name="Projectinstellingen") is None, "the form to close")
    saved = read_json_when(plan, lambda doc: "contract" in doc["project"], "the saved term")
    contract = saved["project"]["contract"]
    check((contract["start"], contract["kind"], contract["value"], contract["client"]) ==
          ("2027-03-01", "workingDays", 60, "Gemeente Utrecht"), f"the term: {contract}")
    wait_for(lambda: "uiterlijk vr 28-05-2027" in header_term(p),
             "the header's term line ending on Friday 28 May")
    check("Termijn 60 wwd · 15 verbruikt · 45 resterend" in header_term(p), header_term(p))

    # The register: a frost day, acknowledged; then half a day of rain.
    tab_to(d, p, "push button", "Onwerkbare dagen")
    d.key("space")
    wait_for(lambda: p.find(role="dialog", name="Onwerkbare dagen"), "the register")
    focus = wait_for(lambda: p.focused(), "the focus in the register")
    check(p.label_of(focus) == "Datum" or focus.get_name() == "Datum",
          f"the date field has the focus, not {p.describe(focus)}")
    d.key("ctrl+a")
    d.type("03-03-2027")
    tab_to(d, p, "combo box", "Oorzaak")
    choose_in_list(d, p, "Vorst")
    tab_to(d, p, "combo box", "Status")
    choose_in_list(d, p, "Erkend")
    d.key("Return")
    read_json_when(plan, lambda doc: len(register_of(doc)) == 1, "the first day in the file")
    # The date field is ready for the next day, its text chosen: typing replaces it.
    focus = wait_for(lambda: p.focused(), "the focus back on the date")
    check(p.text_of(focus) == "04-03-2027", f"the next weekday offered: {p.text_of(focus)}")
    d.type("04-03-2027")
    tab_to(d, p, "combo box", "Deel")
    choose_in_list(d, p, "Halve dag")
    tab_to(d, p, "combo box", "Oorzaak")
    choose_in_list(d, p, "Regen")
    tab_to(d, p, "text", "Uren")
    d.type("3")
    # Each new day starts empty: its status is chosen again.
    tab_to(d, p, "combo box", "Status")
    choose_in_list(d, p, "Erkend")
    d.key("Return")
    doc = read_json_when(plan, lambda doc: len(register_of(doc)) == 2, "the second day in the file")
    check(register_of(doc) == [
        {"date": "2027-03-03", "part": "whole", "cause": "frost", "hours": None,
         "status": "acknowledged", "remark": ""},
        {"date": "2027-03-04", "part": "half", "cause": "rain", "hours": 3,
         "status": "acknowledged", "remark": ""}], f"the register: {register_of(doc)}")
    wait_for(lambda: p.find(role="label", prefix="Totaal: 1,5 dagen"), "the totals")
    # One and a half days lost: the term ends on Tuesday 1 June.
    wait_for(lambda: "uiterlijk di 01-06-2027" in header_term(p), "the header following the register")
    if args.artifacts:
        d.grab().save_png(os.path.join(args.artifacts, "contract-register.png"))

    # The second row chosen in the table and deleted with the Delete key.
    tab_to(d, p, "table", "Onwerkbare dagen")
    d.key("Down")
    d.key("Down")
    d.key("Delete")
    doc = read_json_when(plan, lambda doc: len(register_of(doc)) == 1, "the row deleted")
    check(register_of(doc)[0]["date"] == "2027-03-03", f"the frost day stays: {register_of(doc)}")
    d.key("Escape")
    wait_for(lambda: p.find(role="dialog", name="Onwerkbare dagen") is None, "the register closed")
    d.key("ctrl+z")
    read_json_when(plan, lambda doc: len(register_of(doc)) == 2, "the deleted day back after undo")
    wait_for(lambda: "uiterlijk di 01-06-2027" in header_term(p), "the header after undo")

    # The chart at month zoom shows the deadline line in its own colour.
    set_zoom(p, "Maand")
    wait_planner_active(d)
    time.sleep(0.4)
    screen = d.grab_window(d.active_window_name())
    marked = sum(1 for y in range(0, screen.height, 2) for x in range(0, screen.width)
                 if screen.pixel(x, y) == DEADLINE_COLOUR)
    check(marked > 100, f"the deadline line on the chart ({marked} sampled pixels)")
    if args.artifacts:
        screen.save_png(os.path.join(args.artifacts, "contract-chart.png"))
