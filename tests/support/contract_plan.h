#pragma once
// A plan that keeps a contract term: 60 werkbare werkdagen from Monday 1 March 2027 in region
// Midden with the Friday after Ascension Day off, three days in the register (an acknowledged
// frost day, a reported half day of rain, a Saturday), and a plan that ends four werkdagen
// after the deadline (Friday 4 June 2027). Contractual deadline Monday 31 May, expected Tuesday
// 1 June.

#include "document/model.h"

namespace bwtest {

inline bw::ProjectFile contractPlan() {
  using bw::IsoDate;
  const auto d = [](const char* t) { return *IsoDate::parse(t); };
  bw::ProjectFile f;
  f.project.name = "Woning Kerkstraat 12";
  f.project.company = "Bouwbedrijf Jansen";
  f.project.projectNumber = "2027-03";
  f.project.startDate = d("2027-02-22");
  f.project.endDate = d("2027-06-30");
  f.project.calendar.region = bw::BouwvakRegion::midden;
  f.project.calendar.holidays.fridayAfterAscension = true;
  bw::ContractTerm c;
  c.start = d("2027-03-01");
  c.kind = bw::TermKind::workingDays;
  c.value = 60;
  c.penaltyPerDay = 250;
  c.client = "Gemeente Utrecht";
  c.reference = "B-2027/14";
  c.register_ = {{d("2027-03-03"), bw::DayPart::whole, bw::WeatherCause::frost, std::nullopt,
                  bw::EntryStatus::acknowledged, "nachtvorst"},
                 {d("2027-03-04"), bw::DayPart::half, bw::WeatherCause::rain, 3.0,
                  bw::EntryStatus::reported, ""},
                 {d("2027-03-06"), bw::DayPart::whole, bw::WeatherCause::wind, std::nullopt,
                  bw::EntryStatus::reported, "zaterdag"}};
  f.project.contract = c;
  f.phases.push_back(bw::Phase{"p1", "Ruwbouw", 1, false});
  const auto task = [&](const char* id, const char* name, const char* start, const char* end,
                        double order) {
    bw::Task t;
    t.id = id;
    t.phaseId = "p1";
    t.name = name;
    t.startDate = d(start);
    t.endDate = d(end);
    t.order = order;
    f.tasks.push_back(t);
  };
  task("t1", "Fundering", "2027-03-01", "2027-03-19", 1);
  task("t2", "Metselwerk", "2027-03-22", "2027-05-14", 2);
  task("t3", "Afbouw", "2027-05-18", "2027-06-04", 3);
  return f;
}

}  // namespace bwtest
