#pragma once
// A strict JSON reader that hands its values to a handler as they are read, with no tree built.
// It takes exactly the texts the JSON library takes and gives the same values (a differential
// test and a fuzz target hold the two side by side); it is here because opening a large project
// is mostly reading its text, and this reader does that several times faster.
//
// The handler has the library's event interface, as the project reader uses it:
//   null(), boolean(bool), number(double), string(std::string&), key(std::string&),
//   start_object(), end_object(), start_array(), end_array()
// each returning false to stop the read. Numbers arrive as doubles: an integer as its nearest
// double (minus zero as zero), a fraction as the nearest double; a number beyond a double's range
// makes the text unreadable, as it does for the library.
//
// Rules, as the library's: whitespace is space, tab, line feed and carriage return; strings hold
// well-formed UTF-8 and no control characters; \u escapes of surrogates must come in pairs; after
// the one value only whitespace may follow, up to the end or a zero byte (the library takes a
// zero byte for the end of its input). A byte-order mark is not skipped here.

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/c_runtime.h"

namespace bw {

// Where a watched read is: bytes done, and a flag that stops it.
struct ReadWatch {
  std::atomic<std::size_t>* done = nullptr;
  const std::atomic<bool>* cancelled = nullptr;
  std::size_t before = 0;  // work done before this pass, added to the position
};

namespace json_detail {

inline bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The nearest double of a number's text that overflowed or underflowed in the fast conversion.
inline double slowNumber(const char* first, const char* last) {
  const std::string text(first, last);
  return host::cLocaleStrtod(text.c_str());
}

class Cursor {
 public:
  Cursor(std::string_view text, const ReadWatch* watch)
      : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()), watch_(watch) {}

  // Reads one value and then the end of the text.
  template <typename Handler>
  bool document(Handler& h) {
    if (!value(h)) return false;
    skipSpace();
    // A zero byte where the next token would start ends the text, as the library reads it.
    return p_ == end_ || *p_ == '\0';
  }

 private:
  void skipSpace() {
    while (p_ < end_ && isSpace(static_cast<unsigned char>(*p_))) ++p_;
  }

  // Publishes the position every 64 KiB; false once the read is asked to stop.
  bool checkpoint() {
    if (!watch_) return true;
    const std::size_t at = static_cast<std::size_t>(p_ - begin_);
    if (at < nextCheck_) return true;
    nextCheck_ = (at | 0xFFFF) + 1;
    watch_->done->store(watch_->before + at, std::memory_order_relaxed);
    return !watch_->cancelled->load(std::memory_order_relaxed);
  }

  // Values nest through an explicit stack, so a deeply nested text cannot exhaust the call stack.
  template <typename Handler>
  bool value(Handler& h) {
    std::vector<bool> open;  // true: an object
    for (;;) {
      // A value is expected here.
      skipSpace();
      if (p_ == end_ || !checkpoint()) return false;
      bool opened = false;
      switch (*p_) {
        case '{':
          ++p_;
          if (!h.start_object()) return false;
          skipSpace();
          if (p_ < end_ && *p_ == '}') {
            ++p_;
            if (!h.end_object()) return false;
            break;
          }
          if (!key(h)) return false;
          open.push_back(true);
          opened = true;
          break;
        case '[':
          ++p_;
          if (!h.start_array()) return false;
          skipSpace();
          if (p_ < end_ && *p_ == ']') {
            ++p_;
            if (!h.end_array()) return false;
            break;
          }
          open.push_back(false);
          opened = true;
          break;
        case '"':
          if (!string() || !h.string(text_)) return false;
          break;
        case 't':
          if (!literal("true") || !h.boolean(true)) return false;
          break;
        case 'f':
          if (!literal("false") || !h.boolean(false)) return false;
          break;
        case 'n':
          if (!literal("null") || !h.null()) return false;
          break;
        default: {
          double n = 0;
          if (!number(n) || !h.number(n)) return false;
          break;
        }
      }
      if (opened) continue;
      // A value is complete: close what it completes, up to the next value expected.
      for (;;) {
        if (open.empty()) return true;
        skipSpace();
        if (p_ == end_) return false;
        const char c = *p_++;
        if (c == ',') {
          if (open.back() && !key(h)) return false;
          break;
        }
        if (c != (open.back() ? '}' : ']')) return false;
        if (!(open.back() ? h.end_object() : h.end_array())) return false;
        open.pop_back();
      }
    }
  }

