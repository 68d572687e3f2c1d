// The manual page and the shell completions, written from the table of commands.
#include "tools/kdx/commands.h"

#include <sstream>

namespace kdxcli {
namespace {

// Text as roff shows it: backslashes and dashes escaped, no line starting with a control dot.
std::string Roff(const std::string& text) {
  // The text is rebuilt character by character rather than by replacing in place, so the
  // backslashes put in as escapes are not escaped again. "--width" comes out as "\-\-width".
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // roff takes a leading dot or apostrophe as the start of a request and would swallow the line.
  // "\&" prints nothing but moves the character off the first column, so ".json" becomes
  // "\&.json". This has to follow the loop, which would turn that backslash into "\e".
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// The words a shell completes after a command: its options' names.
std::vector<std::string> OptionWords(const Command& command) {
  std::vector<std::string> words;
  for (const Option& option : OptionsOf(command)) {
    std::string names = option.names;
    // Arguments such as "CHART" have no dash and are nothing a user types literally, so they give
    // no words.
    if (names[0] != '-') continue;
    std::stringstream list(names);
    // Both spellings become words of their own: "-o,--output" gives "-o" and "--output".
    for (std::string name; std::getline(list, name, ',');) words.push_back(name);
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Already roff, with its dashes escaped by hand, and written out without Roff(), which would
// double those escapes. Each request needs its dot at the start of a line, so the "\n" before it
// matters.
const char* kDescription =
    ".B kdx\n"
    "is a host of the KDX chart library. It reads and writes chart files: JSON with one key per\n"
    "record field, named as the fields are (docs/chart\\-file.md describes every key); missing keys\n"
    "take the defaults of the library's initialisers. It also draws data files, CSV or TSV with a\n"
    "header row. An input is a chart file or a data file by its extension (.json; .csv, .tsv) or,\n"
    "when the extension says nothing, by its content. Bad input is refused with a message naming the\n"
    "file, the key (or row and column) and the bound, and nothing is written. Wherever a file is named,\n"
    ".B \\-\n"
    "stands for standard input or output. Colours are #RRGGBB, #RGB, one of the 16 VGA colour\n"
    "names, or 0x00BBGGRR.\n"
    ".PP\n"
    "Drawing happens on a virtual display of 640 x 480 pixels (208 x 156 mm); no window opens on\n"
    "the desktop except for\n"
    ".BR \"kdx view\" .\n";

// Raw roff like kDescription: new text here must escape its own dashes and backslashes.
const char* kTail =
    ".SH FILES\n"
    "Every file\n"
    ".B kdx\n"
    "writes (PNG, WMF, PDF, SVG, chart) is made without a name in the target's folder and takes the\n"
    "target's place only once complete, so a failed or interrupted write, even by SIGKILL, leaves the\n"
    "old file whole and nothing else; concurrent runs never mix. The target's mode is kept, and a file\n"
    "behind a symbolic link is written through to the file the link names. An output that is one of\n"
    "the command's inputs, or that is not a regular file (a device, a FIFO, a folder), is refused;\n"
    ".B \\-\n"
    "writes to standard output. Inputs are regular files, or\n"
    ".B \\-\n"
    "for standard input, of at most 64 MiB. Numbers on the command line are whole decimal numbers.\n"
    ".SH ENVIRONMENT\n"
    ".TP\n"
    ".B WIN16_PATH\n"
    "Folders, separated by colons, where LoadLibrary looks for modules before the program's own\n"
    "folder.\n"
    ".TP\n"
    ".B KDX_VIEW_FRAMES\n"
    "For unattended runs of\n"
    ".BR \"kdx view\" :\n"
    "stop after that many frames.\n"
    ".TP\n"
    ".B KDX_FONT_CACHE\n"
    "0: keep no fonts between runs. Otherwise the files fontconfig chose for each face are\n"
    "kept in\n"
    ".I $XDG_CACHE_HOME/kdx/font\\-answers\n"
    "(or\n"
    ".IR ~/.cache/kdx/font\\-answers ),\n"
    "with the state of every font and cache folder fontconfig read; while none of them changes, a\n"
    "run takes those files without loading fontconfig. Each font drawn is kept with its glyphs in\n"
    ".IR $XDG_CACHE_HOME/kdx/faces ,\n"
    "with the state of its font file, of the layer and of FreeType; while none of them changes, a\n"
    "run draws those glyphs without loading FreeType.\n"
    ".SH EXIT STATUS\n"
    "0 on success, 1 when a chart or data file is refused, cannot be drawn, or a file cannot be\n"
    "read or written (with several inputs: when any failed), 2 for a wrong command line.\n"
    ".SH EXAMPLES\n"
    ".nf\n"
    "kdx render chart.json chart.png \\-\\-width 1200\n"
    "kdx render prices.csv \\- > prices.png\n"
    "kdx render *.json \\-o pictures \\-j 4\n"
    "kdx render chart.json chart.pdf \\-\\-paper a4\\-landscape\n"
    "kdx print q1.json q2.json \\-o report.pdf\n"
    "kdx locate chart.json 150 200\n"
    "kdx edit chart.json \\-\\-script steps.txt\n"
    "source <(kdx completion bash)\n"
    ".fi\n"
    ".SH SEE ALSO\n"
    "The header\n"
    ".I kdx/kdx.h\n"
    "documents every record, unit and export for programs that host KDX;\n"
    ".B pkg\\-config \\-\\-cflags \\-\\-libs kdx\n"
    "gives the flags to build one.\n";

}  // namespace

std::string ManualPage(const std::string& version) {
  std::ostringstream out;
  // The .TH request comes first because the man macros take the page's title, section and footer
  // from it.
  out << ".TH KDX 1 \"2027\" \"KDX " << version << "\" \"User Commands\"\n"
      << ".SH NAME\nkdx \\- draw, inspect and edit three\\-dimensional high\\-low bar charts\n.SH SYNOPSIS\n";
  // The usage goes on a line of its own so that .B makes only the command bold, and .br keeps the
  // next command from being filled onto the same line. An empty usage writes no line, since roff
  // shows a blank one as vertical space.
  for (const Command& c : Commands())
    out << ".B kdx " << c.name << "\n" << (*c.usage ? Roff(c.usage) + "\n" : "") << ".br\n";
  out << ".SH DESCRIPTION\n" << kDescription << ".SH COMMANDS\n";
  for (const Command& c : Commands()) {
    // The full stop is added here, so a summary in the table goes without one.
    out << ".SS " << c.name << " " << Roff(c.usage) << "\n" << Roff(c.summary) << ".\n";
    if (*c.details) out << Roff(c.details) << "\n";
    for (const Option& o : OptionsOf(c)) {
      // .TP takes the next line as the tag and what follows as the indented text, so names and
      // value must share one line: "-o,--output" with "FILE" gives ".B \-o,\-\-output \fIFILE\fR".
      // A flag has no value name and ends after its names.
      out << ".TP\n.B " << Roff(o.names) << (o.valueName ? " \\fI" + Roff(o.valueName) + "\\fR" : "") << "\n"
          << Roff(o.help) << "\n";
    }
  }
  out << kTail;
  return out.str();
}

// The shell's name is not checked: whatever is neither "bash" nor "zsh" gets the fish script, so a
// caller has to refuse other names itself.
std::string CompletionScript(const std::string& shell) {
  std::ostringstream out;
  std::vector<std::string> names;
  for (const Command& c : Commands()) names.push_back(c.name);
  if (shell == "bash") {
    out << "# kdx completion for bash: source <(kdx completion bash)\n"
        << "_kdx() {\n  local cur=${COMP_WORDS[COMP_CWORD]} words\n"
        << "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n    COMPREPLY=($(compgen -W \"" << Joined(names)
        << " --help --version\" -- \"$cur\"))\n    return\n  fi\n  case ${COMP_WORDS[1]} in\n";
    // One case arm per command, setting the words offered after it. They stand unescaped inside
    // double quotes, so option names must hold nothing the shell would expand.
    for (const Command& c : Commands()) out << "    " << c.name << ") words=\"" << Joined(OptionWords(c)) << "\" ;;\n";
    // The dash test comes first, so options are offered even after help and completion. Otherwise
    // help completes command names, completion the three shells, and the remaining commands file
    // names.
    out << "    *) words= ;;\n  esac\n"
        << "  if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"));\n"
        << "  elif [ \"${COMP_WORDS[1]}\" = help ] || [ \"${COMP_WORDS[1]}\" = completion ]; then\n"
        << "    [ \"${COMP_WORDS[1]}\" = help ] && COMPREPLY=($(compgen -W \"" << Joined(names) << "\" -- \"$cur\"))\n"
        << "    [ \"${COMP_WORDS[1]}\" = completion ] && COMPREPLY=($(compgen -W \"bash zsh fish\" -- \"$cur\"))\n"
        << "  else COMPREPLY=($(compgen -f -- \"$cur\")); fi\n}\ncomplete -o filenames -F _kdx kdx\n";
  } else if (shell == "zsh") {
    // "#compdef kdx" must stay the first line, where compinit looks for it in a file on the
    // function path.
    out << "#compdef kdx\n# kdx completion for zsh: kdx completion zsh > ~/.zfunc/_kdx\n"
        << "_kdx() {\n  local -a commands\n  commands=(\n";
    for (const Command& c : Commands()) {
      std::string summary = c.summary;
      // The entry is written in single quotes, which an apostrophe would close early, so
      // apostrophes are dropped.
      for (size_t at; (at = summary.find('\'')) != std::string::npos;) summary.replace(at, 1, "");
      // _describe splits name from description at a colon, so those in the summary are escaped.
      // The step of 2 passes the backslash and the colon just written; a smaller one would find
      // the same colon again and never end.
      for (size_t at = 0; (at = summary.find(':', at)) != std::string::npos; at += 2) summary.replace(at, 1, "\\:");
      out << "    '" << c.name << ":" << summary << "'\n";
    }
    // zsh counts words from 1 with kdx itself as the first, so the command is word 2 here where
    // the bash script has index 1.
    out << "  )\n  if (( CURRENT == 2 )); then _describe command commands; return; fi\n  case $words[2] in\n";
    // Each option is a separately quoted spec for _arguments, after the one that completes every
    // other word as a file.
    for (const Command& c : Commands()) out << "    " << c.name << ") _arguments '*:file:_files' " << [&] {
        std::string list;
        for (const std::string& w : OptionWords(c)) list += "'" + w + "' ";
        return list;
      }() << ";;\n";
    out << "  esac\n}\ncompdef _kdx kdx\n";
  } else {
    // Command names are offered only until one has been typed, and -f keeps file names out of that
    // list.
    out << "# kdx completion for fish: kdx completion fish > ~/.config/fish/completions/kdx.fish\n"
        << "complete -c kdx -f -n __fish_use_subcommand -a '" << Joined(names) << "'\n";
    for (const Command& c : Commands())
      for (const std::string& w : OptionWords(c)) {
        out << "complete -c kdx -n '__fish_seen_subcommand_from " << c.name << "' ";
        // fish wants names without their dashes, long ones after -l and single letters after -s:
        // "--output" gives "-l output" and "-o" gives "-s o". A name with one dash must therefore
        // be one letter long.
        out << (w.rfind("--", 0) == 0 ? "-l " + w.substr(2) : "-s " + w.substr(1)) << "\n";
      }
  }
  return out.str();
}

}  // namespace kdxcli
