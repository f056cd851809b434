// Subcommands of the `kolmipro` command line. Each lives in its own file and registers itself with a
// static `Registration`, so adding a subcommand never touches main.cpp.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kp::cli {

struct Command {
  std::string name;     // "halftone", "trace", ...
  std::string summary;  // one Portuguese line for the general help
  std::string usage;    // full Portuguese help of the subcommand (printed for --help)
  std::function<int(const std::vector<std::string>& args)> run;  // exit code; throws UserError on failure
};

[[nodiscard]] std::vector<Command>& commands();

struct Registration {
  explicit Registration(Command c) { commands().push_back(std::move(c)); }
};

}  // namespace kp::cli