  // A member's name and its colon.
  template <typename Handler>
  bool key(Handler& h) {
    skipSpace();
    if (p_ == end_ || *p_ != '"' || !string() || !h.key(text_)) return false;
    skipSpace();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    return true;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u"; -1 when they are not.
  int codeUnit() {
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = hexDigit(p_[i]);
      if (d < 0) return -1;
      v = v << 4 | d;
    }
    p_ += 4;
    return v;
  }

  void appendUtf8(std::uint32_t cp) {
    if (cp < 0x80) {
      text_ += static_cast<char>(cp);
    } else if (cp < 0x800) {
      text_ += static_cast<char>(0xC0 | (cp >> 6));
      text_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      text_ += static_cast<char>(0xE0 | (cp >> 12));
      text_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      text_ += static_cast<char>(0xF0 | (cp >> 18));
      text_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      text_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Bytes of one UTF-8 sequence starting with lead byte `c` at p_, well-formed as RFC 3629 has
  // it (no overlong forms, no surrogates, nothing beyond U+10FFFF); 0 when it is not.
  std::size_t utf8Length(unsigned char c) const {
    const auto at = [&](std::ptrdiff_t i) -> int {
      return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : -1;
    };
    const auto in = [&](std::ptrdiff_t i, int lo, int hi) {
      const int b = at(i);
      return b >= lo && b <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
      return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) {
      return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    }
    if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
  }

  // A string at p_ (on its opening quote) into text_.
  bool string() {
    ++p_;
    text_.clear();
    for (;;) {
      const char* run = p_;
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
        ++p_;
      }
      text_.append(run, p_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t n = utf8Length(c);
        if (n == 0) return false;
        text_.append(p_, n);
        p_ += n;
        continue;
      }
      // An escape.
      if (++p_ == end_) return false;
      switch (*p_++) {
        case '"': text_ += '"'; break;
        case '\\': text_ += '\\'; break;
        case '/': text_ += '/'; break;
        case 'b': text_ += '\b'; break;
        case 'f': text_ += '\f'; break;
        case 'n': text_ += '\n'; break;
        case 'r': text_ += '\r'; break;
        case 't': text_ += '\t'; break;
        case 'u': {
          const int unit = codeUnit();
          if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            const int low = codeUnit();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            appendUtf8(0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                       (static_cast<std::uint32_t>(low) - 0xDC00));
          } else {
            appendUtf8(static_cast<std::uint32_t>(unit));
          }
          break;
        }
        default: return false;
      }
    }
  }

  // A number at p_, by the JSON grammar.
  bool number(double& out) {
    const char* first = p_;
    const char* q = p_;
    const auto digit = [&](const char* at) { return at < end_ && *at >= '0' && *at <= '9'; };
    if (q < end_ && *q == '-') ++q;
    if (!digit(q)) return false;
    if (*q == '0') {
      ++q;
    } else {
      while (digit(q)) ++q;
    }
    const char* intEnd = q;
    bool whole = true;
    if (q < end_ && *q == '.') {
      ++q;
      if (!digit(q)) return false;
      while (digit(q)) ++q;
      whole = false;
    }
    if (q < end_ && (*q == 'e' || *q == 'E')) {
      ++q;
      if (q < end_ && (*q == '+' || *q == '-')) ++q;
      if (!digit(q)) return false;
      while (digit(q)) ++q;
      whole = false;
    }
    p_ = q;
    const bool negative = *first == '-';
    const char* digits = first + (negative ? 1 : 0);
    if (whole && intEnd - digits <= 15) {
      // Exact in a double; minus zero is zero, as the library reads it as an integer.
      std::int64_t v = 0;
      for (const char* d = digits; d < intEnd; ++d) v = v * 10 + (*d - '0');
      out = static_cast<double>(negative ? -v : v);
      return true;
    }
    const auto [end, error] = std::from_chars(first, q, out);
    if (error == std::errc::result_out_of_range || end != q) out = slowNumber(first, q);
    return out - out == 0;  // finite
  }

  const char* p_;
  const char* begin_;
  const char* end_;
  const ReadWatch* watch_;
  std::size_t nextCheck_ = 0x10000;
  std::string text_;  // the last string or key read; the handler may move it away
};

}  // namespace json_detail

// Reads `text` into `handler`; true when the whole text is one JSON value and the handler took
// every event. A watched read publishes its position and stops (false) when asked to.
template <typename Handler>
bool readJson(std::string_view text, Handler& handler, const ReadWatch* watch = nullptr) {
  json_detail::Cursor cursor(text, watch);
  return cursor.document(handler);
}

}  // namespace bw
