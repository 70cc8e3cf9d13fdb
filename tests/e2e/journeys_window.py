"""The window: the working calendar in the settings, forms that fit their dialogs, the toolbar."""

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
