#pragma once
// Immutable text shared between copies. The logo of a project can be megabytes of data URL;
// copies of the document (undo snapshots, the drag snapshot) share one buffer instead of
// copying it. A value never changes after it is made, so sharing cannot be observed.

#include <memory>
#include <string>
#include <string_view>

namespace bw {

class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string text)  // NOLINT(google-explicit-constructor): reads like a string
      : text_(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}
  SharedText(const char* text) : SharedText(std::string(text)) {}  // NOLINT

  const std::string& str() const { return text_ ? *text_ : emptyText(); }
  std::string_view view() const { return str(); }
  bool empty() const { return !text_; }
  std::size_t size() const { return str().size(); }
  // Whether two values hold the very same buffer (for tests and memory accounting).
  bool sharesBufferWith(const SharedText& other) const { return text_ == other.text_; }

  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.text_ == b.text_ || a.str() == b.str();
  }

 private:
  static const std::string& emptyText() {
    static const std::string kEmpty;
    return kEmpty;
  }
  std::shared_ptr<const std::string> text_;
};

}  // namespace bw
