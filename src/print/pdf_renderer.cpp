/*
 * Turns a project file into the bytes of a PDF through libHaru: the paged planning with an
 * optional register section, a report on one week of the contract, and a lookahead table for the
 * crew. The planning takes its pages ready-made from the layout engine and draws them one by one,
 * while the two reports work out their own columns and page breaks. Everything goes through one
 * writer object that holds the current page, font and colours, so a page has to be added first and
 * a font chosen before text is measured or drawn. UTF-8 text is collapsed and encoded to single
 * WinAnsi bytes before measuring, and encoded strings go to the drawing call that does not encode
 * again.
 */
#include "print/pdf_renderer.h"

#include <hpdf.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "document/logo.h"
#include "document/messages.h"
#include "document/text.h"
#include "planning/contract_report.h"
#include "planning/forecast.h"
#include "planning/network.h"
#include "print/layout.h"
#include "print/timescale.h"
#include "timeline/geometry.h"
#include "timeline/palette.h"

namespace bw {
namespace {

// A PDF point is 1/72 inch and an inch is 25.4 mm, so one millimetre is about 2.835 points and the
// 210 mm width of A4 becomes about 595.3 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

// ---- text ----

char winAnsiOf(char32_t c) {
  // Printable ASCII has the same codes in WinAnsi. Control characters and 0x7f fall outside both
  // ranges and end up as a question mark.
  if (c >= 0x20 && c < 0x7f) return static_cast<char>(c);
  // From 0xa0 to 0xff WinAnsi agrees with Latin-1, whose codes are also the Unicode code points,
  // so e with an acute accent (0xe9) keeps its value. The block from 0x80 to 0x9f differs, which
  // is why its characters need the table below.
  if (c >= 0xa0 && c <= 0xff) return static_cast<char>(c);
  switch (c) {
    case 0x20ac: return '\x80';
    case 0x201a: return '\x82';
    case 0x0192: return '\x83';
    case 0x201e: return '\x84';
    case 0x2026: return '\x85';
    case 0x2020: return '\x86';
    case 0x2021: return '\x87';
    case 0x02c6: return '\x88';
    case 0x2030: return '\x89';
    case 0x0160: return '\x8a';
    case 0x2039: return '\x8b';
    case 0x0152: return '\x8c';
    case 0x017d: return '\x8e';
    case 0x2018: return '\x91';
    case 0x2019: return '\x92';
    case 0x201c: return '\x93';
    case 0x201d: return '\x94';
    case 0x2022: return '\x95';
    case 0x2013: return '\x96';
    case 0x2014: return '\x97';
    case 0x2212:
      return '-';  // a minus sign: the hyphen is the font's own
    case 0x02dc: return '\x98';
    case 0x2122: return '\x99';
    case 0x0161: return '\x9a';
    case 0x203a: return '\x9b';
    case 0x0153: return '\x9c';
    case 0x017e: return '\x9e';
    case 0x0178: return '\x9f';
    // Each code point yields exactly one byte, even one the font cannot show. Measuring, cutting
    // and wrapping count on that when they treat a byte as a character.
    default: return '?';
  }
}

struct Rgb01 {
  float r, g, b;
};

// Scales the 0 to 255 channels to the 0 to 1 range that libHaru takes, so 255 becomes 1.0 and 51
// becomes 0.2.
Rgb01 colour(std::string_view hex) {
  const Rgb c = parseColour(hex);
  return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
          static_cast<float>(c.b) / 255.0f};
}

enum class Align { left, centre, right };

// Called by libHaru from C code with the pointer given to HPDF_New, which is the address of the
// writer's lastError_. It overwrites the earlier code, so a caller that wants to know about its
// own calls sets lastError_ to HPDF_OK first.
void recordError(HPDF_STATUS error, HPDF_STATUS /*detail*/, void* user) {
  // Errors are collected and checked where it matters; a failed call returns an error code.
  auto* last = static_cast<HPDF_STATUS*>(user);
  *last = error;
}

// The PDF writer, in millimetres from the top-left corner of the page.
class Pdf {
 public:
  // Creates the document and its two fonts, or throws. Both are standard PDF fonts with a
  // single-byte encoding, so text has to pass through toWinAnsi before it is measured or drawn.
  Pdf() : doc_(HPDF_New(recordError, &lastError_)) {
    if (!doc_) throw std::runtime_error("PDF writer unavailable");
    HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
    // Makes the "UTF-8" encoder known to the document. setInfo selects it by name, and that name
    // is not available without this call.
    HPDF_UseUTFEncodings(doc_);
    regular_ = HPDF_GetFont(doc_, "Helvetica", "WinAnsiEncoding");
    bold_ = HPDF_GetFont(doc_, "Helvetica-Bold", "WinAnsiEncoding");
    if (!regular_ || !bold_) throw std::runtime_error("PDF fonts unavailable");
  }
  ~Pdf() { HPDF_Free(doc_); }
  // libHaru holds the address of lastError_ and the destructor frees doc_, so a copy would free
  // the document twice and leave the error handler pointing at the other object.
  Pdf(const Pdf&) = delete;
  Pdf& operator=(const Pdf&) = delete;

  void setInfo(HPDF_InfoType type, const std::string& utf8) {
    // Information strings are written as Unicode from UTF-8.
    HPDF_SetCurrentEncoder(doc_, "UTF-8");
    HPDF_SetInfoAttr(doc_, type, utf8.c_str());
  }

  // Makes a new page the target of the drawing calls that follow. The page height is kept because
  // the methods below measure y downwards from the top, while PDF measures it upwards from the
  // bottom.
  void addPage(double widthMm, double heightMm) {
    page_ = HPDF_AddPage(doc_);
    if (!page_) throw std::runtime_error("PDF page could not be added");
    HPDF_Page_SetWidth(page_, static_cast<HPDF_REAL>(widthMm * kPointsPerMm));
    HPDF_Page_SetHeight(page_, static_cast<HPDF_REAL>(heightMm * kPointsPerMm));
    heightMm_ = heightMm;
    // Graphics state belongs to a page, so the new one has no font yet. Callers choose font, fill
    // and stroke again after each addPage.
    font_ = nullptr;
  }

  // The font and size are kept here as well as set on the page, because width() measures from
  // these copies. renderLookahead depends on that: it wraps task names before its first page
  // exists.
  void font(bool bold, double size) {
    font_ = bold ? bold_ : regular_;
    size_ = size;
    HPDF_Page_SetFontAndSize(page_, font_, static_cast<HPDF_REAL>(size));
  }
  void fill(std::string_view hex) {
    const Rgb01 c = colour(hex);
    HPDF_Page_SetRGBFill(page_, c.r, c.g, c.b);
  }
  void stroke(std::string_view hex, double widthMm) {
    const Rgb01 c = colour(hex);
    HPDF_Page_SetRGBStroke(page_, c.r, c.g, c.b);
    // Line widths are given in millimetres like the coordinates: 0.35 mm becomes about 1 point.
    HPDF_Page_SetLineWidth(page_, static_cast<HPDF_REAL>(widthMm * kPointsPerMm));
  }

  // Lines from here on dashed (about 1.4 mm on, 0.7 mm off) or solid.
  void dash(bool on) {
    static const HPDF_UINT16 pattern[] = {4, 2};
    // The pattern is part of the page's state and outlasts changes of stroke colour, so whoever
    // turns dashes on has to turn them off before the next solid line.
    HPDF_Page_SetDash(page_, on ? pattern : nullptr, on ? 2 : 0, 0);
  }

  // Width of WinAnsi text in the current font, in millimetres.
  double width(std::string_view winAnsi) const {
    if (winAnsi.empty()) return 0;
    // Measures with font_, so font() must have been called since the last addPage.
    const HPDF_TextWidth w = HPDF_Font_TextWidth(
        font_, reinterpret_cast<const HPDF_BYTE*>(winAnsi.data()), static_cast<HPDF_UINT>(winAnsi.size()));
    // Glyph widths are in thousandths of the font size. A text of 2000 units at size 8 is 16
    // points wide, which is about 5.64 mm.
    return w.width * size_ / 1000.0 / kPointsPerMm;
  }

  // Collapses white space, encodes and draws; a text the writer refuses is drawn again in
  // printable ASCII.
  void text(std::string_view utf8, double x, double y, Align align = Align::left) {
    drawEncoded(toWinAnsi(collapseWhitespace(utf8)), x, y, align);
  }

