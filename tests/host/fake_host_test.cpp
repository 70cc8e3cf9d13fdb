// The fake host behaves like the real one where the tests rely on it.

#include "fake_host.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace bwtest {
namespace {

using namespace bw::host;

TEST(FakeHost, HoldsFailsAndRecords) {
  int argc = 1;
  char name[] = "host_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  FakeHost host;
  std::vector<std::string> seen;
  // A held call stays unanswered even after settle, until it is released.
  host.hold("write_text_file");
  host.writeTextFile("/p", "tekst", [&](Answer<Done> a) { seen.push_back(a.ok() ? "w" : a.error); });
  host.settle();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(host.heldCount("write_text_file"), 1);
  host.release("write_text_file");
  host.settle();
  EXPECT_EQ(seen, std::vector<std::string>{"w"});
  EXPECT_EQ(host.files["/p"], "tekst");

  // The failure concerns the write alone: the read queued after it still answers, and "/q" never
  // appears among the files.
  host.failOperation("write_text_file", "disk vol");
  host.writeTextFile("/q", "x", [&](Answer<Done> a) { seen.push_back(a.error); });
  host.readTextFile("/p", [&](Answer<std::string> a) { seen.push_back(*a.value); });
  host.settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"w", "disk vol", "tekst"}));
  EXPECT_FALSE(host.files.contains("/q"));
  // Calls are recorded whether they were held, failed or answered, so both writes are listed.
  // Operations appear under their snake_case names, the same names that hold, release and
  // failOperation take.
  EXPECT_EQ(host.callNames(),
            (std::vector<std::string>{"write_text_file", "write_text_file", "read_text_file"}));
}

}  // namespace
}  // namespace bwtest
