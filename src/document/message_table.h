#pragma once
// The Dutch message table, one row per message: X(key, text). The key names the message in the
// code (a trailing underscore keeps it off a C++ word: export_ is "export"); the text is what
// the user sees, with {placeholders} that the callers fill in. New messages go at the end.

// clang-format off
#define BW_MESSAGES(X) \
  X(appName, "Balkwerk") \
  X(planning, "Planning") \
  X(newProject, "Nieuw project") \
  X(open, "Openen") \
  X(save, "Opslaan") \
  X(saveAs, "Opslaan als") \
  X(settings, "Instellingen") \
  X(addTask, "Taak") \
  X(addPhase, "Fase") \
  X(addMilestone, "Mijlpaal") \
  X(export_, "Exporteren") \
  X(exportPdf, "PDF") \
  X(exportCsv, "CSV") \
  X(print, "Afdrukken") \
  X(today, "Vandaag") \
  X(zoomDay, "Dag") \
  X(zoomWeek, "Week") \
  X(zoomMonth, "Maand") \
  X(zoomQuarter, "Kwartaal") \
  X(saved, "Opgeslagen") \
  X(unsaved, "Niet-opgeslagen wijzigingen") \
  X(saving, "Opslaan...") \
  X(saveFailed, "Opslaan mislukt") \
  X(draft, "concept") \
  X(project, "Project") \
  X(projectName, "Projectnaam") \
  X(company, "Bedrijf") \
  X(projectNumber, "Projectnummer") \
  X(address, "Adres") \
  X(description, "Beschrijving") \
  X(task, "Taak") \
  X(phase, "Fase") \
  X(milestone, "Mijlpaal") \
  X(milestones, "Mijlpalen") \
  X(start, "Start") \
  X(end, "Einde") \
  X(duration, "Duur") \
  X(progress, "Voortgang") \
  X(status, "Status") \
  X(priority, "Prioriteit") \
  X(notes, "Notities") \
  X(predecessor, "Voorganger") \
  X(none, "Geen") \
  X(date, "Datum") \
  X(settingsTitle, "Projectinstellingen") \
  X(logo, "Bedrijfslogo") \
  X(uploadLogo, "Logo uploaden") \
  X(replaceLogo, "Logo vervangen") \
  X(removeLogo, "Logo verwijderen") \
  X(noLogo, "Geen logo") \
  X(saveAction, "Opslaan") \
  X(cancel, "Annuleren") \
  X(delete_, "Verwijderen") \
  X(newTask, "Nieuwe taak") \
  X(newPhase, "Nieuwe fase") \
  X(newMilestone, "Nieuwe mijlpaal") \
  X(generalPhase, "Algemeen") \
  X(newProjectName, "Nieuw project") \
  X(unnamed, "Naamloos project") \
  X(unnamedTask, "Naamloze taak") \
  X(nameRequired, "Vul een naam in.") \
  X(projectNameRequired, "Vul een projectnaam in.") \
  X(endBeforeStart, "De einddatum kan niet vóór de startdatum liggen.") \
  X(progressRange, "Voortgang moet tussen 0 en 100 liggen.") \
  X(dateInvalid, "Vul een geldige datum in.") \
  X(phaseRequired, "Kies een fase.") \
  X(cycle, "Deze voorganger veroorzaakt een kring.") \
  X(logoType, "Gebruik een PNG-, JPG- of SVG-bestand.") \
  X(logoSize, "Het logo is te groot (maximaal 2 MB).") \
  X(logoRead, "Het logo kon niet worden gelezen.") \
  X(fileRead, "Het projectbestand kon niet worden gelezen.") \
  X(fileWrite, "Het projectbestand kon niet worden opgeslagen.") \
  X(invalidProject, "Dit bestand is geen geldig Balkwerk-project.") \
  X(confirmLeave, "Het huidige project is nog niet als bestand opgeslagen. Niet-opgeslagen werk gaat verloren. Doorgaan?") \
  X(deletePhase, "Deze fase en alle taken erin verwijderen?") \
  X(predecessorHint, "Optionele voorganger. Datums worden niet automatisch verschoven.") \
  X(todayOutside, "Vandaag valt buiten de zichtbare planning.") \
  X(emptyPlan, "Voeg een fase en taken toe om de planning te vullen.") \
  X(collapse, "Inklappen") \
  X(expand, "Uitklappen") \
  X(exported, "Bestand opgeslagen.") \
  X(saveTitle, "Opslaan (Ctrl+S)") \
  X(saveAsTitle, "Opslaan als (Ctrl+Shift+S)") \
  X(openTitle, "Openen (Ctrl+O)") \
  X(newTitle, "Nieuw project (Ctrl+N)") \
  X(deleteTitle, "Verwijderen (Delete)") \
  X(exportSettings, "PDF en afdrukken") \
  X(paper, "Papier") \
  X(orientation, "Afdrukstand") \
  X(orientationAuto, "Automatisch") \
  X(portrait, "Staand") \
  X(landscape, "Liggend") \
  X(fit, "Passend") \
  X(fitAuto, "Hele planning passend") \
  X(fitWidth, "Breedte passend") \
  X(fitHeight, "Hoogte passend") \
  X(fitActual, "Werkelijke schaal") \
  X(fitCustom, "Eigen schaal") \
  X(margin, "Marges") \
  X(marginSmall, "Klein") \
  X(marginNormal, "Normaal") \
  X(marginLarge, "Groot") \
  X(splitTimeline, "Tijdlijn over meerdere pagina's") \
  X(splitOff, "Uit") \
  X(splitAuto, "Automatisch") \
  X(splitManual, "Handmatig") \
  X(horizontalPages, "Horizontale pagina's") \
  X(fullPage, "Volledige afdrukbare oppervlakte gebruiken") \
  X(recommended, "Aanbevolen") \
  X(useRecommendation, "Aanbeveling gebruiken") \
  X(exportPdfAction, "PDF exporteren") \
  X(close, "Sluiten") \
  X(scale, "Schaal") \
  X(preview, "Afdrukvoorbeeld") \
  X(recoveryOpened, "Je werk kon bij het afsluiten niet worden opgeslagen. Dit is de herstelkopie; sla het project op met Opslaan als.") \
  X(alreadyRunning, "Balkwerk is al geopend, maar dat venster reageert niet. Sluit het of probeer het zo opnieuw.") \
  X(outsideChange, "Het bestand is buiten Balkwerk gewijzigd.") \
  X(reload, "Opnieuw laden") \
  X(saveAsEllipsis, "Opslaan als…") \
  X(overwrite, "Overschrijven") \
  X(unreadableLayout, "De planning wordt te klein voor dit papier. Kies een groter formaat, liggend, of splits de " \
      "tijdlijn.") \
  X(dateFormat, "dd-mm-jjjj") \
  X(calendar, "Kalender") \
  X(images, "Afbeeldingen") \
  X(unknownError, "onbekende fout") \
  X(toolbar, "Werkbalk") \
  X(importTitle, "Importeren") \
  X(importAllFitted, "Alles uit het bestand is overgenomen.") \
  X(importNotFitted, "Niet alles uit het bestand past in een Balkwerk-planning:") \
  X(exportMspdi, "MS Project XML") \
  X(filterProjects, "Balkwerk-projecten") \
  X(filterMspdi, "MS Project XML") \
  X(filterGan, "GanttProject") \
  X(filterAllSupported, "Alle plannen") \
  X(newYearsDay, "Nieuwjaarsdag") \
  X(goodFriday, "Goede Vrijdag") \
  X(fridayAfterAscension, "Vrijdag na Hemelvaart") \
  X(easterSunday, "Eerste Paasdag") \
  X(easterMonday, "Tweede Paasdag") \
  X(kingsDay, "Koningsdag") \
  X(queensDay, "Koninginnedag") \
  X(liberationDay, "Bevrijdingsdag") \
  X(ascensionDay, "Hemelvaartsdag") \
  X(whitSunday, "Eerste Pinksterdag") \
  X(whitMonday, "Tweede Pinksterdag") \
  X(christmasDay, "Eerste Kerstdag") \
  X(boxingDay, "Tweede Kerstdag") \
  X(bouwvak, "Bouwvak") \
  X(closingDayName, "Sluitingsdag") \
  X(workCalendar, "Werkkalender") \
  X(bouwvakRegion, "Bouwvakregio") \
  X(regionNone, "Geen") \
  X(regionNoord, "Noord") \
  X(regionMidden, "Midden") \
  X(regionZuid, "Zuid") \
  X(liberationRule, "Bevrijdingsdag vrij") \
  X(liberationLustrum, "In lustrumjaren (2025, 2030, …)") \
  X(liberationEveryYear, "Elk jaar") \
  X(liberationNever, "Nooit") \
  X(goodFridayOff, "Goede Vrijdag is een vrije dag") \
  X(fridayAfterAscensionOff, "Vrijdag na Hemelvaart is een vrije dag") \
  X(durationInWorkingDays, "Duur in werkdagen") \
  X(bouwvakWeeks, "Eigen bouwvak") \
  X(bouwvakWeeksHint, "Eén jaar per regel, bijvoorbeeld 2027: week 30–32. Jaren zonder regel volgen het advies voor " \
      "de regio.") \
  X(closingDays, "Eigen sluitingsdagen") \
  X(closingDaysHint, "Eén periode per regel, bijvoorbeeld 28-12-2026 t/m 31-12-2026 Roostervrije dagen.") \
  X(bouwvakLineInvalid, "Regel {n} van de eigen bouwvak is onleesbaar; schrijf bijvoorbeeld 2027: week 30–32.") \
  X(closingLineInvalid, "Regel {n} van de eigen sluitingsdagen is onleesbaar; schrijf bijvoorbeeld 28-12-2026 t/m " \
      "31-12-2026 Roostervrije dagen.") \
  X(workingDays, "Werkdagen") \
  X(previousOpenFailed, "Het vorige project kon niet worden geopend; het staat nog op {pad}.") \
  X(importUnreadable, "Dit bestand is niet leesbaar als {formaat}: {reden}.") \
  X(importDamaged, "de XML is beschadigd of onvolledig (regel {n})") \
  X(importDoctype, "het noemt een documenttype (DOCTYPE), en zo’n bestand wordt niet gelezen") \
  X(importWrongKind, "het is geen plan in dit formaat") \
  X(importTooLarge, "te groot (meer dan 500 000 taken en koppelingen, of meer dan 256 niveaus diep)") \
  X(confirmLeaveKept, "De laatste wijzigingen konden niet in het projectbestand worden opgeslagen; ze staan in de herstelkopie {pad}. Doorgaan?") \
  X(bouwvakUnknown, "Bouwvak {jaar} ({regio}): nog niet bekend — vul de weken in") \
  X(bouwvakKnownSource, "Het bouwvakadvies per regio is ingebouwd voor {jaren} (zoals de werkgevers in de bouw het publiceerden); voor andere jaren vul je de weken zelf in.") \
  X(copyReport, "Kopiëren") \
  X(recentProjects, "Recente projecten") \
  X(recentMissing, "{naam} — ontbreekt; kiezen haalt het uit de lijst") \
  X(recentClear, "Lijst wissen") \
  X(recentNone, "Nog geen recente projecten") \
  X(importStopped, "het lezen werd gestopt") \
  X(customFieldNumber, "veld {n}") \
  X(cliUsage, "Gebruik:\n" \
      "  balkwerk-cli sample UIT\n" \
      "  balkwerk-cli normalize IN UIT\n" \
      "  balkwerk-cli plan IN|sample [afdrukopties]\n" \
      "  balkwerk-cli pdf IN|sample UIT [afdrukopties]\n" \
      "  balkwerk-cli csv IN|sample UIT\n" \
      "  balkwerk-cli import IN.xml|IN.gan UIT.bwproj\n" \
      "  balkwerk-cli mspdi IN|sample UIT.xml\n" \
      "  balkwerk-cli kalender JAAR [--regio noord|midden|zuid] [--project BESTAND]\n" \
      "  balkwerk-cli planning IN|sample\n" \
      "  balkwerk-cli verschuif IN TAAK-ID N UIT.bwproj\n" \
      "  balkwerk-cli doorrekenen IN UIT.bwproj\n" \
      "  balkwerk-cli termijn IN [--peildatum JJJJ-MM-DD]\n" \
      "  balkwerk-cli register IN UIT.csv\n" \
      "  balkwerk-cli weekrapport IN --week JJJJ-Www UIT.pdf\n" \
      "  balkwerk-cli voorspelling IN [--peildatum JJJJ-MM-DD]\n" \
      "  balkwerk-cli basisplanning IN UIT.bwproj\n" \
      "  balkwerk-cli doorschuiven IN UIT.bwproj [--peildatum JJJJ-MM-DD]\n" \
      "  balkwerk-cli vooruitblik IN [--peildatum JJJJ-MM-DD] [--weken N] [--paper A4|A3] UIT.pdf\n" \
      "Opties:\n" \
      "  --today JJJJ-MM-DD                    datum van vandaag vastzetten\n" \
      "  --paper A4|A3|A2|A1\n" \
      "  --orientation auto|portrait|landscape\n" \
      "  --fit auto|width|height|actual|custom\n" \
      "  --margins small|normal|large\n" \
      "  --split off|auto|manual\n" \
      "  --pages N                             horizontale pagina's (1-24)\n" \
      "  --scale N                             eigen schaal in procenten (25-400)\n" \
      "  --full-page on|off\n" \
      "  --register on|off                     pdf met het register van onwerkbare dagen\n") \
  X(cliBadValue, "ongeldige waarde voor {optie}: {waarde}") \
  X(cliNeedsValue, "{optie} heeft een waarde nodig") \
  X(cliBadDate, "ongeldige datum: {waarde}") \
  X(cliUnknownOption, "onbekende optie: {optie}") \
  X(cliPrintOptionsOnly, "afdrukopties horen bij plan en pdf") \
  X(cliCalendarOptionsOnly, "--regio en --project horen bij kalender") \
  X(cliImportFormats, "alleen .xml (MS Project) en .gan (GanttProject) zijn te importeren") \
  X(cliBadYear, "ongeldig jaar: {waarde}") \
  X(cliUnknownCommand, "onbekende opdracht: {opdracht}") \
  X(appUsage, "Gebruik: balkwerk [BESTAND]\n" \
      "Balkwerk, de planner voor bouwprojecten.\n" \
      "\n" \
      "  BESTAND         een projectbestand (.bwproj) dat wordt geopend in plaats van het\n" \
      "                  laatste project; draait Balkwerk al, dan opent dat venster het\n" \
      "                  bestand\n" \
      "  -h, --help      deze hulp tonen\n" \
      "  -v, --version   de versie tonen\n") \
  X(appOneFile, "één bestand tegelijk") \
  X(cliUnknownTask, "Die taak staat niet in het project.") \
  X(pushCycle, "Opvolgers zijn niet verschoven: {taken} volgen elkaar in een kring.") \
  X(successorsFollow, "Opvolgers schuiven mee") \
  X(lagLabel, "Wachttijd (werkdagen)") \
  X(lagRange, "De wachttijd is een heel aantal werkdagen van -99 tot 999.") \
  X(linkConflicts, "{n} koppelingen in conflict") \
  X(linkConflict, "1 koppeling in conflict") \
  X(startsEarly, "Begint {n} werkdagen te vroeg: voorganger {naam} eindigt {datum}") \
  X(startsEarlyOne, "Begint 1 werkdag te vroeg: voorganger {naam} eindigt {datum}") \
  X(linkStartsEarly, "Begint {n} werkdagen te vroeg: {koppeling} na {naam}") \
  X(linkStartsEarlyOne, "Begint 1 werkdag te vroeg: {koppeling} na {naam}") \
  X(linkEndsEarly, "Eindigt {n} werkdagen te vroeg: {koppeling} na {naam}") \
  X(linkEndsEarlyOne, "Eindigt 1 werkdag te vroeg: {koppeling} na {naam}") \
  X(drivenBy, "Gestuurd door: {naam} ({koppeling})") \
  X(planEndAfter, "Planning eindigt {n} werkdagen na {grens}") \
  X(planEndAfterOne, "Planning eindigt 1 werkdag na {grens}") \
  X(planEndBefore, "Planning eindigt {n} werkdagen vóór {grens}") \
  X(planEndBeforeOne, "Planning eindigt 1 werkdag vóór {grens}") \
  X(planEndOn, "Planning eindigt op {grens}") \
  X(planEndDeadline, "de uiterlijke oplevering") \
  X(planEndProjectEnd, "de einddatum van het project") \
  X(criticalPath, "Kritiek pad tonen") \
  X(criticalPathTitle, "Taken zonder speling omlijnen") \
  X(slackLabel, "Speling: {n} wd") \
  X(slackColumn, "Speling") \
  X(noWorkingDays, "0 werkdagen — valt in {naam}") \
  X(inTheBouwvak, "de bouwvak") \
  X(inTheWeekend, "het weekend") \
  X(successorsMoving, "+{n} opvolgers") \
  X(recalculated, "Planning doorgerekend: {n} taken en mijlpalen verschoven") \
  X(recalculatedOne, "Planning doorgerekend: 1 taak of mijlpaal verschoven") \
  X(recalculatedNothing, "Planning doorgerekend: niets verschoven") \
  X(recalculateCycle, "{taken} volgen elkaar in een kring en bleven staan.") \
  X(recalculateMenu, "Planning doorrekenen (F9)") \
  X(successorMoving, "+1 opvolger") \
  X(workingDaysField, "Duur (werkdagen)") \
  X(startsEarlyShort, "begint {n} werkdagen te vroeg") \
  X(startsEarlyShortOne, "begint 1 werkdag te vroeg") \
  X(liesEarlyShort, "ligt {n} werkdagen te vroeg") \
  X(liesEarlyShortOne, "ligt 1 werkdag te vroeg") \
  X(predecessorHintFollow, "Optionele voorganger. Eindigt deze taak later, dan schuiven de opvolgers mee.") \
  X(termWorkingDays, "werkbare werkdagen") \
  X(termCalendarDays, "kalenderdagen") \
  X(termWeeks, "weken") \
  X(termMonths, "maanden") \
  X(termDate, "vaste datum") \
  X(termWorkingDayOne, "werkbare werkdag") \
  X(termCalendarDayOne, "kalenderdag") \
  X(termWeekOne, "week") \
  X(termMonthOne, "maand") \
  X(partWhole, "Hele dag") \
  X(partHalf, "Halve dag") \
  X(causeFrost, "Vorst") \
  X(causeRain, "Regen") \
  X(causeWind, "Wind") \
  X(causeSnow, "Sneeuw") \
  X(causeOther, "Overig") \
  X(statusReported, "Gemeld") \
  X(statusWeeklyReport, "In weekrapport") \
  X(statusAcknowledged, "Erkend") \
  X(statusDisputed, "Betwist") \
  X(ignoredNotAWerkdag, "geen werkdag") \
  X(ignoredBeforeStart, "vóór de aanvangsdatum") \
  X(ignoredSameDay, "dag staat al in het register") \
  X(contract, "Contract") \
  X(contractKeep, "Contracttermijn bijhouden") \
  X(contractStart, "Aanvangsdatum") \
  X(contractKind, "Soort termijn") \
  X(contractValue, "Termijn") \
  X(contractDate, "Opleverdatum") \
  X(contractExtension, "Verlenging (werkdagen)") \
  X(contractPenalty, "Korting per werkdag (€)") \
  X(contractClient, "Opdrachtgever") \
  X(contractReference, "Bestek") \
  X(contractValueRange, "De termijn is een heel aantal van 1 tot 5000.") \
  X(contractExtensionRange, "De verlenging is een heel aantal werkdagen van 0 tot 5000.") \
  X(contractPenaltyRange, "De korting per werkdag is een bedrag van 0 of meer.") \
  X(contractStartInvalid, "Vul een geldige aanvangsdatum in (DD-MM-JJJJ).") \
  X(contractDateInvalid, "Vul een geldige opleverdatum in (DD-MM-JJJJ).") \
  X(unworkableDays, "Onwerkbare dagen") \
  X(unworkableDaysTitle, "Register van onwerkbare dagen bijhouden") \
  X(registerDate, "Datum") \
  X(registerPart, "Deel") \
  X(registerCause, "Oorzaak") \
  X(registerHours, "Uren") \
  X(registerStatus, "Status") \
  X(registerRemark, "Opmerking") \
  X(registerNew, "Nieuwe dag") \
  X(registerDelete, "Dag verwijderen") \
  X(registerSave, "Dag opslaan") \
  X(registerNotCounted, "Telt niet mee") \
  X(registerClose, "Sluiten") \
  X(registerTotals, "Totaal: {n} · {per}") \
  X(registerNoContract, "Zet eerst de contracttermijn aan in Instellingen → Contract.") \
  X(registerHoursRange, "Uren is leeg of een getal van 0 tot 24.") \
  X(registerDateInvalid, "Vul een geldige datum in (DD-MM-JJJJ).") \
  X(registerIgnored, "Telt niet mee: {reden}") \
  X(deadlineLine, "Uiterlijke oplevering") \
  X(expectedLine, "Verwachte oplevering") \
  X(termHeaderWorkingDays, "Termijn {n} wwd · {gebruikt} verbruikt · {rest} resterend · uiterlijk {datum}") \
  X(termHeaderOther, "Termijn {termijn} · uiterlijk {datum}") \
  X(termHeaderLate, " · {n} dagen korting (€ {bedrag})") \
  X(termHeaderLateOne, " · 1 dag korting (€ {bedrag})") \
  X(registerSection, "Register onwerkbare dagen") \
  X(registerSectionOption, "Register onwerkbare dagen toevoegen") \
  X(weekReport, "Weekrapport") \
  X(weekReportMenu, "Weekrapport…") \
  X(weekReportAsk, "Week (JJJJ-Www, bijv. 2027-W12)") \
  X(weekReportTitle, "Weekrapport week {week} {jaar}") \
  X(weekReportBadWeek, "Vul een week in als JJJJ-Www, bijvoorbeeld 2027-W12.") \
  X(weekReportNoWeather, "geen onwerkbaar weer gemeld") \
  X(weekReportTotals, "Tot en met deze week") \
  X(noContractTerm, "Dit project heeft geen contracttermijn.") \
  X(weatherOnDay, "{oorzaak} · {deel} · {status}") \
  X(cliTermOptionsOnly, "--peildatum hoort bij termijn, voorspelling, doorschuiven en vooruitblik; --week bij weekrapport") \
  X(weekReportDay, "Dag") \
  X(weekReportKind, "Soort dag") \
  X(weekReportWeather, "Onwerkbaar weer") \
  X(weekReportWorkday, "werkdag") \
  X(weekReportWeekend, "weekend") \
  X(weekReportTerm, "Termijn: {termijn} vanaf {datum}") \
  X(weekReportExtension, " · verlenging {n} werkdagen") \
  X(weekReportUsed, "Verbruikt t/m {datum}: {gebruikt} werkbare werkdagen · resterend: {rest}") \
  X(weekReportRegister, "Onwerkbare dagen t/m {datum}: {totaal}") \
  X(weekReportDeadline, "Uiterlijke oplevering (contractueel): {datum}") \
  X(weekReportExpected, "Verwachte oplevering (alle dagen behalve betwiste): {datum}") \
  X(weekReportRequest, "Verlenging schriftelijk aanvragen uiterlijk: {datum}") \
  X(weekReportPenalty, "Korting bij de huidige planning: {n} werkdagen × € {per} = € {bedrag}") \
  X(weekReportClient, "Opdrachtgever: {naam}") \
  X(weekReportReference, "Bestek: {nummer}") \
  X(weekReportFooter, "Opgemaakt {datum} met Balkwerk") \
  X(readCalendarCut, "De werkkalender in dit bestand is te groot: een deel ervan is niet ingelezen.") \
  X(readContractCut, "Het contract in dit bestand is te groot: een deel ervan (zoals het register na 10.000 dagen) is niet ingelezen.") \
  X(pushBeyondCalendar, "Deze wijziging schuift taken voorbij 31-12-9999, de laatste dag die een planning kan houden; ze is niet uitgevoerd.") \
  X(readTermValueBound, "De termijn in dit bestand lag buiten 1 tot 5.000 of was geen heel getal; hij is {n} geworden.") \
  X(readExtensionBound, "De verlenging in dit bestand lag buiten 0 tot 5.000 werkdagen of was geen heel getal; ze is {n} geworden.") \
  X(unreadableContract, "contracttermijn (Balkwerk-veld)") \
  X(unreadableLinkDifference, "wachttijd van een koppeling na {taak}") \
  X(pastPeriodTask, "1 taak loopt door tot {datum}, na de einddatum van het project") \
  X(pastPeriodTasks, "{n} taken lopen door tot {datum}, na de einddatum van het project") \
  X(pastPeriodItem, "1 mijlpaal ligt op {datum}, na de einddatum van het project") \
  X(pastPeriodItems, "{n} taken en mijlpalen lopen door tot {datum}, na de einddatum van het project") \
  X(pastPeriodNotice, "{zin}: buiten de projectperiode, die eindigt op {einde}.") \
  X(fitProjectPeriod, "Projectperiode aanpassen") \
  X(fitProjectPeriodHint, "Zet de einddatum van het project op de laatste dag van de planning") \
  X(registerEntryGone, "Deze dag staat niet meer zo in het register; kies hem opnieuw.") \
  X(registerHoursWhole, "Een hele onwerkbare dag vraagt minstens 5 uren; vul 5 of meer in of kies een halve dag.") \
  X(registerHoursHalf, "Een halve onwerkbare dag vraagt minstens 2 uren; vul 2 of meer in.") \
  X(registerFull, "Het register is vol: het houdt ten hoogste 10.000 dagen bij.") \
  X(statusDateLabel, "Peildatum {datum}") \
  X(statusDateField, "Peildatum") \
  X(statusDateToday, "Vandaag als peildatum") \
  X(baselineLabel, "Basisplanning") \
  X(baselineTakenLabel, "Basisplanning van {moment}") \
  X(baselineTake, "Basisplanning vastleggen") \
  X(baselineClear, "Basisplanning wissen") \
  X(baselineShow, "Basisplanning tonen") \
  X(baselineReplaceAsk, "{basisplanning} vervangen door de planning zoals die nu is?") \
  X(baselineClearAsk, "{basisplanning} wissen? Afwijkingen zijn daarna niet meer te zien.") \
  X(baselineDates, "Basisplanning: {van} – {tot}") \
  X(varianceLabel, "Afwijking: start {start} · einde {einde}") \
  X(varianceColumn, "Afwijking") \
  X(behindLabel, "Achter: {n} procentpunt (verwacht {verwacht}%, gereed {gereed}%)") \
  X(expectedLabel, "Verwacht gereed op de peildatum: {verwacht}%") \
  X(forecastSpan, "Voorspelling: {van} – {tot}") \
  X(forecastEnd, "Voorspelde einddatum {datum}") \
  X(forecastCycle, "Voorspelling laat in een kring staan: {taken}.") \
  X(milestoneAtRisk, "In gevaar: een taak die ervoor eindigt, loopt volgens de voorspelling uit tot {datum}") \
  X(milestoneAtRiskLinked, "In gevaar: zijn voorgangers schuiven hem volgens de voorspelling naar {datum}") \
  X(shiftForecastMenu, "Doorschuiven…") \
  X(shiftForecastAsk, "{n} taken schuiven door volgens de voorspelling; de planning eindigt dan op {datum}. Doorschuiven?") \
  X(shiftForecastAskOne, "1 taak schuift door volgens de voorspelling; de planning eindigt dan op {datum}. Doorschuiven?") \
  X(shiftForecastNothing, "Volgens de voorspelling op de peildatum hoeft geen taak door te schuiven.") \
  X(lookaheadOnly, "Alleen vooruitblik") \
  X(lookaheadTitle, "Vooruitblik {n} weken") \
  X(lookaheadMenu, "Vooruitblik 4 weken…") \
  X(lookaheadRange, "Week {van} t/m {tot} · {datumvan} – {datumtot} · peildatum {peildatum}") \
  X(lookaheadEmpty, "Geen taken in de vooruitblik.") \
  X(lookaheadOverdue, "had klaar moeten zijn") \
  X(lookaheadTask, "Taak") \
  X(lookaheadRemarks, "Opmerkingen op de bouw") \
  X(lookaheadLegendDayOff, "Geen werkdag") \
  X(lookaheadLegendOverdue, "Rood: had op de peildatum klaar moeten zijn") \
  X(lookaheadLegendOverdueForecast, "Rood: had op de peildatum klaar moeten zijn; de dagen zijn die van de voorspelling") \
  X(lookaheadPhase, "Fase") \
  X(cliForecastOptionsOnly, "--weken hoort bij vooruitblik") \
  X(progressMenu, "Voortgang") \
  X(progressMenuTitle, "Basisplanning, voorspelling en vooruitblik") \
  X(tasksBehind, "{n} taken achter") \
  X(taskBehind, "1 taak achter") \
  X(milestonesAtRisk, "{n} mijlpalen in gevaar") \
  X(milestoneAtRiskCount, "1 mijlpaal in gevaar") \
  X(atRisk, "in gevaar") \
  X(statusDateInvalid, "Vul een geldige peildatum in (DD-MM-JJJJ).") \
  X(linkTypeFSName, "EB — einde-begin") \
  X(linkTypeSSName, "BB — begin-begin") \
  X(linkTypeFFName, "EE — einde-einde") \
  X(linkTypeSFName, "BE — begin-einde") \
  X(linksLabel, "Voorgangers") \
  X(moreLinksLabel, "Meer voorgangers") \
  X(addLink, "Voorganger toevoegen") \
  X(removeLink, "Voorganger verwijderen") \
  X(linkTypeLabel, "Koppeling") \
  X(linkRowSource, "Voorganger {n}") \
  X(linkRowType, "Koppeling {n}") \
  X(linkRowLag, "Wachttijd {n} (werkdagen)") \
  X(linkRowRemove, "Voorganger {n} verwijderen") \
  X(milestoneChoice, "Mijlpaal — {naam}")
// clang-format on