  // The text cut with "..." so that it fits `max` millimetres in the current font.
  std::string truncated(std::string_view utf8, double max) const {
    // The result is already WinAnsi and has to be drawn with drawEncoded. Passing it to text()
    // would decode those bytes as UTF-8 a second time.
    return truncatedEncoded(toWinAnsi(collapseWhitespace(utf8)), max);
  }
  // The same for text already collapsed and encoded: characters are taken off the end until
  // the rest followed by "..." fits, or one character is left.
  std::string truncatedEncoded(const std::string& t, double max) const {
    double w = width(t);
    // With 2 mm or less to spare, or a negative width from a narrow page, the text is returned
    // whole instead of being cut down to dots.
    if (max <= 2 || w <= max) return t;
    const double dots = width("...");
    std::size_t keep = t.size();
    while (keep > 1 && w + dots > max) {
      --keep;
      w -= width(std::string_view(t).substr(keep, 1));  // glyph widths simply add up
    }
    // The text was wider than max, so at least one character has gone by now unless there was just
    // one. With a width of 30, room for 20 and dots of 2, characters are dropped until the rest is
    // at most 18 wide.
    return t.substr(0, keep) + "...";
  }
  // The text in lines of at most `max` millimetres in the current font, broken between words
  // (a word longer than a line between its characters); nothing is left out.
  std::vector<std::string> wrapped(std::string_view utf8, double max) const {
    // Works on encoded bytes, so a piece can be cut at any index without splitting a character.
    // The lines returned are WinAnsi and are meant for drawEncoded.
    const std::string t = toWinAnsi(collapseWhitespace(utf8));
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < t.size()) {
      std::size_t next = t.find(' ', at);
      if (next == std::string::npos) next = t.size();
      std::string word = t.substr(at, next - at);
      at = next + 1;
      const std::string joined = line.empty() ? word : line + ' ' + word;
      // A single character is accepted on an empty line even when it is wider than max, since it
      // cannot be split further.
      if (width(joined) <= max || (line.empty() && word.size() <= 1)) {
        line = joined;
        continue;
      }
      // The word does not fit behind the current line, so that line is finished. The clear() that
      // follows is needed because a moved-from string has no guaranteed contents.
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      // A word wider than a line goes on over as many lines as it takes.
      while (width(word) > max && word.size() > 1) {
        // At least one character is kept for each piece, so the word gets shorter on every round
        // and the loop ends even when max is tiny. If ten characters fit, a word of thirteen gives
        // a line of ten and leaves three.
        std::size_t keep = word.size();
        while (keep > 1 && width(std::string_view(word).substr(0, keep)) > max) --keep;
        lines.push_back(word.substr(0, keep));
        word.erase(0, keep);
      }
      // The last piece opens the next line and is not pushed yet, so following words can still
      // join it.
      line = word;
    }
    // Empty text gives one empty line and not an empty list, so a table row built from it still
    // has the height of a line.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
  }
  // Draws bytes that are already encoded, with y as the baseline of the text. For right alignment
  // x is where the text ends, for centre alignment its middle; both need the width in the current
  // font.
  void drawEncoded(const std::string& winAnsi, double x, double y, Align align) {
    if (winAnsi.empty()) return;
    double left = x;
    if (align != Align::left) {
      const double w = width(winAnsi);
      left = align == Align::right ? x - w : x - w / 2;
    }
    // Cleared first so that the check below concerns this text and not an earlier failed call.
    lastError_ = HPDF_OK;
    HPDF_Page_BeginText(page_);
    HPDF_Page_TextOut(page_, pt(left), pt(heightMm_ - y), winAnsi.c_str());
    HPDF_Page_EndText(page_);
    // libHaru keeps an error on the document until it is reset, and saving fails while one stands,
    // so it is cleared before the second attempt. Bytes outside printable ASCII are replaced one
    // for one, and the left edge measured for the first attempt is used again.
    if (lastError_ != HPDF_OK) {
      HPDF_ResetError(doc_);
      std::string ascii = winAnsi;
      for (char& c : ascii) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
      }
      HPDF_Page_BeginText(page_);
      HPDF_Page_TextOut(page_, pt(left), pt(heightMm_ - y), ascii.c_str());
      HPDF_Page_EndText(page_);
    }
  }

  // PDF places a rectangle by its lower left corner, hence the height in the subtraction: y 10 and
  // h 5 on a page of 297 mm put that corner 282 mm above the bottom. The colour is the one last
  // given to fill().
  void fillRect(double x, double y, double w, double h) {
    HPDF_Page_Rectangle(page_, pt(x), pt(heightMm_ - y - h), pt(w), pt(h));
    HPDF_Page_Fill(page_);
  }
  void strokeRect(double x, double y, double w, double h) {
    HPDF_Page_Rectangle(page_, pt(x), pt(heightMm_ - y - h), pt(w), pt(h));
    HPDF_Page_Stroke(page_);
  }
  void fillRoundedRect(double x, double y, double w, double h, double r) {
    // The radius is held to half the shorter side so that opposite corners cannot overlap: a bar
    // 0.35 mm wide asked for radius 0.3 gets 0.175. A width or height of zero or less brings it to
    // 0 and gives a plain rectangle.
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    if (r <= 0) return fillRect(x, y, w, h);
    constexpr double k = 0.5522847498;  // control point distance of a quarter circle
    const double top = heightMm_ - y;
    const double bottom = top - h;
    const double right = x + w;
    // The path starts just right of the top left corner and runs clockwise, one straight side and
    // one quarter curve at a time. Here y values are already measured from the bottom of the page,
    // so "top" is the larger number.
    HPDF_Page_MoveTo(page_, pt(x + r), pt(top));
    HPDF_Page_LineTo(page_, pt(right - r), pt(top));
    HPDF_Page_CurveTo(page_, pt(right - r + k * r), pt(top), pt(right), pt(top - r + k * r), pt(right), pt(top - r));
    HPDF_Page_LineTo(page_, pt(right), pt(bottom + r));
    HPDF_Page_CurveTo(page_, pt(right), pt(bottom + r - k * r), pt(right - r + k * r), pt(bottom), pt(right - r), pt(bottom));
    HPDF_Page_LineTo(page_, pt(x + r), pt(bottom));
    HPDF_Page_CurveTo(page_, pt(x + r - k * r), pt(bottom), pt(x), pt(bottom + r - k * r), pt(x), pt(bottom + r));
    HPDF_Page_LineTo(page_, pt(x), pt(top - r));
    HPDF_Page_CurveTo(page_, pt(x), pt(top - r + k * r), pt(x + r - k * r), pt(top), pt(x + r), pt(top));
    HPDF_Page_ClosePath(page_);
    HPDF_Page_Fill(page_);
  }
  void line(double x1, double y1, double x2, double y2) {
    HPDF_Page_MoveTo(page_, pt(x1), pt(heightMm_ - y1));
    HPDF_Page_LineTo(page_, pt(x2), pt(heightMm_ - y2));
    HPDF_Page_Stroke(page_);
  }
  void triangle(double x1, double y1, double x2, double y2, double x3, double y3) {
    HPDF_Page_MoveTo(page_, pt(x1), pt(heightMm_ - y1));
    HPDF_Page_LineTo(page_, pt(x2), pt(heightMm_ - y2));
    HPDF_Page_LineTo(page_, pt(x3), pt(heightMm_ - y3));
    HPDF_Page_ClosePath(page_);
    HPDF_Page_Fill(page_);
  }

  // Loads a PNG or JPEG from bytes; null when the writer refuses it.
  HPDF_Image loadImage(const std::string& bytes, bool jpeg) {
    lastError_ = HPDF_OK;
    // The image belongs to the document, so the pointer is valid for as long as this writer lives
    // and needs no release of its own.
    HPDF_Image image =
        jpeg ? HPDF_LoadJpegImageFromMem(doc_, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                                         static_cast<HPDF_UINT>(bytes.size()))
             : HPDF_LoadPngImageFromMem(doc_, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                                        static_cast<HPDF_UINT>(bytes.size()));
    // A picture that cannot be read must not cost the whole PDF. The error is taken off the
    // document so that later calls and the final save can go on.
    if (lastError_ != HPDF_OK || !image) {
      HPDF_ResetError(doc_);
      return nullptr;
    }
    return image;
  }
  // Tells the caller whether the picture was placed, so that the header can give its room to the
  // text when it was not.
  bool drawImage(HPDF_Image image, double x, double y, double w, double h) {
    lastError_ = HPDF_OK;
    HPDF_Page_DrawImage(page_, image, pt(x), pt(heightMm_ - y - h), pt(w), pt(h));
    if (lastError_ != HPDF_OK) {
      HPDF_ResetError(doc_);
      return false;
    }
    return true;
  }

  std::string bytes() {
    lastError_ = HPDF_OK;
    // Writes the whole document to libHaru's memory stream. An error still standing on the
    // document makes this fail too, which is why the methods that tolerate a failure reset it
    // themselves.
    if (HPDF_SaveToStream(doc_) != HPDF_OK) throw std::runtime_error("PDF could not be written");
    std::string out(HPDF_GetStreamSize(doc_), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
    HPDF_ReadFromStream(doc_, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
    // The read call puts the number of bytes it delivered in size, and the string is cut to that.
    out.resize(size);
    HPDF_ResetStream(doc_);
    return out;
  }

 private:
  static HPDF_REAL pt(double mm) { return static_cast<HPDF_REAL>(mm * kPointsPerMm); }

  // Declared before doc_ because members are initialised in this order: its address goes to
  // HPDF_New, and a later initialisation would wipe out an error recorded there.
  HPDF_STATUS lastError_ = HPDF_OK;
  HPDF_Doc doc_;
  HPDF_Page page_ = nullptr;
  HPDF_Font regular_ = nullptr;
  HPDF_Font bold_ = nullptr;
  HPDF_Font font_ = nullptr;
  double size_ = 10;
  // Height of the current page, from which y values are subtracted to turn them over.
  double heightMm_ = 0;
};

// ---- the pages ----

struct Logo {
  // Null when the project has no logo or it could not be loaded; the header then starts its text
  // at the margin.
  HPDF_Image image = nullptr;
  double width = 0;   // pixels
  double height = 0;
};


std::string period(IsoDate a, IsoDate b) { return formatDate(a) + " - " + formatDate(b); }

// Gives the left edge and width of a bar on this page, or nothing when its days fall outside the
// page. With days 2.6 mm wide and a chart starting at 60, a bar from the third to the fifth day of
// the page starts at 65.2 and is 7.8 wide, because the last day counts in full.
std::optional<PixelSpan> pdfBarSpan(const PrintPage& p, IsoDate start, IsoDate end, double minimum) {
  const auto c = clipToSlice(p.rangeStart, p.dayStart, p.dayCount, start, end);
  if (!c) return std::nullopt;
  const double chartRight = p.chartLeft + p.chartWidth;
  const double x = p.chartLeft + daysBetween(p.sliceStart, c->start) * p.dayWidth;
  // The minimum keeps a short bar visible when days are very narrow, but the right edge of the
  // chart takes precedence, so a bar at the end of a page may still be narrower.
  const double w = std::min(std::max(minimum, inclusiveDays(c->start, c->end) * p.dayWidth), chartRight - x);
  if (w <= 0 || x >= chartRight) return std::nullopt;
  return PixelSpan{x, w};
}

class PageDrawer {
 public:
  // Works out once what is the same for every page: late links, contract deadlines, status date
  // and baseline. The writer, document, index and logo are held by reference and have to outlive
  // the drawer.
  PageDrawer(Pdf& pdf, const ProjectFile& file, const DocumentIndex& lookup, const Logo& logo,
             IsoDate today, bool baselineBars)
      : pdf_(pdf),
        file_(file),
        lookup_(lookup),
        logo_(logo),
        today_(today),
        calendar_(file.project.calendar),
        linkEarly_(analysePlan(file, calendar_).linkEarly) {
    // The contract is judged at the plan's status date, or at today when none is set. term_ stays
    // empty without a contract, which switches off the hatching and the deadline lines.
    if (file.project.contract) {
      term_ = evaluateTerm(*file.project.contract, calendar_,
                           file.project.statusDate.value_or(today), std::nullopt);
    }
    if (file.project.statusDate || file.project.baseline) {
      statusDate_ = file.project.statusDate.value_or(today);
    }
    // Points into the project file and stays null when the bars were not asked for, so row() needs
    // to test just the pointer.
    if (baselineBars && file.project.baseline) baseline_ = &*file.project.baseline;
  }

  // The order is the paint order: later parts lie over earlier ones. The day shading goes under
  // the bars, and the links, deadlines and status date go over them. The rows must come before the
  // links, because row() records the heights the links are drawn between.
  void draw(const PrintPage& p) {
    header(p);
    scale(p);
    body(p);
    // Heights from the previous page would otherwise let a link be drawn to a row that is not on
    // this one.
    centres_.clear();
    for (std::size_t i = 0; i < p.rows.size(); ++i) row(p, i);
    dependencies(p);
    contractLines(p);
    statusDateLine(p);
    footer(p);
  }

 private:
  double top(const PrintPage& p) const { return p.margin + p.headerHeight + p.scaleHeight; }
  double bottom(const PrintPage& p) const {
    // This is the end of the rows on this page, not of the paper. Without rows it equals top(),
    // and body() then draws nothing.
    return top(p) + static_cast<double>(p.rows.size()) * p.rowHeight;
  }

  std::string projectName() const {
    return file_.project.name.empty() ? std::string(msg(Msg::unnamed)) : file_.project.name;
  }

  void header(const PrintPage& p) {
    const double m = p.margin;
    const double right = p.paperWidth - m;
    // Two headers share the same height: a single line with name and period, or the full one with
    // logo, company, address and both the project's and the page's period.
    if (!p.showLogo) {
      pdf_.font(true, 11);
      pdf_.fill(Palette::text);
      // The 48 mm taken off is room for the period at the right. On paper 297 mm wide with a
      // margin of 10 the name may take 229 mm. The font is set first because the cut depends on
      // it.
      pdf_.drawEncoded(pdf_.truncated(projectName(), right - m - 48), m, m + 6, Align::left);
      pdf_.font(false, 8);
      pdf_.fill(Palette::muted);
      pdf_.text(period(p.sliceStart, p.sliceEnd), right, m + 6, Align::right);
      return;
    }
    double x0 = m;
    if (logo_.image && logo_.height > 0 && logo_.width > 0) {
      // The logo is 12 mm high and as wide as its proportions ask, up to 28 mm. A picture of 200
      // by 100 pixels becomes 24 mm wide, and the text then starts 27 mm from the margin.
      const double lw = std::min(28.0, 12.0 * logo_.width / logo_.height);
      if (pdf_.drawImage(logo_.image, m, m, lw, 12)) x0 = m + lw + 3;
    }
    if (!file_.project.company.empty()) {
      pdf_.font(false, 8);
      pdf_.fill(Palette::muted);
      pdf_.text(file_.project.company, x0, m + 3.5);
    }
    pdf_.font(true, 13);
    pdf_.fill(Palette::text);
    pdf_.drawEncoded(pdf_.truncated(projectName(), right - x0 - 42), x0, m + 8.5, Align::left);
    pdf_.font(false, 8);
    pdf_.fill(Palette::muted);
    std::string details = collapseWhitespace(projectLabel(file_.project.projectNumber));
    if (!file_.project.address.empty()) details += "   " + collapseWhitespace(file_.project.address);
    // The three-space gap survives: the text is encoded without collapsing again.
    pdf_.drawEncoded(pdf_.truncatedEncoded(toWinAnsi(details), right - x0 - 42), x0, m + 12.5,
                     Align::left);
    pdf_.text(period(file_.project.startDate, file_.project.endDate), right, m + 8.5, Align::right);
    pdf_.font(false, 7);
    pdf_.text(period(p.sliceStart, p.sliceEnd), right, m + 12.5, Align::right);
  }

  void scale(const PrintPage& p) {
    const double m = p.margin;
    const double s = m + p.headerHeight;
    pdf_.fill(Palette::headerBand);
    pdf_.fillRect(m, s, p.labelWidth + p.chartWidth, p.scaleHeight);
    pdf_.stroke(Palette::rule, 0.15);
    pdf_.strokeRect(m, s, p.labelWidth + p.chartWidth, p.scaleHeight);
    pdf_.line(p.chartLeft, s, p.chartLeft, s + p.scaleHeight);
    pdf_.font(true, 8);
    pdf_.fill(Palette::text);
    pdf_.text(msg(Msg::task), m + 2, s + 5.5);
    // The bands come with x measured from the start of the chart, so chartLeft is added when
    // drawing. Level 0 is written on the upper line and level 1 on the lower; going through the
    // list once per level saves switching fonts between labels.
    const std::vector<ScaleBand> bands = printScaleBands(p);
    pdf_.font(true, 7.5);
    pdf_.fill(Palette::text);
    for (const ScaleBand& b : bands) {
      if (b.level == 0 && !b.label.empty()) pdf_.text(b.label, p.chartLeft + b.x + 0.6, s + 3.4);
    }
    pdf_.font(false, 6.5);
    pdf_.fill(Palette::muted);
    for (const ScaleBand& b : bands) {
      if (b.level == 1 && !b.label.empty()) pdf_.text(b.label, p.chartLeft + b.x + 0.6, s + 7.4);
    }
    // The lower half of the scale is hatched: at a scale height of 9 mm that is a strip of 4.5 mm
    // starting 4.5 mm down.
    if (term_) hatchRegister(p, s + p.scaleHeight / 2, p.scaleHeight / 2);
  }

  // The register's days hatched over the lower band of the timescale (a half day over its
  // lower half).
  void hatchRegister(const PrintPage& p, double y, double h) {
    pdf_.stroke(Palette::deadline, 0.12);
    for (const UnworkableDay& e : file_.project.contract->register_) {
      const int k = daysBetween(p.sliceStart, e.date);
      // The register covers the whole project, so days that are not on this page are passed over.
      if (k < 0 || k >= p.dayCount) continue;
      const double x = p.chartLeft + k * p.dayWidth;
      // Very narrow days are hatched at least 0.4 mm wide so that they can still be seen.
      const double w = std::max(p.dayWidth, 0.4);
      const double top = e.part == DayPart::half ? y + h / 2 : y;
      const double height = y + h - top;
      // Lines rising to the right, 0.8 mm apart, cut at the day's edges.
      for (double d = -height; d < w; d += 0.8) {
        // The line with offset d starts on the lower edge at x + d and climbs one millimetre per
        // millimetre. Its ends are moved to the day's edges and y follows from the moved x. For a
        // day 2.6 wide and a strip 4.5 high, d = -1.3 enters at the left edge 1.3 above the bottom
        // and leaves at the right edge 3.9 above it.
        const double x1 = std::max(x, x + d);
        const double y1 = y + h - (x1 - (x + d));
        const double x2 = std::min(x + w, x + d + height);
        const double y2 = y + h - (x2 - (x + d));
        if (x2 > x1) pdf_.line(x1, y1, x2, y2);
      }
    }
  }

  // A deadline at the end of its day, through the body, labelled at its top.
  void deadline(const PrintPage& p, IsoDate day, bool expected) {
    const int k = daysBetween(p.sliceStart, day);
    if (k < 0 || k >= p.dayCount) return;
    // The added 1 puts the line after the day, so a deadline on the page's first day stands one
    // day width into the chart.
    const double x = p.chartLeft + (k + 1) * p.dayWidth;
    const double t = top(p);
    // On a page without rows the line still gets the height of one row.
    const double b = std::max(bottom(p), t + p.rowHeight);
    pdf_.stroke(Palette::deadline, expected ? 0.3 : 0.45);
    pdf_.dash(expected);
    pdf_.line(x, t, x, b);
    // Reset at once, since the lines drawn after this one do not set the pattern themselves.
    pdf_.dash(false);
    pdf_.font(true, 6);
    pdf_.fill(Palette::deadline);
    const std::string label =
        std::string(msg(expected ? Msg::expectedLine : Msg::deadlineLine)) + " " + formatDate(day);
    // The two labels are written at different heights, 2.6 and 5 mm below the top, so they do not
    // cover each other when the deadlines are close together.
    pdf_.text(label, x - 0.8, t + (expected ? 5 : 2.6), Align::right);
  }

  void body(const PrintPage& p) {
    const double t = top(p);
    const double b = bottom(p);
    if (b <= t) return;
    const TimelineRange slice{p.sliceStart, p.sliceEnd, p.dayCount};
    pdf_.fill(Palette::weekendPaper);
    for (const PixelSpan& run : weekendRuns(slice, p.dayWidth)) {
      // The width is cut at the right edge of the chart so that a run reaching past it does not
      // colour the margin.
      pdf_.fillRect(p.chartLeft + run.x, t, std::min(run.w, p.chartWidth - run.x), b - t);
    }
    pdf_.fill(Palette::dayOff);
    // Drawn after the weekends, so where both cover a day the day-off colour is the one seen.
    for (const PixelSpan& run : dayOffRuns(slice, p.dayWidth, calendar_)) {
      pdf_.fillRect(p.chartLeft + run.x, t, std::min(run.w, p.chartWidth - run.x), b - t);
    }
    pdf_.stroke(Palette::monthLine, 0.12);
    for (double x : monthStartOffsets(slice, p.dayWidth)) {
      // A month starting on the first day of the page gets no line, because it would lie on the
      // edge of the chart.
      if (x > 0 && x < p.chartWidth) pdf_.line(p.chartLeft + x, t, p.chartLeft + x, b);
    }
    const int k = daysBetween(p.sliceStart, today_);
    if (k >= 0 && k < p.dayCount) {
      pdf_.stroke(Palette::today, 0.35);
      // Today is marked at the start of its day, unlike the deadlines and the status date, which
      // stand at the end of theirs.
      pdf_.line(p.chartLeft + k * p.dayWidth, t, p.chartLeft + k * p.dayWidth, b);
    }
  }

  void row(const PrintPage& p, std::size_t i) {
    const RowRef& r = p.rows[i];
    const double m = p.margin;
    const double rh = p.rowHeight;
    const double y = top(p) + static_cast<double>(i) * rh;
    // The text baseline lies at 68 percent of the row height, so about 4.6 mm down in a row of 6.8
    // mm.
    const double ty = y + 0.68 * rh;
    const double chartRight = p.chartLeft + p.chartWidth;
    pdf_.fill(r.kind == RowKind::phase     ? Palette::phaseRow
              : r.kind == RowKind::section ? Palette::sectionRow
                                           : Palette::white);
    // Just the label column is filled. The chart side keeps the weekend and day-off shading that
    // body() has put there.
    pdf_.fillRect(m, y, p.labelWidth, rh);
    pdf_.stroke(Palette::grid, 0.1);
    pdf_.line(m, y + rh, chartRight, y + rh);

    switch (r.kind) {
      case RowKind::section:
        pdf_.font(true, 7);
        pdf_.fill(Palette::muted);
        pdf_.text(upperCase(msg(Msg::milestones)), m + 2, ty);
        break;
      case RowKind::phase: {
        auto it = lookup_.phases.find(r.id);
        if (it == lookup_.phases.end()) break;
        pdf_.font(true, 7.5);
        pdf_.fill(Palette::text);
        pdf_.drawEncoded(pdf_.truncated(upperCase(it->second->name), p.labelWidth - 4), m + 2, ty,
                         Align::left);
        auto summary = lookup_.summaries.find(r.id);
        // A phase without a summary has no dates to draw, so it keeps its name and gets no bar.
        if (summary == lookup_.summaries.end() || !summary->second) break;
        const auto span = pdfBarSpan(p, summary->second->start, summary->second->end, 1.6);
        if (!span) break;
        const double by = y + (rh - 2.2) / 2;
        pdf_.fill(Palette::phase);
        pdf_.fillRoundedRect(span->x, by, span->w, 2.2, 0.3);
        pdf_.fill(Palette::phaseProgress);
        // Progress covers the full bar from the left: 50 percent of a bar 20 mm wide is 10 mm. The
        // width is that of the part on this page.
        pdf_.fillRect(span->x, by, span->w * summary->second->progress / 100.0, 2.2);
        break;
      }
      case RowKind::task: {
        auto it = lookup_.tasks.find(r.id);
        if (it == lookup_.tasks.end()) break;
        const Task& t = *it->second;
        // Recorded before the checks on dates and bar height, so the centre depends on the row
        // being on this page and not on the bar being drawn. dependencies() tests the dates
        // itself.
        centres_[t.id] = y + rh / 2;
        pdf_.font(false, 8);
        pdf_.fill(Palette::text);
        pdf_.drawEncoded(pdf_.truncated(t.name, p.labelWidth - 5), m + 3, ty, Align::left);
        const auto span = pdfBarSpan(p, t.startDate, t.endDate, 0.35);
        if (!span) break;
        // The bar leaves at least 1 mm free above and below. A row of 6.8 mm gets the full 3.2 mm
        // bar with 1.8 mm on either side.
        const double bh = std::min(3.2, rh - 2);
        if (bh <= 0) break;  // rows too low for a bar
        const double by = y + (rh - bh) / 2;
        const std::string_view status = Palette::status(t.status);
        pdf_.fill(tintColor(status, 0.45));
        pdf_.fillRoundedRect(span->x, by, span->w, bh, 0.3);
        pdf_.fill(status);
        // The progress part is at least 0.25 mm wide, so a task at 0 percent still shows a strip
        // in its full status colour.
        pdf_.fillRect(span->x, by, std::max(0.25, span->w * t.progress / 100.0), bh);
        if (t.priority == TaskPriority::high || t.priority == TaskPriority::critical) {
          pdf_.fill(Palette::priority(t.priority));
          // Painted last over the left end of the bar, so the priority stays visible whatever the
          // progress. On a bar narrower than 0.7 mm it covers the whole width.
          pdf_.fillRect(span->x, by, std::min(0.7, span->w), bh);
        }
        // The basisplanning's thin bar under the bar, where the row leaves room for it.
        if (const BaselineDates* was = baseline_ ? baseline_->find(t.id) : nullptr) {
          const double h = std::min(0.7, (rh - bh) / 2 - 0.2);
          // The baseline dates are placed on their own, so the thin bar shows how far the task has
          // moved since. A task whose present dates are off this page has already left this case
          // and gets neither bar.
          const auto at = pdfBarSpan(p, was->start, was->end, 0.35);
          if (at && h > 0.1) {
            pdf_.fill(Palette::baseline);
            pdf_.fillRect(at->x, by + bh + 0.15, at->w, h);
          }
        }
        break;
      }
      case RowKind::milestone: {
        auto it = lookup_.milestones.find(r.id);
        if (it == lookup_.milestones.end()) break;
        const Milestone& ms = *it->second;
        centres_[ms.id] = y + rh / 2;
        pdf_.font(false, 8);
        pdf_.fill(Palette::text);
        pdf_.drawEncoded(pdf_.truncated(ms.name, p.labelWidth - 16), m + 3, ty, Align::left);
        pdf_.font(false, 6.5);
        pdf_.fill(Palette::muted);
        // The date ends 1.5 mm before the chart; the 16 mm taken off the name above keeps this
        // room free.
        pdf_.text(formatDayMonth(ms.date), p.chartLeft - 1.5, ty, Align::right);
        if (!clipToSlice(p.rangeStart, p.dayStart, p.dayCount, ms.date, ms.date)) break;
        // A milestone takes up one day and is centred in it, which is also where its links arrive.
        const double cx = p.chartLeft + daysBetween(p.sliceStart, ms.date) * p.dayWidth + p.dayWidth / 2;
        const double cy = y + rh / 2;
        if (cx < p.chartLeft || cx > chartRight) break;
        pdf_.fill(Palette::milestone);
        // Two triangles sharing a vertical side make a diamond 2.8 mm wide and high.
        pdf_.triangle(cx, cy - 1.4, cx + 1.4, cy, cx, cy + 1.4);
        pdf_.triangle(cx, cy - 1.4, cx - 1.4, cy, cx, cy + 1.4);
        break;
      }
    }
  }

  void dependencies(const PrintPage& p) {
    const double t = top(p);
    const double b = bottom(p);
    const double chartRight = p.chartLeft + p.chartWidth;
    // Links whose successor starts too early in the warning colour, dashed.
    enum class Style { none, plain, conflict } styled = Style::none;
    std::size_t link = 0;
    for (const Dependency& d : file_.dependencies) {
      // linkEarly_ runs parallel to the document's list of links. The counter goes up before any
      // of the continue statements below, otherwise one skipped link would shift the warnings of
      // all that follow.
      const bool conflict = link < linkEarly_.size() && linkEarly_[link] > 0;
      ++link;
      // Each end a task or a milestone (the middle of its day).
      const auto spanOf = [&](const std::string& id) -> std::optional<std::pair<DateSpan, bool>> {
        if (auto task = lookup_.tasks.find(id); task != lookup_.tasks.end()) {
          return std::pair{DateSpan{task->second->startDate, task->second->endDate}, false};
        }
        if (auto m = lookup_.milestones.find(id); m != lookup_.milestones.end()) {
          return std::pair{DateSpan{m->second->date, m->second->date}, true};
        }
        return std::nullopt;
      };
      const auto from = spanOf(d.fromTaskId);
      const auto to = spanOf(d.toTaskId);
      if (!from || !to) continue;
      auto y1 = centres_.find(d.fromTaskId);
      auto y2 = centres_.find(d.toTaskId);
      // Both ends need a row on this page, so a link between two row bands is not drawn.
      if (y1 == centres_.end() || y2 == centres_.end()) continue;
      const auto ca =
          clipToSlice(p.rangeStart, p.dayStart, p.dayCount, from->first.start, from->first.end);
      const auto cc =
          clipToSlice(p.rangeStart, p.dayStart, p.dayCount, to->first.start, to->first.end);
      // Both ends also need at least one day within the page, so a link to an item that lies
      // wholly on another time slice is left out.
      if (!ca || !cc) continue;
      const auto cx = [&](double x) { return std::clamp(x, p.chartLeft, chartRight); };
      const auto cy = [&](double y) { return std::clamp(y, t, b); };
      // The link's own route between the ends its type ties.
      const bool fromEnd = leavesPredecessorEnd(d.type);
      const bool toStart = reachesSuccessorStart(d.type);
      const auto xOf = [&](const std::pair<DateSpan, bool>& item, DateSpan clipped, bool atEnd) {
        if (item.second)
          return p.chartLeft + (daysBetween(p.sliceStart, clipped.start) + 0.5) * p.dayWidth;
        // An end is the far edge of its last day, hence the added 1. With days 2.6 wide, a task
        // ending on day offset 4 is left at 13 mm, which is also where a task starting on offset 5
        // begins.
        return p.chartLeft + (atEnd ? daysBetween(p.sliceStart, clipped.end) + 1
                                    : daysBetween(p.sliceStart, clipped.start)) *
                                 p.dayWidth;
      };
      const double rawFrom = xOf(*from, *ca, fromEnd);
      // xOf asks whether to use the end, while toStart says the link reaches the start, so the
      // value is turned around here.
      const double rawTo = xOf(*to, *cc, !toStart);
      const double x1 = cx(rawFrom);
      const double x2 = cx(rawTo);
      const double xm = cx((rawFrom + rawTo) / 2);
      const double ya = cy(y1->second);
      const double yb = cy(y2->second);
      const Style wanted = conflict ? Style::conflict : Style::plain;
      // Colour and dashes are sent to the page when the style differs from the previous link,
      // which avoids repeating them for each link.
      if (styled != wanted) {
        pdf_.stroke(conflict ? Palette::conflict : Palette::dep, conflict ? 0.35 : 0.25);
        pdf_.dash(conflict);
        styled = wanted;
      }
      // The route is a horizontal piece to the middle, a vertical piece and a horizontal piece to
      // the successor. When both ends have the same x the horizontal pieces have no length.
      pdf_.line(x1, ya, xm, ya);
      pdf_.line(xm, ya, xm, yb);
      pdf_.line(xm, yb, x2, yb);
    }
    // statusDateLine draws without setting a pattern, so dashes left on by the last link would
    // carry over to it.
    if (styled == Style::conflict) pdf_.dash(false);
  }

  // The peildatum at the end of its day, through the body, labelled at its top.
  void statusDateLine(const PrintPage& p) {
    if (!statusDate_) return;
    const int k = daysBetween(p.sliceStart, *statusDate_);
    if (k < 0 || k >= p.dayCount) return;
    const double x = p.chartLeft + (k + 1) * p.dayWidth;
    const double t = top(p);
    const double b = std::max(bottom(p), t + p.rowHeight);
    pdf_.stroke(Palette::statusDate, 0.4);
    pdf_.line(x, t, x, b);
    pdf_.font(true, 6);
    pdf_.fill(Palette::statusDate);
    // Written to the right of its line, while the deadline labels stand to the left of theirs,
    // which keeps the two apart when they fall on the same day.
    pdf_.text(statusDateLabel(*statusDate_), x + 0.8, t + 2.6, Align::left);
  }

  void contractLines(const PrintPage& p) {
    if (!term_) return;
    // The expected deadline is drawn when it differs from the fixed one, and before it, so the
    // fixed line lies on top.
    if (term_->expectedDeadline != term_->deadline) deadline(p, term_->expectedDeadline, true);
    deadline(p, term_->deadline, false);
  }

  void footer(const PrintPage& p) {
    const double m = p.margin;
    const double fy = p.paperHeight - m - 2;
    pdf_.font(false, 8);
    pdf_.fill(Palette::muted);
    const std::string app(msg(Msg::appName));
    pdf_.text(file_.project.company.empty() ? app : file_.project.company + " / " + app, m, fy);
    pdf_.text(formatDate(today_), p.paperWidth / 2, fy, Align::centre);
    pdf_.text(pageFooterLabel(p.number, p.pageCount), p.paperWidth - m, fy, Align::right);
  }

  Pdf& pdf_;
  const ProjectFile& file_;
  const DocumentIndex& lookup_;
  const Logo& logo_;
  IsoDate today_;
  // Has to stay above linkEarly_: members are initialised in this order, and the link analysis in
  // the constructor already uses the calendar.
  WorkCalendar calendar_;
  std::vector<long long> linkEarly_;  // by link: working days its successor starts too early
  std::optional<TermOutcome> term_;   // the contract's deadlines, for a plan that keeps one
  std::optional<IsoDate> statusDate_;   // the peildatum, for a plan that keeps one or a baseline
  const Baseline* baseline_ = nullptr;  // its bars, when they are drawn
  // Vertical middle of each task and milestone row on the current page, by id. The keys view the
  // ids in the project file and hold no text of their own.
  std::unordered_map<std::string_view, double> centres_;
};

}  // namespace

