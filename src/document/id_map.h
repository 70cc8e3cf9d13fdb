#pragma once
// A map from record ids to values, for the lookups views make on every build: one flat table
// with open addressing (no allocation per entry), keys viewing the records' own id texts.
// `rekey` lets a key view another text with the same characters (the same id in a copied
// record) without moving the entry.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

// A fast hash of a whole id text; never 0 (0 marks an empty slot).
inline std::uint64_t idHash(std::string_view s) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
  }
  std::uint64_t w = 0;
  if (i < s.size()) std::memcpy(&w, s.data() + i, s.size() - i);
  // Every bit of the text reaches every bit of the hash.
  h ^= w;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h | 1;
}

template <typename V>
class IdMap {
  struct Slot {
    std::uint64_t hash = 0;
    std::pair<std::string_view, V> entry;
  };

  template <typename SlotT, typename Entry>
  class Iter {
   public:
    Iter() = default;
    Iter(SlotT* at, SlotT* end) : at_(at), end_(end) { skip(); }
    Entry& operator*() const { return at_->entry; }
    Entry* operator->() const { return &at_->entry; }
    Iter& operator++() {
      ++at_;
      skip();
      return *this;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.at_ == b.at_; }

   private:
    void skip() {
      while (at_ != end_ && at_->hash == 0) ++at_;
    }
    SlotT* at_ = nullptr;
    SlotT* end_ = nullptr;
  };

 public:
  using iterator = Iter<Slot, std::pair<std::string_view, V>>;
  using const_iterator = Iter<const Slot, const std::pair<std::string_view, V>>;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Room for n entries with the table at most three quarters full.
  void reserve(std::size_t n) {
    if (n * 4 > slots_.size() * 3) rehash(n * 4 / 3 + 1);
  }
  // Empties the map and keeps its table.
  void clear() {
    for (Slot& s : slots_) s = Slot{};
    size_ = 0;
  }

  iterator begin() { return iterator(slots_.data(), slots_.data() + slots_.size()); }
  iterator end() { return iterator(slots_.data() + slots_.size(), slots_.data() + slots_.size()); }
  const_iterator begin() const { return const_iterator(slots_.data(), slots_.data() + slots_.size()); }
  const_iterator end() const {
    return const_iterator(slots_.data() + slots_.size(), slots_.data() + slots_.size());
  }

  iterator find(std::string_view key) {
    const std::size_t at = position(key, idHash(key));
    return at == npos ? end() : iterator(&slots_[at], slots_.data() + slots_.size());
  }
  const_iterator find(std::string_view key) const {
    const std::size_t at = position(key, idHash(key));
    return at == npos ? end() : const_iterator(&slots_[at], slots_.data() + slots_.size());
  }
  bool contains(std::string_view key) const { return position(key, idHash(key)) != npos; }
  V& at(std::string_view key) {
    const std::size_t at = position(key, idHash(key));
    if (at == npos) throw std::out_of_range("IdMap::at");
    return slots_[at].entry.second;
  }
  const V& at(std::string_view key) const { return const_cast<IdMap*>(this)->at(key); }

  // Adds the entry unless the key is there; returns the entry and whether it was added.
  std::pair<iterator, bool> try_emplace(std::string_view key, V value) {
    if ((size_ + 1) * 4 > slots_.size() * 3) rehash(std::max<std::size_t>(16, (size_ + 1) * 2));
    const std::uint64_t hash = idHash(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (hash >> 1) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.hash == 0) {
        s.hash = hash;
        s.entry = {key, std::move(value)};
        ++size_;
        return {iterator(&s, slots_.data() + slots_.size()), true};
      }
      if (s.hash == hash && s.entry.first == key) {
        return {iterator(&s, slots_.data() + slots_.size()), false};
      }
    }
  }
  V& operator[](std::string_view key) { return try_emplace(key, V{}).first->second; }

  // Asks the processor to fetch the table slot where `key` would start its search: loops over
  // many keys call this a few keys ahead, so that the lookups do not wait for memory one by one.
  void prefetch(std::string_view key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[(idHash(key) >> 1) & (slots_.size() - 1)]);
  }

  // The second step, a few keys later, once the slot is in the cache: fetches the text of the
  // key stored there, which the lookup compares.
  void prefetchKey(std::string_view key) const {
    if (slots_.empty()) return;
    const Slot& s = slots_[(idHash(key) >> 1) & (slots_.size() - 1)];
    if (s.hash != 0) __builtin_prefetch(s.entry.first.data());
  }

  // Removes the entry of `key`; false when there is none. The entries after it in its run move
  // back, so that every search still finds its entry without markers of removed ones.
  bool erase(std::string_view key) {
    std::size_t hole = position(key, idHash(key));
    if (hole == npos) return false;
    const std::size_t mask = slots_.size() - 1;
    slots_[hole] = Slot{};
    --size_;
    for (std::size_t j = (hole + 1) & mask; slots_[j].hash != 0; j = (j + 1) & mask) {
      const std::size_t home = (slots_[j].hash >> 1) & mask;
      // The entry at j may fill the hole unless its home lies cyclically in (hole, j].
      const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
      if (stays) continue;
      slots_[hole] = std::move(slots_[j]);
      slots_[j] = Slot{};
      hole = j;
    }
    return true;
  }

  // The entry keyed by `from` is keyed by `to` from now on; `to` has the same characters.
  void rekey(std::string_view from, std::string_view to) {
    const std::size_t at = position(from, idHash(from));
    if (at != npos && from == to) slots_[at].entry.first = to;
  }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  std::size_t position(std::string_view key, std::uint64_t hash) const {
    if (slots_.empty()) return npos;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (hash >> 1) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.hash == 0) return npos;
      if (s.hash == hash && s.entry.first == key) return i;
    }
  }
  void rehash(std::size_t wanted) {
    std::size_t capacity = 16;
    while (capacity < wanted) capacity *= 2;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    const std::size_t mask = capacity - 1;
    for (Slot& s : old) {
      if (s.hash == 0) continue;
      std::size_t i = (s.hash >> 1) & mask;
      while (slots_[i].hash != 0) i = (i + 1) & mask;
      slots_[i] = std::move(s);
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace bw
