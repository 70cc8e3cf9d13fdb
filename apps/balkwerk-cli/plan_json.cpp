/*
 * Turns a print plan into one JSON object, either straight onto a stream or as a string. The
 * string form runs the stream form into a memory buffer, so both give the same text. One
 * JsonWriter carries the nesting from the first brace to the last, which is why each begin call
 * needs its matching end call in order.
 */
#include "plan_json.h"

#include <sstream>

#include "json_writer.h"
#include "print/timescale.h"

namespace bwcli {

// Holds the whole text in memory at once, so a plan with very many pages is better served by the
// stream form.
std::string printPlanJson(const bw::PrintPlan& plan) {
  std::ostringstream out;
  writePrintPlanJson(plan, out);
  return out.str();
}

void writePrintPlanJson(const bw::PrintPlan& plan, std::ostream& out) {
  JsonWriter w;
  w.beginObject();
  w.value("orientation", bw::toText(plan.orientation));
  w.value("paperWidth", plan.paperWidth);
  w.value("paperHeight", plan.paperHeight);
  w.value("readable", plan.readable);
  w.value("warning", plan.warning);
  w.value("dayCount", plan.dayCount);
  w.value("rowCount", plan.rowCount);
  w.value("monthSpan", plan.monthSpan);
  w.value("scalePercent", plan.scalePercent);
  w.value("columns", plan.columns);
  w.value("rowBands", plan.rowBands);
  const bw::PrintSettings& s = plan.settings;
  // Plan, settings and recommendation each have their own orientation field; the nested objects
  // keep the equal keys apart.
  w.beginObject("settings");
  w.value("paperSize", bw::toText(s.paperSize));
  w.value("orientation", bw::toText(s.orientation));
  w.value("fitMode", bw::toText(s.fitMode));
  w.value("margins", bw::toText(s.margins));
  w.value("multiPage", bw::toText(s.multiPage));
  w.value("customScale", s.customScale);
  w.value("fullPage", s.fullPage);
  w.value("horizontalPages", s.horizontalPages);
  w.endObject();
  w.beginObject("recommendation");
  w.value("paperSize", bw::toText(plan.recommendation.paperSize));
  w.value("orientation", bw::toText(plan.recommendation.orientation));
  w.value("reason", plan.recommendation.reason);
  w.endObject();
  w.beginArray("pages");
  for (const bw::PrintPage& p : plan.pages) {
    w.beginObject();
    w.value("number", p.number);
    w.value("pageCount", p.pageCount);
    w.value("paperWidth", p.paperWidth);
    w.value("paperHeight", p.paperHeight);
    w.value("margin", p.margin);
    w.value("headerHeight", p.headerHeight);
    w.value("scaleHeight", p.scaleHeight);
    w.value("footerHeight", p.footerHeight);
    w.value("labelWidth", p.labelWidth);
    w.value("chartLeft", p.chartLeft);
    w.value("chartWidth", p.chartWidth);
    w.value("dayWidth", p.dayWidth);
    w.value("rowHeight", p.rowHeight);
    w.value("rangeStart", p.rangeStart.text());
    w.value("dayStart", p.dayStart);
    w.value("dayCount", p.dayCount);
    w.beginArray("rows");
    for (const bw::RowRef& r : p.rows) {
      w.compact(true).beginObject();
      w.value("kind", bw::toText(r.kind));
      w.value("id", r.id);
      w.endObject();
    }
    w.endArray();
    w.value("headerMode", bw::toText(p.headerMode));
    w.value("showLogo", p.showLogo);
    w.value("sliceStart", p.sliceStart.text());
    w.value("sliceEnd", p.sliceEnd.text());
    w.value("column", p.column);
    w.value("band", p.band);
    w.beginArray("scale");
    // The scale cells are not stored in the page: they are computed from it here and last only for
    // this loop.
    for (const bw::ScaleBand& b : bw::printScaleBands(p)) {
      w.compact(true).beginObject();
      w.value("label", b.label);
      w.value("x", b.x);
      w.value("width", b.width);
      w.value("level", b.level);
      w.endObject();
    }
    w.endArray();
    w.endObject();
    // The pages array and the outer object are still open, so one piece is not valid JSON by
    // itself. Three pages give four writes: the first also carries the plan's fields, the fourth
    // is the remainder from finish().
    out << w.take();
  }
  w.endArray();
  w.endObject();
  // Without pages the loop never writes, and the entire document goes out here.
  out << w.finish();
}

}  // namespace bwcli