// Works in two steps: white space is remembered and written as one space just before the next
// visible character. Leading space is dropped because nothing has been written yet, and trailing
// space because no character follows, so "  a   b " becomes "a b".
std::string collapseWhitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingSpace = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = nextCodePoint(text, i);
    if (isWhiteSpace(c)) {
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    // Copies the original bytes of the character and does not encode it anew.
    out.append(text.substr(start, i - start));
  }
  return out;
}

// Gives one byte for each code point. White space is not collapsed here, which the header uses to
// keep its three-space gap.
std::string toWinAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) out += winAnsiOf(nextCodePoint(utf8, i));
  return out;
}

// Goes through QString because upper case in UTF-8 needs Unicode rules: accented letters change as
// well, and a sharp s becomes two letters, so the result may be longer than the input.
std::string upperCase(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUpper().toStdString();
}

std::string renderWeekReport(const ProjectFile& file, IsoWeek week) {
  // The report needs a contract; value() throws std::bad_optional_access when the project has
  // none.
  const ContractTerm& term = file.project.contract.value();
  const WorkCalendar calendar(file.project.calendar);
  const IsoDate monday = isoWeekMonday(week.year, week.week);
  const IsoDate sunday = addDays(monday, 6);
  // The contract is evaluated as of the Sunday of the reported week, so a report made later for an
  // old week shows the position at the end of that week.
  const TermOutcome outcome = evaluateTerm(term, calendar, sunday, planLastDay(file));
  // Runs parallel to the register, so index k below refers to the same entry in both.
  const auto ignored = ignoredPerEntry(term, calendar);
  const std::string weekText = std::to_string(week.week);

  Pdf pdf;
  pdf.setInfo(HPDF_INFO_TITLE, msgWith(Msg::weekReportTitle,
                                       {{"week", weekText}, {"jaar", std::to_string(week.year)}}));
  pdf.setInfo(HPDF_INFO_CREATOR, std::string(msg(Msg::appName)));
  const double W = 210;
  const double H = 297;
  const double m = 18;
  pdf.addPage(W, H);
  double y = m + 6;
  pdf.font(true, 16);
  pdf.fill(Palette::text);
  pdf.text(msgWith(Msg::weekReportTitle, {{"week", weekText}, {"jaar", std::to_string(week.year)}}),
           m, y);
  pdf.font(false, 9);
  pdf.fill(Palette::muted);
  pdf.text(dayText(monday) + " - " + dayText(sunday), W - m, y, Align::right);
  y += 8;
  pdf.font(true, 11);
  pdf.fill(Palette::text);
  pdf.drawEncoded(
      pdf.truncated(file.project.name.empty() ? std::string(msg(Msg::unnamed)) : file.project.name,
                    W - 2 * m),
      m, y, Align::left);
  y += 5;
  pdf.font(false, 9);
  pdf.fill(Palette::muted);
  std::vector<std::string> about;
  if (!file.project.company.empty()) about.push_back(file.project.company);
  about.push_back(projectLabel(file.project.projectNumber));
  if (!term.client.empty())
    about.push_back(msgWith(Msg::weekReportClient, {{"naam", term.client}}));
  if (!term.reference.empty()) {
    about.push_back(msgWith(Msg::weekReportReference, {{"nummer", term.reference}}));
  }
  for (const std::string& line : about) {
    pdf.drawEncoded(pdf.truncated(line, W - 2 * m), m, y, Align::left);
    y += 4.2;
  }

  // The week's days.
  y += 4;
  // Left edges of the five columns. Each text is cut to the distance to the next edge less 3 mm,
  // so the kind column, 32 mm wide, has 29 mm for its text.
  const double columns[] = {m, m + 30, m + 62, m + 128, m + 142};
  const Msg headers[] = {Msg::weekReportDay, Msg::weekReportKind, Msg::weekReportWeather,
                         Msg::registerHours, Msg::registerRemark};
  const double rowH = 9;
  pdf.fill(Palette::headerBand);
  pdf.fillRect(m, y, W - 2 * m, 7);
  pdf.font(true, 8.5);
  pdf.fill(Palette::text);
  for (std::size_t i = 0; i < std::size(headers); ++i) {
    pdf.text(msg(headers[i]), columns[i] + 1.5, y + 4.8);
  }
  y += 7;
  pdf.stroke(Palette::rule, 0.15);
  for (int i = 0; i < 7; ++i) {
    const IsoDate day = addDays(monday, i);
    const bool weekend = isWeekend(day);
    if (weekend) {
      pdf.fill(Palette::weekendPaper);
      pdf.fillRect(m, y, W - 2 * m, rowH);
    }
    pdf.font(false, 8.5);
    pdf.fill(Palette::text);
    pdf.text(dayText(day), columns[0] + 1.5, y + 5.8);
    const std::string name = calendar.dayOffName(day);
    pdf.fill(Palette::muted);
    // The name of a day off goes before the weekend, so a holiday on a Saturday is shown by its
    // name.
    const std::string kind = !name.empty() ? name
                             : weekend     ? std::string(msg(Msg::weekReportWeekend))
                                           : std::string(msg(Msg::weekReportWorkday));
    pdf.drawEncoded(pdf.truncated(kind, columns[2] - columns[1] - 3), columns[1] + 1.5, y + 5.8,
                    Align::left);
    // The day's entries, one line each (a day entered twice shows both).
    double lineY = y + 5.8;
    bool any = false;
    for (std::size_t k = 0; k < term.register_.size(); ++k) {
      const UnworkableDay& e = term.register_[k];
      if (e.date != day) continue;
      any = true;
      std::string weather = msgWith(
          Msg::weatherOnDay,
          {{"oorzaak", label(e.cause)}, {"deel", label(e.part)}, {"status", label(e.status)}});
      if (ignored[k]) weather += " (" + std::string(ignoredReasonText(*ignored[k])) + ")";
      pdf.fill(Palette::deadline);
      pdf.drawEncoded(pdf.truncated(weather, columns[3] - columns[2] - 3), columns[2] + 1.5, lineY,
                      Align::left);
      pdf.fill(Palette::text);
      if (e.hours) pdf.text(halvesText(*e.hours), columns[3] + 1.5, lineY);
      pdf.drawEncoded(pdf.truncated(e.remark, W - m - columns[4] - 3), columns[4] + 1.5, lineY,
                      Align::left);
      lineY += 3.6;
    }
    // The remark that there was no weather entry is meant for ordinary working days; weekends and
    // days off without an entry stay blank.
    if (!any && !weekend && name.empty()) {
      pdf.fill(Palette::muted);
      pdf.text(msg(Msg::weekReportNoWeather), columns[2] + 1.5, lineY);
    }
    // The row grows with its entries: none leaves the 9 mm minimum, one gives 5.8 + 3.6 = 9.4 mm
    // and three give 16.6 mm. The next day starts below the result.
    const double height = std::max(rowH, lineY - y);
    pdf.line(m, y + height, W - m, y + height);
    y += height;
  }

  // The running totals and the deadlines.
  y += 9;
  pdf.font(true, 10);
  pdf.fill(Palette::text);
  pdf.text(msg(Msg::weekReportTotals), m, y);
  y += 6;
  pdf.font(false, 9);
  std::string termText = term.kind == TermKind::date
                             ? std::string(label(term.kind)) + " " + formatDate(term.date)
                             : termLengthText(term);
  std::string termLine =
      msgWith(Msg::weekReportTerm, {{"termijn", termText}, {"datum", dayText(term.start)}});
  if (term.extension > 0) {
    termLine += msgWith(Msg::weekReportExtension, {{"n", std::to_string(term.extension)}});
  }
  std::vector<std::pair<std::string, bool>> lines;  // text, in the deadline's colour
  lines.emplace_back(termLine, false);
  // The line on used and remaining days appears when the evaluation gives a used count; the
  // remaining count is read along with it.
  if (outcome.used) {
    lines.emplace_back(msgWith(Msg::weekReportUsed, {{"datum", dayText(sunday)},
                                                     {"gebruikt", halvesText(*outcome.used)},
                                                     {"rest", halvesText(*outcome.remaining)}}),
                       false);
  }
  lines.emplace_back(
      msgWith(Msg::weekReportRegister,
              {{"datum", dayText(sunday)},
               {"totaal", registerTotalsText(registerTotals(term.register_, sunday))}}),
      false);
  lines.emplace_back(msgWith(Msg::weekReportDeadline, {{"datum", dayText(outcome.deadline)}}),
                     true);
  if (outcome.expectedDeadline != outcome.deadline) {
    lines.emplace_back(
        msgWith(Msg::weekReportExpected, {{"datum", dayText(outcome.expectedDeadline)}}), true);
  }
  lines.emplace_back(msgWith(Msg::weekReportRequest, {{"datum", dayText(outcome.requestBefore)}}),
                     false);
  // The amount is the number of days times the amount per day, so 3 days at 250 make 750. Without
  // penalty days the line is left out.
  if (outcome.penaltyDays > 0) {
    lines.emplace_back(
        msgWith(
            Msg::weekReportPenalty,
            {{"n", std::to_string(outcome.penaltyDays)},
             {"per", euroText(term.penaltyPerDay)},
             {"bedrag", euroText(static_cast<double>(outcome.penaltyDays) * term.penaltyPerDay)}}),
        true);
  }
  for (const auto& [text, marked] : lines) {
    pdf.fill(marked ? Palette::deadline : Palette::text);
    pdf.drawEncoded(pdf.truncated(text, W - 2 * m), m, y, Align::left);
    y += 5;
  }
  pdf.font(false, 8);
  pdf.fill(Palette::muted);
  pdf.text(msgWith(Msg::weekReportFooter, {{"datum", formatDate(todayIso())}}), m, H - m);
  return pdf.bytes();
}

