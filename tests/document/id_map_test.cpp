// The id table against a standard map: ids that share long prefixes, the empty id, long ids,
// first entry wins, growth, and a key moved to a copy of its text.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/id_map.h"

namespace bw {
namespace {

TEST(IdMap, AgreesWithAStandardMap) {
  std::vector<std::string> ids = {"", "a", "task-1", "task-10", "task-100"};
  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i) ids.push_back("task-" + std::to_string(random() % 30000));
  for (int i = 0; i < 500; ++i) ids.push_back(std::string(40 + i % 30, 'x') + std::to_string(i));
  IdMap<int> map;
  std::unordered_map<std::string_view, int> expected;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const bool added = map.try_emplace(ids[i], static_cast<int>(i)).second;
    EXPECT_EQ(added, expected.try_emplace(ids[i], static_cast<int>(i)).second) << ids[i];
  }
  ASSERT_EQ(map.size(), expected.size());
  for (const auto& [id, value] : expected) ASSERT_EQ(map.at(id), value) << id;
  std::size_t seen = 0;
  for (const auto& [id, value] : map) {
    ASSERT_EQ(expected.at(id), value);
    ++seen;
  }
  EXPECT_EQ(seen, expected.size());
  for (const char* absent : {"task-", "task-30001", "b", "xx"}) {
    EXPECT_EQ(map.find(absent), map.end()) << absent;
    EXPECT_FALSE(map.contains(absent));
  }
  EXPECT_THROW(map.at("nope"), std::out_of_range);

  // The entry follows a copy of its key's text; the old text may then go.
  auto moved = std::make_unique<std::string>("task-10");
  IdMap<int> small;
  {
    const std::string original = "task-10";
    small.try_emplace(original, 7);
    small.rekey(original, *moved);
  }
  EXPECT_EQ(small.find("task-10")->first.data(), moved->data());
  EXPECT_EQ(small.at("task-10"), 7);
  small.clear();
  EXPECT_TRUE(small.empty());
  EXPECT_EQ(small.find("task-10"), small.end());
}

// Removals mixed with additions, in a table kept small so that runs wrap around its end: every
// entry left is found, every removed one is not.
TEST(IdMap, RemovalsKeepEveryOtherEntryFindable) {
  std::vector<std::string> ids;
  for (int i = 0; i < 3000; ++i) ids.push_back("t" + std::to_string(i));
  std::mt19937 random(11);
  IdMap<int> map;
  std::unordered_map<std::string_view, int> expected;
  for (int step = 0; step < 40000; ++step) {
    const std::string& id = ids[random() % (step < 20000 ? 60 : ids.size())];
    if (random() % 3 == 0) {
      EXPECT_EQ(map.erase(id), expected.erase(id) == 1) << id;
    } else {
      EXPECT_EQ(map.try_emplace(id, step).second, expected.try_emplace(id, step).second) << id;
    }
    if (step % 997 == 0 || step == 39999) {
      ASSERT_EQ(map.size(), expected.size());
      for (const std::string& each : ids) {
        const auto it = expected.find(each);
        if (it == expected.end()) {
          ASSERT_FALSE(map.contains(each)) << each;
        } else {
          ASSERT_EQ(map.at(each), it->second) << each;
        }
      }
    }
  }
}

}  // namespace
}  // namespace bw
