"""The basisplanning, the peildatum and Doorschuiven by pointer and keyboard: a basisplanning
taken, a task dragged two days later, the peildatum typed, the voorspelling's outline on the
chart and in the header, Doorschuiven confirmed, and the whole of it undone with Ctrl+Z."""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from journey_kit import *  # noqa: E402,F401,F403

FORECAST_COLOUR = (0xb4, 0x53, 0x09)
STATUS_DATE_COLOUR = (0x0f, 0x76, 0x6e)


def forecast_fixture(path):
    """Three linked tasks in March–April 2027 (Tweede Paasdag and Koningsdag among their days),
    counted in working days, the first one done, and a milestone after the last."""
    fixture_project(path, name="Woning Kerkstraat 12",
                    tasks=[("a", "Fundering", "2027-03-01", "2027-03-12"),
                           ("b", "Metselwerk", "2027-03-15", "2027-04-02"),
                           ("c", "Kap", "2027-04-07", "2027-04-23")])
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    doc["project"]["startDate"], doc["project"]["endDate"] = "2027-03-01", "2027-05-28"
    doc["project"]["calendar"] = {"region": "midden", "liberationDay": "lustrum",
                                  "goodFriday": False, "durationInWorkingDays": True,
                                  "bouwvak": [], "closingDays": []}
    doc["tasks"][0].update(progress=100, status="completed")
    doc["tasks"][1].update(progress=0, status="in_progress")
    doc["tasks"][2].update(progress=0, status="planned")
    doc["milestones"] = [{"id": "m", "name": "Wind- en waterdicht", "date": "2027-04-26",
                          "notes": ""}]
    doc["dependencies"] = [{"id": "l1", "fromTaskId": "a", "toTaskId": "b"},
                           {"id": "l2", "fromTaskId": "b", "toTaskId": "c", "lag": 2}]
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f)
    return path


def progress_menu(d, p, item):
    """"Voortgang" in the project header, then one of its commands, by pointer."""
    p.click(role="push button", name="Voortgang")
    wait_for(lambda: p.find(role="push button", name=item), f"the menu with {item}")
    time.sleep(0.2)
    p.click(role="push button", name=item)


def header_forecast(p):
    node = p.find(role="label", prefix="Voorspelde einddatum ")
    return node.get_name() if node else ""


def colour_count(d, colour):
    screen = d.grab_window(d.active_window_name())
    return sum(1 for y in range(0, screen.height, 2) for x in range(0, screen.width)
               if screen.pixel(x, y) == colour), screen