std::string renderPdf(const ProjectFile& file, const PrintSettings& settings) {
  // With an empty callback the function called here has no path that returns nothing, so its
  // result can be read directly.
  return *renderPdf(file, settings, {});
}

namespace {

// The register's pages: a heading, a table with its column titles on every page, a footer that
// counts the register's own pages.
void drawRegisterSection(Pdf& pdf, const ProjectFile& file, const PrintPage& like) {
  // The caller checks that there is a contract before it comes here.
  const ContractTerm& term = *file.project.contract;
  const WorkCalendar calendar(file.project.calendar);
  const auto ignored = ignoredPerEntry(term, calendar);
  const double W = like.paperWidth;
  const double H = like.paperHeight;
  const double m = like.margin;
  const double rowH = 6;
  const double tableTop = m + 14;
  const double bottom = H - m - 8;
  // The column titles take one row of the space. On a page 297 mm high with a margin of 10 there
  // are 249 mm left for rows of 6 mm, which makes 41. At least one row is assumed, so the division
  // below cannot be by zero.
  const std::size_t perPage =
      std::max<std::size_t>(1, static_cast<std::size_t>((bottom - tableTop - rowH) / rowH));
  // Rounded up: 42 entries at 41 a page give 2 pages. An empty register still gets one page with
  // its titles.
  const std::size_t pages = std::max<std::size_t>(1, (term.register_.size() + perPage - 1) / perPage);
  // Column starts as parts of the width: date, part, cause, hours, status, remark, not counted.
  const double parts[] = {0, 0.16, 0.27, 0.37, 0.43, 0.56, 0.80};
  const Msg headers[] = {Msg::registerDate,   Msg::registerPart,   Msg::registerCause,
                         Msg::registerHours,  Msg::registerStatus, Msg::registerRemark,
                         Msg::registerNotCounted};
  const double width = W - 2 * m;
  const auto columnX = [&](std::size_t c) { return m + parts[c] * width; };
  const auto columnW = [&](std::size_t c) {
    // The last column runs to the full width. The 2 mm taken off separates its text from the next
    // column.
    return (c + 1 < std::size(parts) ? parts[c + 1] : 1.0) * width - parts[c] * width - 2;
  };
  for (std::size_t page = 0; page < pages; ++page) {
    pdf.addPage(W, H);
    pdf.font(true, 12);
    pdf.fill(Palette::text);
    pdf.text(msg(Msg::registerSection), m, m + 6);
    pdf.font(false, 8);
    pdf.fill(Palette::muted);
    pdf.drawEncoded(pdf.truncated(file.project.name, width / 2), W - m, m + 6, Align::right);
    if (page == 0) {
      pdf.text(registerTotalsText(registerTotals(term.register_)), m, m + 11);
    }
    double y = tableTop;
    pdf.fill(Palette::headerBand);
    pdf.fillRect(m, y, width, rowH);
    pdf.font(true, 7.5);
    pdf.fill(Palette::text);
    for (std::size_t c = 0; c < std::size(headers); ++c) {
      pdf.text(msg(headers[c]), columnX(c) + 1, y + 4.1);
    }
    y += rowH;
    pdf.stroke(Palette::grid, 0.1);
    pdf.font(false, 7.5);
    const std::size_t end = std::min(term.register_.size(), (page + 1) * perPage);
    // Counts through the whole register and not per page, so that i also fits the list of reasons.
    for (std::size_t i = page * perPage; i < end; ++i) {
      const UnworkableDay& e = term.register_[i];
      std::string hours;
      if (e.hours) hours = halvesText(*e.hours);
      const std::string cells[] = {dayText(e.date),
                                   std::string(label(e.part)),
                                   std::string(label(e.cause)),
                                   hours,
                                   std::string(label(e.status)),
                                   e.remark,
                                   ignored[i] ? std::string(ignoredReasonText(*ignored[i]))
                                              : std::string()};
      // Entries that do not count are greyed, and their reason stands in the last column.
      pdf.fill(ignored[i] ? Palette::muted : Palette::text);
      for (std::size_t c = 0; c < std::size(cells); ++c) {
        pdf.drawEncoded(pdf.truncated(cells[c], columnW(c)), columnX(c) + 1, y + 4.1, Align::left);
      }
      pdf.line(m, y + rowH, m + width, y + rowH);
      y += rowH;
    }
    pdf.font(false, 8);
    pdf.fill(Palette::muted);
    pdf.text(std::string(msg(Msg::registerSection)) + " - " +
                 pageFooterLabel(static_cast<long long>(page + 1), static_cast<long long>(pages)),
             W - m, H - m - 2, Align::right);
  }
}

}  // namespace

