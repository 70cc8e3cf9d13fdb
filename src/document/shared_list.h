#pragma once
// A list that copies of the document share until one of them changes it (copy on write). For
// lists that are read far more often than changed and are not indexed by id, such as the
// register of onwerkbare dagen: every undo step holds a copy of the document, and the register
// with its remarks can be megabytes. Reading looks like a const vector; changing goes through
// `edit()`, which first gives the list its own storage when another copy shares it.

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "document/record_list.h"

namespace bw {

template <typename T>
class SharedList {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  SharedList() = default;
  SharedList(std::vector<T> items)  // NOLINT(google-explicit-constructor): reads like a vector
      : data_(std::move(items)) {}
  SharedList(std::initializer_list<T> items) : data_(std::vector<T>(items)) {}

  const std::vector<T>& items() const {
    static const std::vector<T> kNone;
    return data_.identity() ? data_.get() : kNone;  // a list moved from is empty
  }
  operator const std::vector<T>&() const { return items(); }  // NOLINT: reads like a vector
  std::size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  const T& operator[](std::size_t i) const { return items()[i]; }
  const T& front() const { return items().front(); }
  const T& back() const { return items().back(); }
  const_iterator begin() const { return items().begin(); }
  const_iterator end() const { return items().end(); }

  // The list for changing, its own storage from now on.
  std::vector<T>& edit() {
    if (!data_.identity()) data_ = record_list_detail::Shared<std::vector<T>>(std::vector<T>());
    return data_.mutate();
  }
  void push_back(T item) { edit().push_back(std::move(item)); }
  void clear() { *this = SharedList(); }
  // Whether two copies hold the very same storage (for tests and memory accounting).
  bool sharesStorageWith(const SharedList& other) const {
    return data_.identity() == other.data_.identity();
  }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.sharesStorageWith(b) || a.items() == b.items();
  }

 private:
  record_list_detail::Shared<std::vector<T>> data_{std::vector<T>()};
};

}  // namespace bw
