// `kolmipro SUBCOMANDO …`: the engine on files, for shops that script their work. Exit 0 on success;
// on failure one Portuguese line on standard error and exit 1, or 2 when the call itself is wrong
// (unknown subcommand or flag, missing or out-of-range value).
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>

#include "cli/args.h"
#include "cli/command.h"
#include "engine/core/error.h"

namespace kp::cli {
std::vector<Command>& commands() {
  static std::vector<Command> all;
  return all;
}
}  // namespace kp::cli

namespace {

void printGeneralHelp() {
  std::puts("Uso: kolmipro SUBCOMANDO [opções]\n\nSubcomandos:");
  auto all = kp::cli::commands();
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const auto& c : all) std::printf("  %-12s %s\n", c.name.c_str(), c.summary.c_str());
  std::puts("\nUse kolmipro SUBCOMANDO --help para ver as opções de cada um; kolmipro --version mostra a versão.");
}

}  // namespace

int main(int argc, char** argv) {
  // A full disk or a file-size limit is a failed write the commands report, not a signal that kills
  // the process before it can clean up.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::puts("kolmipro " KP_VERSION);
    return 0;
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    printGeneralHelp();
    return args.empty() ? 2 : 0;
  }
  const auto& all = kp::cli::commands();
  const auto it = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.name == args[0]; });
  if (it == all.end()) {
    std::fprintf(stderr, "kolmipro: subcomando desconhecido: %s (veja kolmipro --help)\n", args[0].c_str());
    return 2;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
    std::fputs(it->usage.c_str(), stdout);
    return 0;
  }
  try {
    return it->run(rest);
  } catch (const kp::cli::UsageError& e) {
    std::fprintf(stderr, "kolmipro %s: %s\n", it->name.c_str(), e.what());
    return 2;
  } catch (const kp::UserError& e) {
    std::fprintf(stderr, "kolmipro %s: %s\n", it->name.c_str(), e.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "kolmipro %s: memória insuficiente.\n", it->name.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kolmipro %s: erro interno: %s\n", it->name.c_str(), e.what());
  }
  return 1;
}