std::string renderLookahead(const ProjectFile& file, IsoDate statusDate, int weeks,
                            PaperSize paper) {
  const Lookahead look = lookahead(file, statusDate, weeks);
  // Whole division makes the count right whether the period ends on the last Friday or the Sunday:
  // 25 / 7 + 1 and 27 / 7 + 1 both give 4 weeks.
  const int weekCount = daysBetween(look.from, look.to) / 7 + 1;
  const WorkCalendar calendar(file.project.calendar);
  // A plan followed at a peildatum shows the voorspelling's days: what an overdue task has
  // left falls after the peildatum, not on the days it was planned.
  const bool tracked = file.project.statusDate || file.project.baseline;
  std::optional<Forecast> forecast;
  std::unordered_map<const Task*, std::size_t> places;
  if (tracked) {
    forecast = forecastPlan(file, calendar, statusDate);
    std::size_t place = 0;
    // Remembers each task's position in the document, because the forecast is read by that
    // position while the rows follow the display order. The keys are addresses of the tasks in the
    // file.
    for (const Task& t : file.tasks) places.emplace(&t, place++);
  }
  // The days a task is drawn on: the forecast when the plan is tracked, otherwise the planned
  // dates. Selecting the rows and drawing them use the same function, so they agree on the days.
  const auto daysOf = [&](const Task& t) {
    if (!forecast) return DateSpan{t.startDate, t.endDate};
    return forecast->tasks[places.at(&t)].forecast;
  };
  std::vector<const Task*> tasks;
  for (const Task* t : tasksInDisplayOrder(file)) {
    const DateSpan span = daysOf(*t);
    const bool forecastIn =
        forecast && !isFinished(*t) && span.start <= look.to && span.end >= look.from;
    // A task is listed for its planned place in the period or for its forecast. The second test
    // brings in unfinished work that is now expected within these weeks.
    if (inLookahead(*t, statusDate, look.from, look.to) || forecastIn) tasks.push_back(t);
  }

  const std::string title = msgWith(Msg::lookaheadTitle, {{"n", std::to_string(weekCount)}});
  Pdf pdf;
  pdf.setInfo(HPDF_INFO_TITLE, title);
  pdf.setInfo(HPDF_INFO_SUBJECT, file.project.name);
  pdf.setInfo(HPDF_INFO_CREATOR, std::string(msg(Msg::appName)));
  // There are two sets of column widths; any paper size other than A4 gets the A3 one.
  const bool a3 = paper != PaperSize::A4;
  const double W = a3 ? 420 : 297;  // landscape
  const double H = a3 ? 297 : 210;
  const double m = 12;
  // The columns: phase, task, progress, the weeks' working weekdays (Monday to Friday), and
  // room for the crew's remarks on site.
  const double phaseW = a3 ? 52 : 34;
  const double taskW = a3 ? 92 : 64;
  const double progressW = 12;
  const double remarksW = a3 ? 70 : 40;
  const double daysLeft = m + phaseW + taskW + progressW;
  const int dayCount = weekCount * 5;
  // The days share what the fixed columns leave. On A4 with four weeks, 297 - 12 - 40 - 122 = 123
  // mm over 20 days gives 6.15 mm a day; on A3 it is 8.5 mm.
  const double dayW = (W - m - remarksW - daysLeft) / dayCount;
  const double remarksX = daysLeft + dayCount * dayW;
  // Columns count weekdays alone, so each full five of them jumps seven days. Column 7 is 7 + 2 =
  // 9 days after the start, the third day of the second week.
  const auto dayOf = [&](int column) { return addDays(look.from, column / 5 * 7 + column % 5); };
  const double lineH = 3.6;  // a line of a task's name
  const double rowPad = 2.9;
  const double tableTop = m + 24;
  const double headH = 10;
  const double footerSpace = 8;
  const double legendH = 7;
  const double bottom = H - m - footerSpace - legendH;

  // Each row's lines: the name and, for one that should have ended, the note, never cut.
  pdf.font(false, 8);
  // Names are wrapped here with the font and size they are drawn in later; a different font there
  // would make the lines too long for the column.
  struct Row {
    const Task* task;
    std::vector<std::string> lines;
    bool overdue;
    double height;
  };
  std::vector<Row> rows;
  for (const Task* t : tasks) {
    // A task that ends on the status date itself and is not finished already counts as overdue.
    const bool overdue = t->endDate <= statusDate && !isFinished(*t);
    std::string name = t->name.empty() ? std::string(msg(Msg::unnamedTask)) : t->name;
    if (overdue) name += " (" + std::string(msg(Msg::lookaheadOverdue)) + ")";
    Row row{t, pdf.wrapped(name, taskW - 3), overdue, 0};
    // One line makes a row of 6.5 mm and two lines one of 10.1 mm.
    row.height = rowPad + lineH * static_cast<double>(row.lines.size());
    rows.push_back(std::move(row));
  }
  // Pages of whole rows.
  std::vector<std::size_t> pageStarts{0};
  double filled = tableTop + headH;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A row that would pass the bottom starts a new page, unless it is the first on its page.
    // Without that test a row higher than a page would open an empty page before it. On A4 there
    // are 137 mm for rows, enough for 21 of one line.
    if (filled + rows[i].height > bottom && i > pageStarts.back()) {
      pageStarts.push_back(i);
      filled = tableTop + headH;
    }
    filled += rows[i].height;
  }
  // The list of starts begins with row 0, so there is one page even without tasks, and it carries
  // the message that there is nothing to show.
  const std::size_t pages = pageStarts.size();
  std::unordered_map<std::string_view, const Phase*> phases;
  // With two phases of the same id the first one is kept. The keys view the ids in the document.
  for (const Phase& ph : file.phases) phases.try_emplace(ph.id, &ph);
  const IsoWeek firstWeek = isoWeekOf(look.from);
  const IsoWeek lastWeek = isoWeekOf(look.to);
  const std::string range = msgWith(Msg::lookaheadRange, {{"van", std::to_string(firstWeek.week)},
                                                          {"tot", std::to_string(lastWeek.week)},
                                                          {"datumvan", formatDate(look.from)},
                                                          {"datumtot", formatDate(look.to)},
                                                          {"peildatum", formatDate(statusDate)}});
  for (std::size_t page = 0; page < pages; ++page) {
    pdf.addPage(W, H);
    pdf.font(true, 15);
    pdf.fill(Palette::text);
    pdf.text(title, m, m + 6);
    pdf.font(true, 10);
    pdf.drawEncoded(pdf.truncated(file.project.name.empty() ? std::string(msg(Msg::unnamed))
                                                            : file.project.name,
                                  W / 2 - m),
                    W - m, m + 6, Align::right);
    pdf.font(false, 9);
    pdf.fill(Palette::muted);
    pdf.text(range, m, m + 12.5);
    if (!file.project.company.empty() || !file.project.projectNumber.empty()) {
      const std::string about =
          file.project.company.empty()
              ? projectLabel(file.project.projectNumber)
              : file.project.company + " · " + projectLabel(file.project.projectNumber);
      pdf.drawEncoded(pdf.truncated(about, W / 2 - m), W - m, m + 12.5, Align::right);
    }
    // The head: the fixed columns' names; each week's number over its five days.
    double y = tableTop;
    pdf.fill(Palette::headerBand);
    pdf.fillRect(m, y, W - 2 * m, headH);
    pdf.font(true, 8);
    pdf.fill(Palette::text);
    pdf.text(msg(Msg::lookaheadPhase), m + 1.5, y + 6.5);
    pdf.text(msg(Msg::lookaheadTask), m + phaseW + 1.5, y + 6.5);
    pdf.text("%", m + phaseW + taskW + progressW - 1.5, y + 6.5, Align::right);
    pdf.text(msg(Msg::lookaheadRemarks), remarksX + 1.5, y + 6.5);
    pdf.stroke(Palette::rule, 0.15);
    for (int c = 0; c < dayCount; ++c) {
      const IsoDate day = dayOf(c);
      const double x = daysLeft + c * dayW;
      if (c % 5 == 0) {
        pdf.font(true, 7.5);
        pdf.fill(Palette::text);
        pdf.text("wk " + std::to_string(isoWeekOf(day).week), x + 1, y + 3.6);
        pdf.line(x, y, x, y + headH);
      }
      if (!calendar.isWorkingDay(day)) {
        pdf.fill(Palette::dayOff);
        pdf.fillRect(x, y + 5, dayW, headH - 5);
      }
      // Days narrower than 7 mm get a smaller font and one letter of the weekday, which is the
      // case on A4 with four weeks.
      pdf.font(false, dayW < 7 ? 5.5 : 6.5);
      pdf.fill(Palette::muted);
      pdf.text(std::string(weekdayAbbrev(day)).substr(0, dayW < 7 ? 1 : 2) + " " +
                   std::to_string(day.day()),
               x + dayW / 2, y + 8.6, Align::centre);
    }
    y += headH;
    if (rows.empty()) {
      pdf.font(false, 9);
      pdf.fill(Palette::muted);
      pdf.text(msg(Msg::lookaheadEmpty), m + 1.5, y + 6);
    }
    const std::size_t first = pageStarts[page];
    // A page ends where the next one starts, and the last page ends with the rows.
    const std::size_t last = page + 1 < pages ? pageStarts[page + 1] : rows.size();
    for (std::size_t i = first; i < last; ++i) {
      const Row& row = rows[i];
      const Task& t = *row.task;
      const DateSpan span = daysOf(t);
      for (int c = 0; c < dayCount; ++c) {
        const IsoDate day = dayOf(c);
        const double x = daysLeft + c * dayW;
        // Tested before the task's span, so a day off within a task is shown as a day off and
        // interrupts its bar.
        if (!calendar.isWorkingDay(day)) {
          pdf.fill(Palette::dayOff);
          pdf.fillRect(x, y, dayW, row.height);
        } else if (span.start <= day && day <= span.end) {
          // The days the crew works on it, in its status colour.
          pdf.fill(tintColor(Palette::status(t.status), 0.45));
          pdf.fillRect(x + 0.25, y + 1.4, dayW - 0.5, row.height - 2.8);
        }
      }
      const auto phase = phases.find(t.phaseId);
      pdf.font(false, 8);
      pdf.fill(Palette::muted);
      if (phase != phases.end()) {
        pdf.drawEncoded(pdf.truncated(phase->second->name, phaseW - 3), m + 1.5, y + 4.4,
                        Align::left);
      }
      // Should have ended by the peildatum and is not finished: in the warning colour.
      pdf.fill(row.overdue ? Palette::conflict : Palette::text);
      for (std::size_t l = 0; l < row.lines.size(); ++l) {
        pdf.drawEncoded(row.lines[l], m + phaseW + 1.5, y + 4.4 + lineH * static_cast<double>(l),
                        Align::left);
      }
      pdf.fill(Palette::text);
      pdf.text(std::to_string(t.progress), m + phaseW + taskW + progressW - 1.5, y + 4.4,
               Align::right);
      y += row.height;
      pdf.stroke(Palette::grid, 0.15);
      pdf.line(m, y, W - m, y);
    }
    // The week lines through the rows, and the remarks column's edge.
    pdf.stroke(Palette::rule, 0.2);
    // The loop includes dayCount itself, which gives the line between the last week and the
    // remarks. These lines are drawn after the rows so that the fills do not cover them.
    for (int c = 0; c <= dayCount; c += 5) {
      pdf.line(daysLeft + c * dayW, tableTop, daysLeft + c * dayW, y);
    }
    // The legend: what the marks mean.
    double x = m;
    const double ly = H - m - footerSpace - 2;
    pdf.font(false, 7.5);
    const auto swatch = [&](std::string_view colour, const std::string& label) {
      pdf.fill(colour);
      pdf.fillRect(x, ly - 2.6, 5, 3);
      pdf.fill(Palette::text);
      pdf.text(label, x + 6.5, ly);
      // Moves on by the mark, the label and a gap. The label is encoded before measuring because
      // width() takes WinAnsi bytes.
      x += 6.5 + pdf.width(toWinAnsi(label)) + 5;
    };
    for (const TaskStatus s : taskStatuses) {
      swatch(tintColor(Palette::status(s), 0.45), std::string(statusLabel(s)));
    }
    swatch(Palette::dayOff, std::string(msg(Msg::lookaheadLegendDayOff)));
    pdf.fill(Palette::conflict);
    pdf.text(msg(forecast ? Msg::lookaheadLegendOverdueForecast : Msg::lookaheadLegendOverdue), x,
             ly);
    pdf.font(false, 8);
    pdf.fill(Palette::muted);
    pdf.text(file.project.company.empty()
                 ? std::string(msg(Msg::appName))
                 : file.project.company + " / " + std::string(msg(Msg::appName)),
             m, H - m - 2);
    pdf.text(formatDate(todayIso()), W / 2, H - m - 2, Align::centre);
    pdf.text(pageFooterLabel(static_cast<long long>(page + 1), static_cast<long long>(pages)),
             W - m, H - m - 2, Align::right);
  }
  return pdf.bytes();
}

