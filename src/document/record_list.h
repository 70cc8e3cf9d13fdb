#pragma once
// A list of records whose copies share storage, in two levels: the records live in leaves of at
// most `leafCapacity`, and the leaves in nodes of at most `nodeCapacity`. A copy of the list
// copies only its short table of nodes; a change to a record first gives its node and its leaf to
// the changing list alone (copy on write). A hundred copies of a large document that each differ
// in one record therefore hold one document plus a hundred leaves and nodes, and comparing two
// copies skips every node and leaf they share.
//
// Reading looks like a vector (size, [], begin/end, front/back) and always yields const
// records, whether the list is const or not, so that reading never copies. Changing is explicit:
// edit(i), editIf(pred), editWhere(pred, change), push_back, insert, erase, eraseIf, clear.
//
// Leaves and nodes are immutable while shared, so copies may be read and released on other
// threads. One is changed in place only by the one list that holds it.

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

namespace record_list_detail {

// A counted, shared, copy-on-write value.
template <typename V>
class Shared {
  struct Box {
    explicit Box(V v) : value(std::move(v)) {}
    std::atomic<std::uint32_t> refs{1};
    V value;
  };

 public:
  Shared() = default;
  explicit Shared(V value) : box_(new Box(std::move(value))) {}
  Shared(const Shared& other) noexcept : box_(other.box_) {
    if (box_) box_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  Shared(Shared&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  Shared& operator=(Shared other) noexcept {
    std::swap(box_, other.box_);
    return *this;
  }
  ~Shared() {
    if (box_ && box_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box_;
  }
  const V& get() const { return box_->value; }
  // The value for changing: copied first unless this reference is its only one. The acquire
  // load orders this thread's writes after every other holder's last read.
  V& mutate() {
    if (box_->refs.load(std::memory_order_acquire) != 1) *this = Shared(box_->value);
    return box_->value;
  }
  const void* identity() const { return box_; }

 private:
  Box* box_ = nullptr;
};

}  // namespace record_list_detail

template <typename T, std::size_t LeafCapacity = 16, std::size_t NodeCapacity = 32>
class RecordList {
 public:
  static constexpr std::size_t leafCapacity = LeafCapacity;
  static constexpr std::size_t nodeCapacity = NodeCapacity;
  static_assert(LeafCapacity >= 2 && NodeCapacity >= 2);

 private:
  using Leaf = record_list_detail::Shared<std::vector<T>>;
  struct NodeData {
    std::vector<Leaf> leaves;
    std::vector<std::size_t> ends;  // ends[l]: records in leaves 0..l of this node
    std::size_t size() const { return ends.empty() ? 0 : ends.back(); }
    std::size_t start(std::size_t l) const { return l == 0 ? 0 : ends[l - 1]; }
    void recount() {
      ends.resize(leaves.size());
      std::size_t total = 0;
      for (std::size_t l = 0; l < leaves.size(); ++l) ends[l] = total += leaves[l].get().size();
    }
  };
  using Node = record_list_detail::Shared<NodeData>;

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
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    reference operator[](difference_type n) const { return *(*this + n); }
    const_iterator& operator++() {
      ++index_;
      if (++at_ == leafEnd_) *this = list_->iteratorAt(index_);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    const_iterator& operator--() {
      --index_;
      if (at_ == leafBegin_) {
        *this = list_->iteratorAt(index_);
      } else {
        --at_;
      }
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator old = *this;
      --*this;
      return old;
    }
    const_iterator& operator+=(difference_type n) {
      const std::size_t to = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
      if (at_ && n >= leafBegin_ - at_ && n < leafEnd_ - at_) {
        at_ += n;
        index_ = to;
      } else {
        *this = list_->iteratorAt(to);
      }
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
    const RecordList* list_ = nullptr;
    std::size_t index_ = 0;
    // The record and its leaf's bounds; all null at the end.
    const T* at_ = nullptr;
    const T* leafBegin_ = nullptr;
    const T* leafEnd_ = nullptr;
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
    const Place p = locate(i);
    return nodes_[p.node].get().leaves[p.leaf].get()[p.offset];
  }
  const T& at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("RecordList::at");
    return (*this)[i];
  }
  const T& front() const { return nodes_.front().get().leaves.front().get().front(); }
  const T& back() const { return nodes_.back().get().leaves.back().get().back(); }
  const_iterator begin() const { return iteratorAt(0); }
  const_iterator end() const { return iteratorAt(size()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

  // ---- changing ----
  // The record at i for changing: its node and leaf become this list's own first.
  T& edit(std::size_t i) {
    const Place p = locate(i);
    return nodes_[p.node].mutate().leaves[p.leaf].mutate()[p.offset];
  }
  // The first record matching `pred`, for changing; nullptr when none matches. Only the leaf
  // holding it (and its node) is copied.
  template <typename Pred>
  T* editIf(Pred pred) {
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
      const NodeData& node = nodes_[n].get();
      for (std::size_t l = 0; l < node.leaves.size(); ++l) {
        const std::vector<T>& items = node.leaves[l].get();
        for (std::size_t o = 0; o < items.size(); ++o) {
          if (pred(items[o])) return &nodes_[n].mutate().leaves[l].mutate()[o];
        }
      }
    }
    return nullptr;
  }
  // Calls `change` on every record matching `pred`; returns how many matched. Leaves without a
  // match stay shared.
  template <typename Pred, typename Change>
  std::size_t editWhere(Pred pred, Change change) {
    std::size_t matched = 0;
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
      // Read through nodes_[n] and its leaf each time: after a copy on write the old ones
      // belong to others, who may release them at any moment.
      for (std::size_t l = 0; l < nodes_[n].get().leaves.size(); ++l) {
        for (std::size_t o = 0; o < nodes_[n].get().leaves[l].get().size(); ++o) {
          if (!pred(nodes_[n].get().leaves[l].get()[o])) continue;
          change(nodes_[n].mutate().leaves[l].mutate()[o]);
          ++matched;
        }
      }
    }
    return matched;
  }
  void push_back(T record) {
    if (nodes_.empty()) {
      nodes_.emplace_back(NodeData{});
      ends_.push_back(0);
    }
    if (nodes_.back().get().leaves.size() == nodeCapacity &&
        nodes_.back().get().leaves.back().get().size() == leafCapacity) {
      nodes_.emplace_back(NodeData{});
      ends_.push_back(ends_.back());
    }
    NodeData& node = nodes_.back().mutate();
    if (node.leaves.empty() || node.leaves.back().get().size() == leafCapacity) {
      std::vector<T> items;
      items.reserve(leafCapacity);
      node.leaves.emplace_back(std::move(items));
      node.ends.push_back(node.size());
    }
    node.leaves.back().mutate().push_back(std::move(record));
    ++node.ends.back();
    ++ends_.back();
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
    const Place p = locate(i);
    NodeData& node = nodes_[p.node].mutate();
    std::vector<T>& items = node.leaves[p.leaf].mutate();
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(p.offset), std::move(record));
    for (std::size_t l = p.leaf; l < node.ends.size(); ++l) ++node.ends[l];
    for (std::size_t n = p.node; n < ends_.size(); ++n) ++ends_[n];
    if (items.size() > leafCapacity) splitLeaf(node, p.leaf);
    if (node.leaves.size() > nodeCapacity) splitNode(p.node);
  }
  void erase(std::size_t i) {
    const Place p = locate(i);
    NodeData& node = nodes_[p.node].mutate();
    std::vector<T>& items = node.leaves[p.leaf].mutate();
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(p.offset));
    for (std::size_t l = p.leaf; l < node.ends.size(); ++l) --node.ends[l];
    for (std::size_t n = p.node; n < ends_.size(); ++n) --ends_[n];
    if (!items.empty()) return;
    node.leaves.erase(node.leaves.begin() + static_cast<std::ptrdiff_t>(p.leaf));
    node.ends.erase(node.ends.begin() + static_cast<std::ptrdiff_t>(p.leaf));
    if (!node.leaves.empty()) return;
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(p.node));
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(p.node));
  }
  // Removes every record matching `pred`, keeping the order of the rest; returns how many went.
  // Leaves without a match stay shared, and so do nodes.
  template <typename Pred>
  std::size_t eraseIf(Pred pred) {
    std::size_t removed = 0;
    std::size_t keptNodes = 0;
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
      const NodeData& seen = nodes_[n].get();
      bool any = false;
      for (const Leaf& leaf : seen.leaves) {
        const std::vector<T>& items = leaf.get();
        if (std::any_of(items.begin(), items.end(), [&](const T& r) { return pred(r); })) {
          any = true;
          break;
        }
      }
      if (any) {
        NodeData& node = nodes_[n].mutate();
        std::size_t keptLeaves = 0;
        for (std::size_t l = 0; l < node.leaves.size(); ++l) {
          const std::vector<T>& items = node.leaves[l].get();
          if (std::any_of(items.begin(), items.end(), [&](const T& r) { return pred(r); })) {
            removed += std::erase_if(node.leaves[l].mutate(), [&](const T& r) { return pred(r); });
          }
          if (!node.leaves[l].get().empty()) {
            if (keptLeaves != l) node.leaves[keptLeaves] = std::move(node.leaves[l]);
            ++keptLeaves;
          }
        }
        node.leaves.resize(keptLeaves);
        node.recount();
      }
      if (!nodes_[n].get().leaves.empty()) {
        if (keptNodes != n) nodes_[keptNodes] = std::move(nodes_[n]);
        ++keptNodes;
      }
    }
    nodes_.resize(keptNodes);
    recount();
    return removed;
  }
  // Keeps the first n records, or appends default records up to n.
  void resize(std::size_t n) {
    while (size() < n) push_back(T{});
    while (size() > n) erase(size() - 1);
  }
  void clear() {
    nodes_.clear();
    ends_.clear();
  }
  void reserve(std::size_t records) {
    nodes_.reserve(records / (leafCapacity * nodeCapacity) + 1);
  }

  // ---- sharing ----
  // Calls `f(start, end)`, in order, for each run of positions whose records this list holds in
  // storage `other` does not share. Gives false, having called `f` for some runs or none, when
  // the two are not cut alike (a record was added or removed), so that the same position may
  // hold different records in each. For finding the records that changed between two copies.
  template <typename F>
  bool forEachUnsharedRun(const RecordList& other, F f) const {
    if (ends_ != other.ends_) return false;
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
      if (nodes_[n].identity() == other.nodes_[n].identity()) continue;
      const NodeData& mine = nodes_[n].get();
      const NodeData& theirs = other.nodes_[n].get();
      if (mine.ends != theirs.ends) return false;
      const std::size_t base = nodeStart(n);
      for (std::size_t l = 0; l < mine.leaves.size(); ++l) {
        if (mine.leaves[l].identity() == theirs.leaves[l].identity()) continue;
        f(base + mine.start(l), base + mine.ends[l]);
      }
    }
    return true;
  }

  // Whether both hold the very same storage (copies of one list that neither changed since).
  bool sharesAllWith(const RecordList& other) const {
    bool shared = true;
    return forEachUnsharedRun(other, [&](std::size_t, std::size_t) { shared = false; }) && shared;
  }

  // Calls `f(first, count, start)`, in order, for each leaf of this list: its records and the
  // position of the first.
  template <typename F>
  void forEachLeaf(F f) const {
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
      const NodeData& node = nodes_[n].get();
      for (std::size_t l = 0; l < node.leaves.size(); ++l) {
        f(node.leaves[l].get().data(), node.leaves[l].get().size(), nodeStart(n) + node.start(l));
      }
    }
  }
  // The same for each leaf of this list that `other` does not hold: the records this list has
  // in storage of its own. Records in leaves the two share are the same objects in both, in the
  // same order.
  template <typename F>
  void forEachLeafNotIn(const RecordList& other, F f) const {
    std::vector<const void*> theirNodes;
    theirNodes.reserve(other.nodes_.size());
    for (const Node& node : other.nodes_) theirNodes.push_back(node.identity());
    std::sort(theirNodes.begin(), theirNodes.end());
    std::vector<const void*> myNodes;
    myNodes.reserve(nodes_.size());
    for (const Node& node : nodes_) myNodes.push_back(node.identity());
    std::sort(myNodes.begin(), myNodes.end());
    // The leaves of the other's nodes this list does not share whole.
    std::vector<const void*> theirLeaves;
    for (const Node& node : other.nodes_) {
      if (std::binary_search(myNodes.begin(), myNodes.end(), node.identity())) continue;
      for (const Leaf& leaf : node.get().leaves) theirLeaves.push_back(leaf.identity());
    }
    std::sort(theirLeaves.begin(), theirLeaves.end());
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
      if (std::binary_search(theirNodes.begin(), theirNodes.end(), nodes_[n].identity())) continue;
      const NodeData& node = nodes_[n].get();
      for (std::size_t l = 0; l < node.leaves.size(); ++l) {
        const Leaf& leaf = node.leaves[l];
        if (std::binary_search(theirLeaves.begin(), theirLeaves.end(), leaf.identity())) continue;
        f(leaf.get().data(), leaf.get().size(), nodeStart(n) + node.start(l));
      }
    }
  }

  friend bool operator==(const RecordList& a, const RecordList& b) {
    if (a.size() != b.size()) return false;
    if (a.ends_ == b.ends_) {
      for (std::size_t n = 0; n < a.nodes_.size(); ++n) {
        if (a.nodes_[n].identity() == b.nodes_[n].identity()) continue;
        const NodeData& x = a.nodes_[n].get();
        const NodeData& y = b.nodes_[n].get();
        if (x.ends != y.ends) {
          const auto first = a.begin() + static_cast<std::ptrdiff_t>(a.nodeStart(n));
          if (!std::equal(first, a.begin() + static_cast<std::ptrdiff_t>(a.ends_[n]),
                          b.begin() + static_cast<std::ptrdiff_t>(a.nodeStart(n)))) {
            return false;
          }
          continue;
        }
        for (std::size_t l = 0; l < x.leaves.size(); ++l) {
          if (x.leaves[l].identity() != y.leaves[l].identity() &&
              x.leaves[l].get() != y.leaves[l].get()) {
            return false;
          }
        }
      }
      return true;
    }
    return std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  struct Place {
    std::size_t node;
    std::size_t leaf;
    std::size_t offset;
  };

  std::size_t nodeStart(std::size_t n) const { return n == 0 ? 0 : ends_[n - 1]; }

  void assign(std::vector<T> records) {
    clear();
    constexpr std::size_t perNode = leafCapacity * nodeCapacity;
    nodes_.reserve(records.size() / perNode + 1);
    for (std::size_t i = 0; i < records.size(); i += perNode) {
      NodeData node;
      const std::size_t nodeEnd = std::min(records.size(), i + perNode);
      for (std::size_t j = i; j < nodeEnd; j += leafCapacity) {
        const std::size_t n = std::min(leafCapacity, nodeEnd - j);
        const auto from = records.begin() + static_cast<std::ptrdiff_t>(j);
        const auto to = from + static_cast<std::ptrdiff_t>(n);
        node.leaves.emplace_back(
            std::vector<T>(std::make_move_iterator(from), std::make_move_iterator(to)));
        node.ends.push_back(j - i + n);
      }
      nodes_.emplace_back(std::move(node));
      ends_.push_back(nodeEnd);
    }
  }
  // Node, leaf and offset of record i. Leaves and nodes are mostly full, so the first guess
  // mostly hits.
  Place locate(std::size_t i) const {
    std::size_t n = i / (leafCapacity * nodeCapacity);
    if (n >= ends_.size() || ends_[n] <= i || nodeStart(n) > i) {
      n = static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), i) - ends_.begin());
    }
    const NodeData& node = nodes_[n].get();
    const std::size_t local = i - nodeStart(n);
    std::size_t l = local / leafCapacity;
    if (l >= node.ends.size() || node.ends[l] <= local || node.start(l) > local) {
      l = static_cast<std::size_t>(std::upper_bound(node.ends.begin(), node.ends.end(), local) -
                                   node.ends.begin());
    }
    return {n, l, local - node.start(l)};
  }
  const_iterator iteratorAt(std::size_t i) const {
    const_iterator it;
    it.list_ = this;
    it.index_ = std::min(i, size());
    if (i >= size()) return it;
    const Place p = locate(i);
    const std::vector<T>& items = nodes_[p.node].get().leaves[p.leaf].get();
    it.leafBegin_ = items.data();
    it.leafEnd_ = items.data() + items.size();
    it.at_ = items.data() + p.offset;
    return it;
  }
  static void splitLeaf(NodeData& node, std::size_t l) {
    std::vector<T>& items = node.leaves[l].mutate();
    const std::size_t half = items.size() / 2;
    std::vector<T> upper(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(half)),
                         std::make_move_iterator(items.end()));
    items.resize(half);
    node.leaves.insert(node.leaves.begin() + static_cast<std::ptrdiff_t>(l + 1),
                       Leaf(std::move(upper)));
    node.ends.insert(node.ends.begin() + static_cast<std::ptrdiff_t>(l), node.start(l) + half);
  }
  void splitNode(std::size_t n) {
    NodeData& node = nodes_[n].mutate();
    const std::size_t half = node.leaves.size() / 2;
    NodeData upper;
    const auto middle = node.leaves.begin() + static_cast<std::ptrdiff_t>(half);
    upper.leaves.assign(std::make_move_iterator(middle),
                        std::make_move_iterator(node.leaves.end()));
    node.leaves.resize(half);
    node.recount();
    upper.recount();
    const std::size_t lowerEnd = nodeStart(n) + node.size();
    nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(n + 1), Node(std::move(upper)));
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(n), lowerEnd);
  }
  void recount() {
    ends_.resize(nodes_.size());
    std::size_t total = 0;
    for (std::size_t n = 0; n < nodes_.size(); ++n) ends_[n] = total += nodes_[n].get().size();
  }

  std::vector<Node> nodes_;
  std::vector<std::size_t> ends_;  // ends_[n]: records in nodes 0..n
};

}  // namespace bw
