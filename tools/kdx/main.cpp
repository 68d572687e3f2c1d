// The kdx command: the table of commands declared to the parser, the chosen one run, and every
// error printed in one style with the exit status of its kind.
#include "tools/kdx/arguments.h"
#include "tools/kdx/commands.h"

#include "frontend/errors.h"

#include "win16_layer.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#ifndef KDX_VERSION
// A build that defines KDX_VERSION overrides this; the text is what --version prints after "kdx ".
#define KDX_VERSION "unknown"
#endif

namespace {

using namespace kdxcli;

const char* kFooter =
    "Exit status: 0 done, 1 a chart, data or output file could not be read, drawn or written,\n"
    "2 the command line was wrong. '-' stands for standard input or output.";

// The key an option's value is kept under: its long name without dashes, or the argument's name.
std::string KeyOf(const Option& option) {
  std::string names = option.names;
  size_t at = names.find("--");
  if (at == std::string::npos) return names.rfind('-', 0) == 0 ? names.substr(1) : names;
  return names.substr(at + 2, names.find(',', at) - at - 2);
}

// Where the parser leaves what it read before it is copied into Args.
struct Parsed {
  std::map<std::string, std::string> single;
  std::map<std::string, std::vector<std::string>> many;
  std::map<std::string, int> flags;
  std::map<std::string, CLI::Option*> declared;
};

void Declare(CLI::App& sub, const Command& command, Parsed& parsed) {
  for (const Option& option : OptionsOf(command)) {
    const std::string key = KeyOf(option);
    CLI::Option* declared = nullptr;
    if (!option.valueName) {
      declared = sub.add_flag(option.names, parsed.flags[key], option.help);
    } else if (option.traits & kMany) {
      declared = sub.add_option(option.names, parsed.many[key], option.help)->type_name(option.valueName);
    } else {
      declared = sub.add_option(option.names, parsed.single[key], option.help)->type_name(option.valueName);
    }
    if (option.traits & kRequired) declared->required();
    parsed.declared[key] = declared;
  }
}

Args ArgsOf(const Parsed& parsed) {
  Args args;
  for (const auto& [key, value] : parsed.single)
    if (parsed.declared.at(key)->count()) args.values[key] = {value};
  for (const auto& [key, values] : parsed.many)
    if (parsed.declared.at(key)->count()) args.values[key] = values;
  args.flags = parsed.flags;
  args.quiet = args.Flag("quiet");
  return args;
}

const Command* CommandNamed(const std::string& name) {
  for (const Command& command : Commands())
    if (name == command.name) return &command;
  return nullptr;
}

// Runs the command, mapping each kind of error to its exit status, the message prefixed once.
int Run(const Command& command, const Args& args) {
  try {
    return command.run(args);
  } catch (const ArgumentError& e) {
    std::fprintf(stderr, "kdx %s: %s\n", command.name, e.what());
    return kUsage;
  } catch (const kdxfront::Error& e) {
    if (e.kind() == kdxfront::ErrorKind::Usage) {
      std::fprintf(stderr, "kdx %s: %s\n", command.name, e.what());
      return kUsage;
    }
    std::fprintf(stderr, "kdx: %s\n", e.what());
    return kFailed;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kdx: %s\n", e.what());
    return kFailed;
  }
}

// kdx help: the program's help, a command's, or the manual page.
int Help(CLI::App& app, const Args& args) {
  if (args.Flag("man")) {
    std::cout << ManualPage(KDX_VERSION);
    return kOk;
  }
  const std::string topic = args.Get("COMMAND");
  if (topic.empty()) {
    // The program's own help, not that of the help command just parsed.
    std::cout << app.get_formatter()->make_help(&app, "kdx", CLI::AppFormatMode::Normal);
    return kOk;
  }
  if (!CommandNamed(topic)) {
    std::fprintf(stderr, "kdx: unknown command '%s'; 'kdx --help' lists the commands\n", topic.c_str());
    return kUsage;
  }
  std::cout << app.get_subcommand(topic)->help("kdx");
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  win16::SetTaskName("KDXTOOL");
  // The library's message boxes are part of the errors the command prints, once.
  win16::SetMessageBoxEcho(false);
  CLI::App app{"kdx draws three-dimensional high-low bar charts from chart files (JSON) and data (CSV, TSV).", "kdx"};
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("kdx ") + KDX_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);

  const std::string first = argc < 2 ? "" : argv[1];
  // Only the command that runs is declared, with its options, and help needs every command:
  // declaring them all costs a run much of its start. The version alone needs none.
  const bool versionAlone = argc == 2 && first == "--version";
  const bool everyCommand = !versionAlone && (first.empty() || first[0] == '-' || first == "help");
  std::map<std::string, Parsed> parsed;
  for (const Command& command : Commands()) {
    if (!everyCommand && first != command.name) continue;
    CLI::App* sub = app.add_subcommand(command.name, command.summary);
    if (*command.details) sub->footer(command.details);
    Declare(*sub, command, parsed[command.name]);
  }

  if (argc < 2) {
    std::fprintf(stderr, "%s\nkdx: give a command; 'kdx --help' lists them\n", app.help().c_str());
    return kUsage;
  }
  if (first[0] != '-' && !CommandNamed(first)) {
    std::fprintf(stderr, "kdx: unknown command '%s'; 'kdx --help' lists the commands\n", first.c_str());
    return kUsage;
  }
  if (first[0] == '-' && first != "-h" && first != "--help" && first != "--version") {
    std::fprintf(stderr, "kdx: unknown option '%s' before the command; 'kdx --help' lists the commands\n", first.c_str());
    return kUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "kdx %s: %s; 'kdx help %s' lists its options\n", first.c_str(), e.what(), first.c_str());
    return kUsage;
  }

  const Args args = ArgsOf(parsed[first]);
  if (first == "help") return Help(app, args);
  return Run(*CommandNamed(first), args);
}
