// The kdx command as one table: each command's name, what it does, its options and the function
// that runs it. Parsing, `kdx help`, the manual page and the shell completions all come from it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kdxcli {

// What the parser found, by each option's long name without dashes ("width") or each
// argument's name ("CHART").
struct Args {
  std::map<std::string, std::vector<std::string>> values;
  std::map<std::string, int> flags;
  bool quiet = false;

  bool Has(const std::string& name) const;
  std::string Get(const std::string& name, const std::string& fallback = "") const;
  const std::vector<std::string>& All(const std::string& name) const;
  bool Flag(const std::string& name) const;
};

enum OptionTraits : unsigned {
  kRequired = 1,  // must be given
  kMany = 2,      // an argument that takes every remaining word
};

struct Option {
  const char* names;      // "-o,--output" for an option, "CHART" for an argument
  const char* valueName;  // "FILE"; nullptr for a flag
  const char* help;
  unsigned traits = 0;
};

enum OptionGroups : unsigned {
  kOutputOptions = 1,  // --width, --height, --dpi, --paper from the front end
  kFormatOption = 2,   // --format, where the output may be of any format
  kImportOptions = 4,  // --x, --low, --every, --title... from the front end's import option table
};

struct Command {
  const char* name;
  const char* usage;    // what follows "kdx NAME" in a synopsis
  const char* summary;  // one line
  const char* details;  // the rest of its description, for help and the manual
  std::vector<Option> options;
  unsigned groups;
  int (*run)(const Args& args);
};

// Exit codes, as the help's footer states them.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

const std::vector<Command>& Commands();
// Every option of a command, its groups' included, as the parser declares them.
std::vector<Option> OptionsOf(const Command& command);

// The manual page, in roff, and the completion script for "bash", "zsh" or "fish".
std::string ManualPage(const std::string& version);
std::string CompletionScript(const std::string& shell);

}  // namespace kdxcli
