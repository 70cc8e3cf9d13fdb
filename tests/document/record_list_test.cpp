// The shared record list against a plain vector: random sequences of every change, with older
// copies kept and checked to stay exactly as they were when copied.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "document/record_list.h"
#include "document/shared_list.h"

namespace bw {
namespace {

struct Item {
  std::string id;
  int value = 0;
  friend bool operator==(const Item&, const Item&) = default;
};

template <typename List>
std::vector<Item> asVector(const List& list) {
  std::vector<Item> out;
  for (const Item& item : list) out.push_back(item);
  return out;
}

// With the real sizes, and with leaves and nodes so small that every change splits or empties
// some of both.
template <typename List>
void randomChangesMatchAVector() {
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    List list;
    std::vector<Item> plain;
    std::vector<std::pair<List, std::vector<Item>>> copies;
    int next = 0;
    for (int step = 0; step < 3000; ++step) {
      const std::size_t op = pick(plain.empty() ? 2 : 9);
      const Item fresh{"r" + std::to_string(next++), next};
      switch (op) {
        case 0: list.push_back(fresh); plain.push_back(fresh); break;
        case 1: {
          const std::size_t at = pick(plain.size() + 1);
          list.insert(at, fresh);
          plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), fresh);
          break;
        }
        case 2: case 3: {
          const std::size_t at = pick(plain.size());
          list.edit(at).value += 1000;
          plain[at].value += 1000;
          break;
        }
        case 4: {
          const std::size_t at = pick(plain.size());
          list.erase(at);
          plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        }
        case 5: {
          const int mod = static_cast<int>(pick(7)) + 3;
          const auto gone = [&](const Item& i) { return i.value % mod == 0; };
          EXPECT_EQ(list.eraseIf(gone), static_cast<std::size_t>(std::erase_if(plain, gone)));
          break;
        }
        case 6: {
          const std::string id = plain[pick(plain.size())].id;
          list.editWhere([&](const Item& i) { return i.id == id; }, [](Item& i) { i.value = -1; });
          for (Item& i : plain) {
            if (i.id == id) i.value = -1;
          }
          break;
        }
        case 7: copies.emplace_back(list, plain); break;
        case 8: {
          if (Item* found = list.editIf([](const Item& i) { return i.value % 2 == 0; })) {
            found->value += 1;
            for (Item& i : plain) {
              if (i.value % 2 == 0) {
                i.value += 1;
                break;
              }
            }
          }
          break;
        }
      }
      ASSERT_EQ(list.size(), plain.size());
      if (step % 50 == 0) {
        ASSERT_EQ(asVector(list), plain);
        for (std::size_t i = 0; i < plain.size(); i += 7) {
          ASSERT_EQ(list[i], plain[i]);
          ASSERT_EQ(*(list.begin() + static_cast<std::ptrdiff_t>(i)), plain[i]);
          if (i >= 3) ASSERT_EQ((list.begin() + static_cast<std::ptrdiff_t>(i))[-3], plain[i - 3]);
        }
        if (!plain.empty()) {
          EXPECT_EQ(list.front(), plain.front());
          EXPECT_EQ(list.back(), plain.back());
          EXPECT_EQ(*(list.end() - 1), plain.back());
          EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(plain.size()));
          // Backwards, one step at a time, across chunks of every fill.
          std::vector<Item> backwards;
          for (auto it = list.end(); it != list.begin();) backwards.push_back(*--it);
          ASSERT_EQ(std::vector<Item>(backwards.rbegin(), backwards.rend()), plain);
          auto post = list.end();
          post--;
          EXPECT_EQ(*post, plain.back());
        }
      }
    }
    EXPECT_EQ(asVector(list), plain);
    EXPECT_EQ(list, List(plain));
    for (const auto& [copy, expected] : copies) {
      ASSERT_EQ(asVector(copy), expected);
      // A record outside the leaves this list holds alone is the very object the copy holds.
      std::set<const Item*> own;
      list.forEachLeafNotIn(copy, [&](const Item* first, std::size_t count, std::size_t start) {
        for (std::size_t i = 0; i < count; ++i) {
          own.insert(first + i);
          ASSERT_EQ(&list[start + i], first + i);
        }
      });
      std::size_t leafStart = 0;
      list.forEachLeaf([&](const Item* first, std::size_t count, std::size_t start) {
        ASSERT_EQ(start, leafStart);
        if (count > 0) ASSERT_EQ(&list[start], first);
        leafStart += count;
      });
      ASSERT_EQ(leafStart, list.size());
      std::set<const Item*> theirs;
      for (const Item& item : copy) theirs.insert(&item);
      for (const Item& item : list) {
        if (!own.contains(&item)) ASSERT_TRUE(theirs.contains(&item));
      }
      // Outside the runs of storage two lists do not share, their records are the same.
      std::vector<bool> unshared(plain.size(), false);
      if (list.forEachUnsharedRun(copy, [&](std::size_t start, std::size_t end) {
            std::fill(unshared.begin() + static_cast<std::ptrdiff_t>(start),
                      unshared.begin() + static_cast<std::ptrdiff_t>(end), true);
          })) {
        ASSERT_EQ(expected.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
          if (!unshared[i]) ASSERT_EQ(expected[i], plain[i]) << i;
        }
      }
    }
  }
}

