#include "document/messages.h"

namespace bw {
namespace {

constexpr std::array<std::string_view, kMessageCount> kTexts = {
    "Balkwerk",
    "Planning",
    "Nieuw project",
    "Openen",
    "Opslaan",
    "Opslaan als",
    "Instellingen",
    "Taak",
    "Fase",
    "Mijlpaal",
    "Exporteren",
    "PDF",
    "CSV",
    "Afdrukken",
    "Vandaag",
    "Dag",
    "Week",
    "Maand",
    "Kwartaal",
    "Opgeslagen",
    "Niet-opgeslagen wijzigingen",
    "Opslaan...",
    "Opslaan mislukt",
    "concept",
    "Project",
    "Projectnaam",
    "Bedrijf",
    "Projectnummer",
    "Adres",
    "Beschrijving",
    "Taak",
    "Fase",
    "Mijlpaal",
    "Mijlpalen",
    "Start",
    "Einde",
    "Duur",
    "Voortgang",
    "Status",
    "Prioriteit",
    "Notities",
    "Voorganger",
    "Geen",
    "Datum",
    "Projectinstellingen",
    "Bedrijfslogo",
    "Logo uploaden",
    "Logo vervangen",
    "Logo verwijderen",
    "Geen logo",
    "Opslaan",
    "Annuleren",
    "Verwijderen",
    "Nieuwe taak",
    "Nieuwe fase",
    "Nieuwe mijlpaal",
    "Algemeen",
    "Nieuw project",
    "Naamloos project",
    "Naamloze taak",
    "Vul een naam in.",
    "Vul een projectnaam in.",
    "De einddatum kan niet vóór de startdatum liggen.",
    "Voortgang moet tussen 0 en 100 liggen.",
    "Vul een geldige datum in.",
    "Kies een fase.",
    "Deze voorganger veroorzaakt een kring.",
    "Gebruik een PNG-, JPG- of SVG-bestand.",
    "Het logo is te groot (maximaal 2 MB).",
    "Het logo kon niet worden gelezen.",
    "Het projectbestand kon niet worden gelezen.",
    "Het projectbestand kon niet worden opgeslagen.",
    "Dit bestand is geen geldig Balkwerk-project.",
    "Het huidige project is nog niet als bestand opgeslagen. Niet-opgeslagen werk gaat verloren. Doorgaan?",
    "Deze fase en alle taken erin verwijderen?",
    "Optionele voorganger. Datums worden niet automatisch verschoven.",
    "Vandaag valt buiten de zichtbare planning.",
    "Voeg een fase en taken toe om de planning te vullen.",
    "Inklappen",
    "Uitklappen",
    "Bestand opgeslagen.",
    "Opslaan (Ctrl+S)",
    "Opslaan als (Ctrl+Shift+S)",
    "Openen (Ctrl+O)",
    "Nieuw project (Ctrl+N)",
    "Verwijderen (Delete)",
    "PDF en afdrukken",
    "Papier",
    "Afdrukstand",
    "Automatisch",
    "Staand",
    "Liggend",
    "Passend",
    "Hele planning passend",
    "Breedte passend",
    "Hoogte passend",
    "Werkelijke schaal",
    "Eigen schaal",
    "Marges",
    "Klein",
    "Normaal",
    "Groot",
    "Tijdlijn over meerdere pagina's",
    "Uit",
    "Automatisch",
    "Handmatig",
    "Horizontale pagina's",
    "Volledige afdrukbare oppervlakte gebruiken",
    "Aanbevolen",
    "Aanbeveling gebruiken",
    "PDF exporteren",
    "Sluiten",
    "Schaal",
    "Afdrukvoorbeeld",
    "Je werk kon bij het afsluiten niet worden opgeslagen. Dit is de herstelkopie; sla het project op met Opslaan als.",
    "Balkwerk is al geopend, maar dat venster reageert niet. Sluit het of probeer het zo opnieuw.",
    "Het bestand is buiten Balkwerk gewijzigd.",
    "Opnieuw laden",
    "Opslaan als…",
    "Overschrijven",
    "De planning wordt te klein voor dit papier. Kies een groter formaat, liggend, of splits de "
    "tijdlijn.",
    "dd-mm-jjjj",
    "Kalender",
    "Afbeeldingen",
    "onbekende fout",
    "Werkbalk",
    "Importeren",
    "Alles uit het bestand is overgenomen.",
    "Niet alles uit het bestand past in een Balkwerk-planning:",
    "MS Project XML",
    "Balkwerk-projecten",
    "MS Project XML",
    "GanttProject",
    "Alle plannen",
    "Nieuwjaarsdag",
    "Goede Vrijdag",
    "Eerste Paasdag",
    "Tweede Paasdag",
    "Koningsdag",
    "Koninginnedag",
    "Bevrijdingsdag",
    "Hemelvaartsdag",
    "Eerste Pinksterdag",
    "Tweede Pinksterdag",
    "Eerste Kerstdag",
    "Tweede Kerstdag",
    "Bouwvak",
    "Sluitingsdag",
    "Werkkalender",
    "Bouwvakregio",
    "Geen",
    "Noord",
    "Midden",
    "Zuid",
    "Bevrijdingsdag vrij",
    "In lustrumjaren (2025, 2030, …)",
    "Elk jaar",
    "Nooit",
    "Goede Vrijdag is een vrije dag",
    "Duur in werkdagen",
    "Eigen bouwvak",
    "Eén jaar per regel, bijvoorbeeld 2027: week 30–32. Jaren zonder regel volgen het advies voor "
    "de regio.",
    "Eigen sluitingsdagen",
    "Eén periode per regel, bijvoorbeeld 28-12-2026 t/m 31-12-2026 Roostervrije dagen.",
    "Regel {n} van de eigen bouwvak is onleesbaar; schrijf bijvoorbeeld 2027: week 30–32.",
    "Regel {n} van de eigen sluitingsdagen is onleesbaar; schrijf bijvoorbeeld 28-12-2026 t/m "
    "31-12-2026 Roostervrije dagen.",
    "Werkdagen",
    "Het vorige project kon niet worden geopend; het staat nog op {pad}.",
    "Dit bestand is niet leesbaar als {formaat}: {reden}.",
    "de XML is beschadigd of onvolledig (regel {n})",
    "het noemt een documenttype (DOCTYPE), en zo’n bestand wordt niet gelezen",
    "het is geen plan in dit formaat",
    "te groot (meer dan 500 000 taken en koppelingen, of meer dan 256 niveaus diep)",
    "De laatste wijzigingen konden niet in het projectbestand worden opgeslagen; ze staan in de herstelkopie {pad}. Doorgaan?",
    "Bouwvak {jaar} ({regio}): nog niet bekend — vul de weken in",
    "Het bouwvakadvies per regio is ingebouwd voor {jaren} (zoals de werkgevers in de bouw het publiceerden); voor andere jaren vul je de weken zelf in.",
    "Kopiëren",
    "Recente projecten",
    "{naam} — ontbreekt; kiezen haalt het uit de lijst",
    "Lijst wissen",
    "Nog geen recente projecten",
    "het lezen werd gestopt",
    "veld {n}",
};

constexpr std::array<std::string_view, kMessageCount> kKeyNames = {
    "appName",
    "planning",
    "newProject",
    "open",
    "save",
    "saveAs",
    "settings",
    "addTask",
    "addPhase",
    "addMilestone",
    "export",
    "exportPdf",
    "exportCsv",
    "print",
    "today",
    "zoomDay",
    "zoomWeek",
    "zoomMonth",
    "zoomQuarter",
    "saved",
    "unsaved",
    "saving",
    "saveFailed",
    "draft",
    "project",
    "projectName",
    "company",
    "projectNumber",
    "address",
    "description",
    "task",
    "phase",
    "milestone",
    "milestones",
    "start",
    "end",
    "duration",
    "progress",
    "status",
    "priority",
    "notes",
    "predecessor",
    "none",
    "date",
    "settingsTitle",
    "logo",
    "uploadLogo",
    "replaceLogo",
    "removeLogo",
    "noLogo",
    "saveAction",
    "cancel",
    "delete",
    "newTask",
    "newPhase",
    "newMilestone",
    "generalPhase",
    "newProjectName",
    "unnamed",
    "unnamedTask",
    "nameRequired",
    "projectNameRequired",
    "endBeforeStart",
    "progressRange",
    "dateInvalid",
    "phaseRequired",
    "cycle",
    "logoType",
    "logoSize",
    "logoRead",
    "fileRead",
    "fileWrite",
    "invalidProject",
    "confirmLeave",
    "deletePhase",
    "predecessorHint",
    "todayOutside",
    "emptyPlan",
    "collapse",
    "expand",
    "exported",
    "saveTitle",
    "saveAsTitle",
    "openTitle",
    "newTitle",
    "deleteTitle",
    "exportSettings",
    "paper",
    "orientation",
    "orientationAuto",
    "portrait",
    "landscape",
    "fit",
    "fitAuto",
    "fitWidth",
    "fitHeight",
    "fitActual",
    "fitCustom",
    "margin",
    "marginSmall",
    "marginNormal",
    "marginLarge",
    "splitTimeline",
    "splitOff",
    "splitAuto",
    "splitManual",
    "horizontalPages",
    "fullPage",
    "recommended",
    "useRecommendation",
    "exportPdfAction",
    "close",
    "scale",
    "preview",
    "recoveryOpened",
    "alreadyRunning",
    "outsideChange",
    "reload",
    "saveAsEllipsis",
    "overwrite",
    "unreadableLayout",
    "dateFormat",
    "calendar",
    "images",
    "unknownError",
    "toolbar",
    "importTitle",
    "importAllFitted",
    "importNotFitted",
    "exportMspdi",
    "filterProjects",
    "filterMspdi",
    "filterGan",
    "filterAllSupported",
    "newYearsDay",
    "goodFriday",
    "easterSunday",
    "easterMonday",
    "kingsDay",
    "queensDay",
    "liberationDay",
    "ascensionDay",
    "whitSunday",
    "whitMonday",
    "christmasDay",
    "boxingDay",
    "bouwvak",
    "closingDayName",
    "workCalendar",
    "bouwvakRegion",
    "regionNone",
    "regionNoord",
    "regionMidden",
    "regionZuid",
    "liberationRule",
    "liberationLustrum",
    "liberationEveryYear",
    "liberationNever",
    "goodFridayOff",
    "durationInWorkingDays",
    "bouwvakWeeks",
    "bouwvakWeeksHint",
    "closingDays",
    "closingDaysHint",
    "bouwvakLineInvalid",
    "closingLineInvalid",
    "workingDays",
    "previousOpenFailed",
    "importUnreadable",
    "importDamaged",
    "importDoctype",
    "importWrongKind",
    "importTooLarge",
    "confirmLeaveKept",
    "bouwvakUnknown",
    "bouwvakKnownSource",
    "copyReport",
    "recentProjects",
    "recentMissing",
    "recentClear",
    "recentNone",
    "importStopped",
    "customFieldNumber",
};

}  // namespace

std::string_view msg(Msg key) { return kTexts[static_cast<std::size_t>(key)]; }

std::string_view msgKeyName(Msg key) { return kKeyNames[static_cast<std::size_t>(key)]; }

std::string_view statusLabel(TaskStatus status) {
  switch (status) {
    case TaskStatus::not_started: return "Niet gestart";
    case TaskStatus::planned: return "Gepland";
    case TaskStatus::in_progress: return "In uitvoering";
    case TaskStatus::completed: return "Gereed";
    case TaskStatus::delayed: return "Vertraagd";
  }
  return "Niet gestart";
}

std::string_view priorityLabel(TaskPriority priority) {
  switch (priority) {
    case TaskPriority::low: return "Laag";
    case TaskPriority::normal: return "Normaal";
    case TaskPriority::high: return "Hoog";
    case TaskPriority::critical: return "Kritiek";
  }
  return "Normaal";
}

std::string projectLabel(std::string_view projectNumber) {
  std::string s(msg(Msg::project));
  s += ": ";
  s += projectNumber.empty() ? std::string_view("\u2014") : projectNumber;
  return s;
}

std::string savedLabel(std::string_view fileName) {
  std::string s(msg(Msg::saved));
  s += ": ";
  s += fileName;
  return s;
}

std::string daysLabel(long long days) { return std::to_string(days) + " d"; }

std::string workingDaysLabel(long long days) { return std::to_string(days) + " wd"; }

std::string workingDaysLine(long long days) {
  return std::string(msg(Msg::workingDays)) + ": " + std::to_string(days);
}

std::string pagesLabel(long long count) {
  return count == 1 ? std::string("1 pagina") : std::to_string(count) + " pagina's";
}

std::string pageFooterLabel(long long page, long long count) {
  return "Planning - Pagina " + std::to_string(page) + " van " + std::to_string(count);
}

std::string paperReason(PaperReason reason, int months) {
  const std::string n = std::to_string(months);
  switch (reason) {
    case PaperReason::onePage:
      return "De planning van ongeveer " + n + " maanden past leesbaar op één pagina.";
    case PaperReason::readable:
      return "De planning beslaat ongeveer " + n +
             " maanden. Dit formaat houdt de tijdlijn leesbaar.";
    case PaperReason::largest:
      return "Beter leesbaar voor een planning van ongeveer " + n + " maanden.";
  }
  return {};
}

std::string notFitLabel(NotFit kind, long long count) {
  const char* what = "";
  switch (kind) {
    case NotFit::otherLinkTypes:
      what = "Koppelingen van een ander type dan einde-begin (niet overgenomen)";
      break;
    case NotFit::linkLag: what = "Koppelingen met een wachttijd of overlap (overgenomen zonder die tijd)"; break;
    case NotFit::extraPredecessors:
      what = "Extra voorgangers (een taak houdt er één, die het eerst eindigt)";
      break;
    case NotFit::otherLinks:
      what = "Koppelingen met een fase of mijlpaal (niet overgenomen)";
      break;
    case NotFit::resources: what = "Resources (niet overgenomen)"; break;
    case NotFit::assignments: what = "Toewijzingen van resources (niet overgenomen)"; break;
    case NotFit::calendars:
      what = "Kalenders met eigen werktijden of vrije dagen (niet overgenomen)";
      break;
    case NotFit::baselines: what = "Taken met basislijnvelden (niet overgenomen)"; break;
    case NotFit::constraints: what = "Taken met een beperkingsdatum (niet overgenomen)"; break;
    case NotFit::flattened:
      what = "Tussenliggende samenvattingstaken (hun naam staat voor die van hun taken)";
      break;
    case NotFit::durations:
      what = "Taken met een onleesbare of te lange duur (als taak van één dag overgenomen)";
      break;
    case NotFit::customFields:
      what = "Eigen velden en hun waarden (niet overgenomen)";
      break;
  }
  return std::string(what) + ": " + std::to_string(count);
}

std::string_view orientationLabel(std::string_view orientation) {
  return orientation == "landscape" ? msg(Msg::landscape) : msg(Msg::portrait);
}

}  // namespace bw