@journey
def basisplanning_forecast_and_doorschuiven(d, p, args):
    plan = forecast_fixture(os.path.join(d.root, "kerkstraat.bwproj"))
    d.env["BALKWERK_TODAY"] = "2027-03-08"  # a fixed today; the peildatum is typed below
    p.start(plan)
    wait_for(lambda: p.find(role="list item", prefix="Taak: Kap "), "the plan")
    check(header_forecast(p) == "", "no voorspelling before the plan is followed")

    # The basisplanning: one undo step, the dates of every task and the milestone.
    progress_menu(d, p, "Basisplanning vastleggen")
    doc = read_json_when(plan, lambda doc: "baseline" in doc["project"], "the basisplanning saved")
    baseline = doc["project"]["baseline"]
    check(baseline["taken"].startswith("2027-03-08T"), f"taken today: {baseline['taken']}")
    check(baseline["dates"]["b"] == {"start": "2027-03-15", "end": "2027-04-02"} and
          baseline["dates"]["m"] == {"start": "2027-04-26", "end": "2027-04-26"},
          f"the baseline's dates: {baseline['dates']}")

    # Metselwerk dragged two days later: two working days late against the basisplanning.
    set_zoom(p, "Week")
    p.click(role="list item", prefix="Fase: Ruwbouw")
    time.sleep(0.2)
    left, right, y = bar_span(p, d, "Metselwerk")
    px = (right - left + 1) / 19  # 15 March … 2 April
    mid = (left + right) / 2
    d.drag(mid, y, mid + 2 * px, y)
    doc = read_json_when(plan, lambda doc: task_dates(doc, "Metselwerk")[0] == "2027-03-17",
                         "the drag in the file")
    dragged = task_dates(doc, "Metselwerk")
    check(dragged == ("2027-03-17", "2027-04-06"),
          f"fourteen working days kept past Tweede Paasdag: {dragged}")
    wait_for(lambda: p.find(role="list item", prefix="Taak: Metselwerk ") and
             "Afwijking +2 wd" in p.find(role="list item", prefix="Taak: Metselwerk ").get_name(),
             "the row reading its variance")

    # The peildatum typed in its field: Friday 19 March.
    tab_to(d, p, "text", "Peildatum")
    d.key("ctrl+a")
    d.type("19-03-2027")
    d.key("Return")
    read_json_when(plan, lambda doc: doc["project"].get("statusDate") == "2027-03-19",
                   "the peildatum in the file")
    wait_for(lambda: header_forecast(p).startswith("Voorspelde einddatum ma 03-05-2027"),
             "the header's forecast end, Monday 3 May")
    check("1 taak achter" in header_forecast(p) and "1 mijlpaal in gevaar" in header_forecast(p),
          header_forecast(p))
    row = p.find(role="list item", prefix="Taak: Metselwerk ").get_name()
    check("Achter: 21 procentpunt" in row and "Voorspelling: ma 22-03-2027 – vr 09-04-2027" in row,
          f"what the row reads: {row}")

    # On the chart: the voorspelling's outline and the peildatum's line.
    p.click(role="list item", prefix="Fase: Ruwbouw")  # the focus to the chart
    wait_planner_active(d)
    time.sleep(0.4)
    outline, screen = colour_count(d, FORECAST_COLOUR)
    line, _ = colour_count(d, STATUS_DATE_COLOUR)
    check(outline > 20, f"the voorspelling's outline on the chart ({outline} sampled pixels)")
    check(line > 100, f"the peildatum's line on the chart ({line} sampled pixels)")
    if args.artifacts:
        os.makedirs(args.artifacts, exist_ok=True)
        screen.save_png(os.path.join(args.artifacts, "forecast-chart.png"))

    # Doorschuiven: the question names the count and the new end; OK moves both tasks.
    progress_menu(d, p, "Doorschuiven…")
    box = wait_for(lambda: p.find(role="alert") or p.find(role="dialog", name="Balkwerk"),
                   "the question")
    question = wait_for(lambda: p.find(role="label",
                                       prefix="2 taken schuiven door volgens de voorspelling",
                                       root=box), "the question's text")
    check("de planning eindigt dan op ma 03-05-2027" in question.get_name(), question.get_name())
    p.click(role="push button", name="OK", root=box)
    doc = read_json_when(plan, lambda doc: task_dates(doc, "Kap") == ("2027-04-14", "2027-05-03"),
                         "Kap moved along its link")
    # Nothing of Metselwerk is done: it starts after the peildatum with its fourteen days.
    check(task_dates(doc, "Metselwerk") == ("2027-03-22", "2027-04-09"),
          f"Metselwerk after the peildatum: {task_dates(doc, 'Metselwerk')}")
    wait_planner_active(d)

    # One Ctrl+Z undoes Doorschuiven whole; three more the peildatum, the drag, the baseline.
    p.click(role="list item", prefix="Fase: Ruwbouw")
    d.key("ctrl+z")
    doc = read_json_when(plan, lambda doc: task_dates(doc, "Kap") == ("2027-04-07", "2027-04-23"),
                         "Doorschuiven undone")
    check(task_dates(doc, "Metselwerk") == ("2027-03-17", "2027-04-06"), "Metselwerk as dragged")
    d.key("ctrl+z", "ctrl+z", "ctrl+z", pause=0.2)
    doc = read_json_when(plan, lambda doc: "baseline" not in doc["project"] and
                         "statusDate" not in doc["project"], "everything undone")
    check(task_dates(doc, "Metselwerk") == ("2027-03-15", "2027-04-02"), "the drag undone")
    wait_for(lambda: header_forecast(p) == "", "the header without a voorspelling")