std::optional<std::string> renderPdf(const ProjectFile& file, const PrintSettings& settings,
                                     const std::function<bool(std::size_t, std::size_t)>& onPage,
                                     bool registerSection, bool baselineBars) {
  // The layout decides the paper, the rows and the days of every page; the loop below draws what
  // it is given.
  const PrintPlan plan = buildPrintPlan(file, settings);
  const IsoDate today = todayIso();
  Pdf pdf;
  pdf.setInfo(HPDF_INFO_TITLE,
              file.project.name.empty() ? std::string(msg(Msg::unnamed)) : file.project.name);
  pdf.setInfo(HPDF_INFO_SUBJECT, file.project.projectNumber);
  pdf.setInfo(HPDF_INFO_CREATOR, std::string(msg(Msg::appName)));

  const DocumentIndex lookup = indexDocument(file);

  // Converting, decoding and loading can each fail. The picture then stays null and the document
  // is made without a logo.
  Logo logo;
  if (!file.project.logo.empty()) {
    if (const auto converted = logoForPdf(file.project.logo.view())) {
      if (const auto bytes = dataUrlBytes(*converted)) {
        logo.image = pdf.loadImage(*bytes, imageFormatOf(*converted) == "JPEG");
        if (logo.image) {
          logo.width = HPDF_Image_GetWidth(logo.image);
          logo.height = HPDF_Image_GetHeight(logo.image);
        }
      }
    }
  }

  // The drawer keeps references to these local objects, which all live until the function returns.
  PageDrawer drawer(pdf, file, lookup, logo, today, baselineBars);
  std::size_t done = 0;
  // The page list makes each page when the iterator is read, so one page is held at a time however
  // long the plan is.
  for (const PrintPage& page : plan.pages) {
    pdf.addPage(page.paperWidth, page.paperHeight);
    drawer.draw(page);
    // Called after a page is drawn, with the number done so far starting at 1. When it returns
    // false the work stops and the unfinished document is dropped, which is the one case where
    // nothing is returned.
    if (onPage && !onPage(++done, plan.pages.size())) return std::nullopt;
  }
  // The register follows the plan and takes its paper and margin from the first page. Its pages
  // are not in the total given to the callback, nor in the page numbers of the plan.
  if (registerSection && file.project.contract && !plan.pages.empty()) {
    drawRegisterSection(pdf, file, plan.pages.front());
  }
  return pdf.bytes();
}

}  // namespace bw
