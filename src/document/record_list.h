#pragma once
// A list of records whose copies share storage. The records live in chunks of at most
// `chunkCapacity`; a copy of the list copies only its table of chunks, and a change to a record
// first gives the changed chunk to the changing list alone (copy on write). A hundred copies of
// a large document that each differ in one record therefore hold one document plus a hundred
// chunks, and comparing two copies skips every chunk they share.
//
// Reading looks like a vector (size, [], begin/end, front/back) and always yields const
// records, whether the list is const or not, so that reading never copies. Changing is explicit:
// edit(i), editIf(pred), editWhere(pred, change), push_back, insert, erase, eraseIf, clear.
//
// Chunks are immutable while shared, so copies may be read and released on other threads. A
// chunk is changed in place only by the one list that holds it.

#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace bw {

template <typename T>
class RecordList {
 public:
  static constexpr std::size_t chunkCapacity = 64;

 private:
  struct Chunk {
    explicit Chunk(std::vector<T> records) : items(std::move(records)) {}
    std::atomic<std::uint32_t> refs{1};
    std::vector<T> items;
  };

  // One counted reference to a chunk.
  class ChunkRef {
   public:
    ChunkRef() = default;
    explicit ChunkRef(std::vector<T> records) : chunk_(new Chunk(std::move(records))) {}
    ChunkRef(const ChunkRef& other) noexcept : chunk_(other.chunk_) {
      if (chunk_) chunk_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    ChunkRef(ChunkRef&& other) noexcept : chunk_(std::exchange(other.chunk_, nullptr)) {}
    ChunkRef& operator=(ChunkRef other) noexcept {
      std::swap(chunk_, other.chunk_);
      return *this;
    }
    ~ChunkRef() {
      if (chunk_ && chunk_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete chunk_;
    }
    const std::vector<T>& items() const { return chunk_->items; }
    // The chunk for changing: copied first unless this reference is its only one. The acquire
    // load orders this thread's writes after every other holder's last read.
    std::vector<T>& mutableItems() {
      if (chunk_->refs.load(std::memory_order_acquire) != 1) *this = ChunkRef(chunk_->items);
      return chunk_->items;
    }
    const void* identity() const { return chunk_; }

   private:
    Chunk* chunk_ = nullptr;
  };

 public:
  class const_iterator {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return list_->chunks_[chunk_].items()[offset_]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }
    const_iterator& operator++() {
      ++index_;
      if (++offset_ == list_->chunks_[chunk_].items().size()) {
        ++chunk_;
        offset_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    const_iterator& operator--() {
      --index_;
      if (offset_ == 0) {
        --chunk_;
        offset_ = list_->chunks_[chunk_].items().size() - 1;
      } else {
        --offset_;
      }
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator old = *this;
      --*this;
      return old;
    }
    const_iterator& operator+=(difference_type n) {
      *this = list_->iteratorAt(static_cast<std::size_t>(static_cast<difference_type>(index_) + n));
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.index_ == b.index_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
      return a.index_ <=> b.index_;
    }
    // The position in the list.
    std::size_t index() const { return index_; }

   private:
    friend class RecordList;
    const_iterator(const RecordList* list, std::size_t index, std::size_t chunk, std::size_t offset)
        : list_(list), index_(index), chunk_(chunk), offset_(offset) {}
    const RecordList* list_ = nullptr;
    std::size_t index_ = 0;
    std::size_t chunk_ = 0;
    std::size_t offset_ = 0;
  };
  using iterator = const_iterator;
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = const T&;
  using const_reference = const T&;

  RecordList() = default;
  RecordList(std::initializer_list<T> records) { assign(std::vector<T>(records)); }
  explicit RecordList(std::vector<T> records) { assign(std::move(records)); }
  RecordList& operator=(std::initializer_list<T> records) {
    assign(std::vector<T>(records));
    return *this;
  }

  // ---- reading ----
  std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
  bool empty() const { return ends_.empty(); }
  const T& operator[](std::size_t i) const {
    const auto [c, o] = locate(i);
    return chunks_[c].items()[o];
  }
  const T& at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("RecordList::at");
    return (*this)[i];
  }
  const T& front() const { return chunks_.front().items().front(); }
  const T& back() const { return chunks_.back().items().back(); }
  const_iterator begin() const { return const_iterator(this, 0, 0, 0); }
  const_iterator end() const { return const_iterator(this, size(), chunks_.size(), 0); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

  // ---- changing ----
  // The record at i for changing: its chunk becomes this list's own first.
  T& edit(std::size_t i) {
    const auto [c, o] = locate(i);
    return chunks_[c].mutableItems()[o];
  }
  // The first record matching `pred`, for changing; nullptr when none matches. Only the chunk
  // holding it is copied.
  template <typename Pred>
  T* editIf(Pred pred) {
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
      const std::vector<T>& items = chunks_[c].items();
      for (std::size_t o = 0; o < items.size(); ++o) {
        if (pred(items[o])) return &chunks_[c].mutableItems()[o];
      }
    }
    return nullptr;
  }
  // Calls `change` on every record matching `pred`; returns how many matched. Chunks without a
  // match stay shared.
  template <typename Pred, typename Change>
  std::size_t editWhere(Pred pred, Change change) {
    std::size_t matched = 0;
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
      // Read through chunks_[c] each time: after a copy on write the old chunk belongs to
      // others, who may release it at any moment.
      for (std::size_t o = 0; o < chunks_[c].items().size(); ++o) {
        if (!pred(chunks_[c].items()[o])) continue;
        change(chunks_[c].mutableItems()[o]);
        ++matched;
      }
    }
    return matched;
  }
  void push_back(T record) {
    if (!chunks_.empty() && chunks_.back().items().size() < chunkCapacity) {
      chunks_.back().mutableItems().push_back(std::move(record));
      ++ends_.back();
      return;
    }
    std::vector<T> items;
    items.reserve(chunkCapacity);
    items.push_back(std::move(record));
    chunks_.emplace_back(std::move(items));
    ends_.push_back(size() + 1);
  }
  template <typename... Args>
  const T& emplace_back(Args&&... args) {
    push_back(T{std::forward<Args>(args)...});
    return back();
  }
  // Inserts before position i (i == size() appends).
  void insert(std::size_t i, T record) {
    if (i >= size()) {
      push_back(std::move(record));
      return;
    }
    const auto [c, o] = locate(i);
    std::vector<T>& items = chunks_[c].mutableItems();
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(o), std::move(record));
    for (std::size_t k = c; k < ends_.size(); ++k) ++ends_[k];
    if (items.size() > chunkCapacity) split(c);
  }
  void erase(std::size_t i) {
    const auto [c, o] = locate(i);
    std::vector<T>& items = chunks_[c].mutableItems();
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(o));
    for (std::size_t k = c; k < ends_.size(); ++k) --ends_[k];
    if (items.empty()) {
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
      ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(c));
    }
  }
  // Removes every record matching `pred`, keeping the order of the rest; returns how many went.
  // Chunks without a match stay shared.
  template <typename Pred>
  std::size_t eraseIf(Pred pred) {
    std::size_t removed = 0;
    std::size_t kept = 0;
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
      const std::vector<T>& items = chunks_[c].items();
      if (std::any_of(items.begin(), items.end(), [&](const T& r) { return pred(r); })) {
        removed += std::erase_if(chunks_[c].mutableItems(), [&](const T& r) { return pred(r); });
      }
      if (!chunks_[c].items().empty()) {
        if (kept != c) chunks_[kept] = std::move(chunks_[c]);
        ++kept;
      }
    }
    chunks_.resize(kept);
    recount();
    return removed;
  }
  // Keeps the first n records, or appends default records up to n.
  void resize(std::size_t n) {
    while (size() < n) push_back(T{});
    while (size() > n) erase(size() - 1);
  }
  void clear() {
    chunks_.clear();
    ends_.clear();
  }
  void reserve(std::size_t records) { chunks_.reserve(records / chunkCapacity + 1); }

  // ---- sharing ----
  // The chunks: how many, where each starts, and an identity that two lists share exactly when
  // they share that chunk. For finding the records that changed between two copies.
  std::size_t chunkCount() const { return chunks_.size(); }
  std::size_t chunkStart(std::size_t c) const { return c == 0 ? 0 : ends_[c - 1]; }
  std::size_t chunkEnd(std::size_t c) const { return ends_[c]; }
  const void* chunkIdentity(std::size_t c) const { return chunks_[c].identity(); }

  friend bool operator==(const RecordList& a, const RecordList& b) {
    if (a.size() != b.size()) return false;
    if (a.ends_ == b.ends_) {
      for (std::size_t c = 0; c < a.chunks_.size(); ++c) {
        if (a.chunks_[c].identity() != b.chunks_[c].identity() &&
            a.chunks_[c].items() != b.chunks_[c].items()) {
          return false;
        }
      }
      return true;
    }
    return std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  void assign(std::vector<T> records) {
    clear();
    if (records.size() <= chunkCapacity) {
      if (!records.empty()) {
        ends_.push_back(records.size());
        chunks_.emplace_back(std::move(records));
      }
      return;
    }
    chunks_.reserve(records.size() / chunkCapacity + 1);
    for (std::size_t i = 0; i < records.size(); i += chunkCapacity) {
      const std::size_t n = std::min(chunkCapacity, records.size() - i);
      std::vector<T> items(std::make_move_iterator(records.begin() + static_cast<std::ptrdiff_t>(i)),
                           std::make_move_iterator(records.begin() + static_cast<std::ptrdiff_t>(i + n)));
      chunks_.emplace_back(std::move(items));
      ends_.push_back(i + n);
    }
  }
  // Chunk and offset of record i. Chunks are usually full, so the first guess mostly hits.
  std::pair<std::size_t, std::size_t> locate(std::size_t i) const {
    std::size_t c = i / chunkCapacity;
    if (c >= ends_.size() || ends_[c] <= i || chunkStart(c) > i) {
      c = static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), i) - ends_.begin());
    }
    return {c, i - chunkStart(c)};
  }
  const_iterator iteratorAt(std::size_t i) const {
    if (i >= size()) return end();
    const auto [c, o] = locate(i);
    return const_iterator(this, i, c, o);
  }
  void split(std::size_t c) {
    std::vector<T>& items = chunks_[c].mutableItems();
    const std::size_t half = items.size() / 2;
    std::vector<T> upper(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(half)),
                         std::make_move_iterator(items.end()));
    items.resize(half);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c + 1), ChunkRef(std::move(upper)));
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(c), chunkStart(c) + half);
  }
  void recount() {
    ends_.resize(chunks_.size());
    std::size_t total = 0;
    for (std::size_t c = 0; c < chunks_.size(); ++c) ends_[c] = total += chunks_[c].items().size();
  }

  std::vector<ChunkRef> chunks_;
  std::vector<std::size_t> ends_;  // ends_[c]: records in chunks 0..c
};

}  // namespace bw
