"""Paper: the PDF through the save dialog, the CSV, printing to a file."""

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
