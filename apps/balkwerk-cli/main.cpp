// balkwerk-cli: headless tool for users and scripts.
//
//   balkwerk-cli sample OUT              write the sample project
//   balkwerk-cli normalize IN OUT        repair a project file and write its canonical form
//   --today YYYY-MM-DD                   fixes today's date (any command)

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli_files.h"
#include "document/calendar.h"
#include "document/file_format.h"
#include "document/messages.h"
#include "document/sample.h"

namespace {

constexpr const char* kUsage =
    "Gebruik:\n"
    "  balkwerk-cli sample UIT [--today JJJJ-MM-DD]\n"
    "  balkwerk-cli normalize IN UIT [--today JJJJ-MM-DD]\n";

int usage(const std::string& problem = {}) {
  if (!problem.empty()) std::cerr << "balkwerk-cli: " << problem << "\n";
  std::cerr << kUsage;
  return 2;
}

int fail(bw::Msg message) {
  std::cerr << bw::msg(message) << "\n";
  return 1;
}

int writeProject(const std::string& path, const bw::ProjectFile& file) {
  std::string error;
  if (!bwcli::writeFileWhole(path, bw::serializeProject(file), error)) {
    std::cerr << "balkwerk-cli: " << error << "\n";
    return fail(bw::Msg::fileWrite);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--today") {
      if (i + 1 >= argc) return usage("--today heeft een datum nodig");
      const auto date = bw::IsoDate::parse(argv[++i]);
      if (!date) return usage(std::string("ongeldige datum: ") + argv[i]);
      bw::setTodaySource([d = *date] { return d; });
    } else if (a == "-h" || a == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      return usage("onbekende optie: " + a);
    } else {
      args.push_back(a);
    }
  }
  if (args.empty()) return usage();
  const std::string& command = args[0];

  if (command == "sample") {
    if (args.size() != 2) return usage();
    return writeProject(args[1], bw::sampleProject());
  }
  if (command == "normalize") {
    if (args.size() != 3) return usage();
    std::string text;
    std::string error;
    if (!bwcli::readTextFile(args[1], text, error)) {
      std::cerr << "balkwerk-cli: " << error << "\n";
      return fail(bw::Msg::fileRead);
    }
    const bw::ReadResult result = bw::parseProjectText(text);
    if (!result.ok()) {
      std::cerr << result.error << "\n";
      return 1;
    }
    return writeProject(args[2], *result.file);
  }
  return usage("onbekende opdracht: " + command);
}