TEST(RecordList, RandomChangesMatchAVectorAndNeverReachOlderCopies) {
  randomChangesMatchAVector<RecordList<Item>>();
  randomChangesMatchAVector<RecordList<Item, 2, 3>>();
  randomChangesMatchAVector<RecordList<Item, 5, 2>>();
}

TEST(RecordList, ACopyThatChangesOneRecordSharesEveryOtherLeaf) {
  std::vector<Item> records;
  for (int i = 0; i < 1000; ++i) records.push_back({"r" + std::to_string(i), i});
  const RecordList<Item> original(records);
  RecordList<Item> copy = original;
  copy.edit(500).value = -5;
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  const auto collect = [&](std::size_t start, std::size_t end) { runs.emplace_back(start, end); };
  ASSERT_TRUE(copy.forEachUnsharedRun(original, collect));
  ASSERT_EQ(runs.size(), 1u);  // one leaf, holding record 500
  EXPECT_LE(runs[0].first, 500u);
  EXPECT_GT(runs[0].second, 500u);
  EXPECT_LE(runs[0].second - runs[0].first, RecordList<Item>::leafCapacity);
  EXPECT_EQ(original[500].value, 500);
  EXPECT_EQ(copy[500].value, -5);
  EXPECT_NE(copy, original);
  copy.edit(500).value = 500;
  EXPECT_EQ(copy, original);  // equal again although the leaf is no longer shared
  // Removing records nobody matches copies nothing.
  RecordList<Item> untouched = original;
  EXPECT_EQ(untouched.eraseIf([](const Item& i) { return i.value < 0; }), 0u);
  runs.clear();
  EXPECT_TRUE(untouched.forEachUnsharedRun(original, collect));
  EXPECT_TRUE(runs.empty());
  // A record added or removed: the lists are not cut alike any more.
  RecordList<Item> shorter = original;
  shorter.erase(10);
  EXPECT_FALSE(shorter.forEachUnsharedRun(original, collect));
}

// A shared list: copies share their storage until one changes; a change is seen by that copy
// alone; a list moved from reads empty and can be changed again.
TEST(SharedList, CopiesShareUntilOneChanges) {
  SharedList<std::string> a{"vorst", "regen"};
  SharedList<std::string> b = a;
  EXPECT_TRUE(b.sharesStorageWith(a));
  b.push_back("wind");
  EXPECT_FALSE(b.sharesStorageWith(a));
  EXPECT_EQ(a.items(), (std::vector<std::string>{"vorst", "regen"}));
  EXPECT_EQ(b.size(), 3u);
  EXPECT_NE(a, b);
  b.edit().pop_back();
  EXPECT_EQ(a, b);
  SharedList<std::string> moved = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): what is left of a list moved from
  a.push_back("sneeuw");
  EXPECT_EQ(a.items(), std::vector<std::string>{"sneeuw"});
  EXPECT_EQ(moved.size(), 2u);
}

}  // namespace
}  // namespace bw
