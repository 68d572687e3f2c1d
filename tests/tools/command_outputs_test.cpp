// Every input kind to every output format, batches whose outputs collide, errors that name their
// cause, renders interrupted at random moments, hostile inputs under a memory limit, and a
// parser whose every option its help shows.
#include "tests/tools/command_fixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <random>
#include <set>
#include <thread>

extern char** environ;

namespace {

const char* kWeek =
    "category,low,high,open,close\n"
    "Mon,11.8,42.0,35.5,29.5\n"
    "Tue,42.4,85.3,51.1,61.0\n"
    "Wed,7.7,37.8,37.1,34.6\n";

// The first bytes each format starts with.
const char* MagicOf(const std::string& format) {
  if (format == "png") return "\x89PNG";
  if (format == "wmf") return "\xD7\xCD\xC6\x9A";
  if (format == "pdf") return "%PDF-";
  return "<?xml";
}

class Outputs : public Command {
 protected:
  void SetUp() override {
    Command::SetUp();
    Write("week.csv", kWeek);
    std::string tabs = kWeek;
    for (char& c : tabs)
      if (c == ',') c = '\t';
    Write("week.tsv", tabs);
    Write("week.txt", kWeek);                // a data file whose name says nothing
    Write("chart", File("c.json"));          // a chart file whose name says nothing
  }
  // The texts of a PDF as pdftotext reads them, one line.
  std::string PdfText(const std::string& name) {
    std::string command = "pdftotext '" + dir_ + "/" + name + "' '" + dir_ + "/text.txt' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "(pdftotext failed)";
    std::string text = File("text.txt");
    std::remove((dir_ + "/text.txt").c_str());
    return text;
  }
  std::set<std::string> Listing(const std::string& folder = "") const {
    std::set<std::string> names;
    if (DIR* d = opendir((folder.empty() ? dir_ : dir_ + "/" + folder).c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
      closedir(d);
    }
    return names;
  }
  // Processes of the kdx program whose working folder is the test's.
  int ProcessesHere() const {
    int n = 0;
    char real[PATH_MAX];
    if (!realpath(dir_.c_str(), real)) return -1;
    DIR* proc = opendir("/proc");
    while (dirent* e = proc ? readdir(proc) : nullptr) {
      std::string pid = e->d_name;
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      char cwd[PATH_MAX];
      ssize_t len = readlink(("/proc/" + pid + "/cwd").c_str(), cwd, sizeof cwd - 1);
      if (len <= 0) continue;
      cwd[len] = 0;
      if (std::string(cwd) == real && Read("/proc/" + pid + "/comm") == "kdx\n") ++n;
    }
    if (proc) closedir(proc);
    return n;
  }
};

TEST_F(Outputs, EveryInputKindReachesEveryFormatWithItsLabels) {
  struct Input {
    const char* name;
    const char* args;  // how the input is given
    bool data;
  };
  const Input inputs[] = {
      {"a chart file", "c.json", false},        {"a chart file named chart", "chart", false},
      {"a CSV file", "week.csv", true},         {"a TSV file", "week.tsv", true},
      {"data named .txt", "week.txt", true},    {"a chart on standard input", "- < c.json", false},
      {"data on standard input", "- < week.csv", true},
  };
  for (const Input& in : inputs) {
    for (const std::string format : {"png", "wmf", "pdf", "svg"}) {
      SCOPED_TRACE(std::string(in.name) + " to " + format);
      std::string args = in.args, error;
      // Standard input comes after the output's name on the command line.
      size_t redirect = args.find(" <");
      std::string input = args.substr(0, redirect), rest = redirect == std::string::npos ? "" : args.substr(redirect);
      ASSERT_EQ(Kdx("render " + input + " out." + format + rest, &error), 0) << error;
      EXPECT_EQ(File("out." + format).rfind(MagicOf(format), 0), 0u);
      if (format == "pdf") {
        // The data's own units and categories, from the chart's labels, on every page.
        std::string text = PdfText("out.pdf");
        if (in.data) {
          EXPECT_NE(text.find("Tue"), std::string::npos) << text;
          EXPECT_NE(text.find("85.3"), std::string::npos) << text;
        }
      }
    }
  }
  // Many inputs of every kind into a folder, and into one document.
  std::string error;
  EXPECT_EQ(Kdx("render c.json week.csv week.txt -o pages --format pdf", &error), 2) << "week.csv and week.txt collide";
  EXPECT_EQ(Kdx("render c.json week.csv week.tsv -o pages --format pdf", &error), 2);
  ASSERT_EQ(Kdx("render c.json week.csv -o pages --format pdf", &error), 0) << error;
  EXPECT_NE(PdfText("pages/week.pdf").find("85.3"), std::string::npos);
  ASSERT_EQ(Kdx("print c.json week.csv -o both.pdf", &error), 0) << error;
  EXPECT_NE(PdfText("both.pdf").find("Tue"), std::string::npos);
  // Nothing written that was not asked for.
  ASSERT_EQ(Kdx("render c.json only.wmf --width 120", &error), 0) << error;
  EXPECT_FALSE(Exists("only.wmf.png"));
}

TEST_F(Outputs, BatchOutputsThatCollideAreRefusedBeforeAnythingIsDrawn) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/a' '" + dir_ + "/b'").c_str()), 0);
  Write("a/x.json", File("c.json"));
  Write("b/x.json", File("c.json"));
  Write("a/x.csv", kWeek);
  for (const char* jobs : {"", " -j 3"}) {
    SCOPED_TRACE(jobs);
    std::string error;
    EXPECT_EQ(Kdx(std::string("render a/x.json b/x.json a/x.csv -o out") + jobs, &error), 2);
    EXPECT_EQ(error, "kdx render: a/x.json and b/x.json would both be drawn into out/x.png; give inputs of "
                     "different names, or draw them into different folders\n");
    EXPECT_FALSE(Exists("out"));
  }
}

// Each failure says why in the system's words, names the file, and leaves the old file whole.
TEST_F(Outputs, ErrorsNameTheFileAndTheirCause) {
  for (const char* format : {"png", "wmf", "pdf", "svg"}) {
    SCOPED_TRACE(format);
    const std::string out = std::string("old.") + format;
    Write(out, "old");
    std::string error;
    EXPECT_EQ(Kdx("render c.json " + out, &error, "ulimit -f 4;"), 1);
    EXPECT_EQ(error, "kdx: cannot write " + out + ": File too large\n");
    EXPECT_EQ(File(out), "old");
  }
  // A full file system and a read-only one need mounts of their own.
  ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/full' '" + dir_ + "/ro'").c_str()), 0);
  if (mount("kdx", (dir_ + "/full").c_str(), "tmpfs", 0, "size=4k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  bool readOnly = mount("kdx", (dir_ + "/ro").c_str(), "tmpfs", MS_RDONLY, "size=4k") == 0;
  for (const char* format : {"png", "pdf", "svg", "wmf"}) {
    SCOPED_TRACE(format);
    std::string error;
    EXPECT_EQ(Kdx(std::string("render c.json full/c.") + format, &error), 1);
    EXPECT_EQ(error, std::string("kdx: cannot write full/c.") + format + ": No space left on device\n");
    if (readOnly) {
      EXPECT_EQ(Kdx(std::string("render c.json ro/c.") + format, &error), 1);
      EXPECT_EQ(error, std::string("kdx: cannot write ro/c.") + format + ": cannot create a file in ro: Read-only file system\n");
    }
  }
  std::string error;
  if (readOnly) {
    EXPECT_EQ(Kdx("render c.json -o ro/sub", &error), 1);
    EXPECT_EQ(error, "kdx: cannot make the folder ro/sub: Read-only file system\n");
  }
  EXPECT_EQ(Kdx("render c.json full", &error), 2) << "a folder is no output name";
  umount((dir_ + "/full").c_str());
  if (readOnly) umount((dir_ + "/ro").c_str());
}

// An interruption at any moment leaves the old file or the whole new one, and nothing else.
TEST_F(Outputs, InterruptedRendersLeaveTheOldFileOrTheNewOneAndNothingElse) {
  struct Case {
    const char* out;
    std::vector<std::string> options;
    int moments;
  };
  const Case cases[] = {{"chart.png", {"--width", "4000"}, 200}, {"chart.pdf", {"--width", "1000"}, 200}};
  std::mt19937 random(20270102);
  // A PDF's creation date pinned, so two whole renders are the same bytes.
  setenv("SOURCE_DATE_EPOCH", "1800000000", 1);
  const int signals[] = {SIGKILL, SIGTERM, SIGINT};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    std::vector<std::string> words = {KDX_COMMAND, "render", dir_ + "/c.json", dir_ + "/new-" + c.out, "-q"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    auto run = [&](const std::string& target, int signal, int micros) {
      words[3] = target;
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      pid_t pid;
      EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
      auto start = std::chrono::steady_clock::now();
      if (signal) {
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
        kill(pid, signal);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      return std::chrono::steady_clock::now() - start;
    };
    // A whole render, for its bytes and how long it takes.
    auto whole = run(dir_ + "/new-" + c.out, 0, 0);
    const std::string fresh = File(std::string("new-") + c.out);
    ASSERT_FALSE(fresh.empty());
    const int span = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 12 / 10);
    std::uniform_int_distribution<int> moment(0, std::max(span, 1000));
    Write(c.out, "old");
    const std::set<std::string> before = Listing();
    int oldSeen = 0, newSeen = 0, linksLeft = 0;
    // A link a SIGKILL left stays until a later write gets as far as sweeping it.
    std::set<std::string> killedLinks;
    for (int i = 0; i < c.moments; ++i) {
      Write(c.out, "old");
      run(dir_ + "/" + c.out, signals[i % 3], moment(random));
      const std::string now = File(c.out);
      if (now == "old") ++oldSeen;
      else if (now == fresh) ++newSeen;
      else ADD_FAILURE() << "moment " << i << ": a torn file of " << now.size() << " bytes";
      // SIGKILL may land in the microseconds between a finished file's link and its rename: the
      // link, named for the killed process, is then all that is left, and the next write removes it.
      std::set<std::string> left;
      for (const std::string& name : Listing())
        if (!before.count(name) && !killedLinks.count(name)) left.insert(name);
      if (!left.empty() && signals[i % 3] == SIGKILL && left.size() == 1 &&
          left.begin()->rfind("." + std::string(c.out) + ".kdx-", 0) == 0) {
        ++linksLeft;
        killedLinks.insert(*left.begin());
        continue;
      }
      ASSERT_EQ(left, std::set<std::string>{}) << "moment " << i << " left a file";
    }
    // Both ends were reached, so the moments spanned the render.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
    EXPECT_LE(linksLeft, c.moments / 20) << "the window between link and rename is not a moment";
    run(dir_ + "/" + c.out, 0, 0);
    EXPECT_EQ(Listing(), before) << "a whole write leaves no temporary of a killed one";
  }
}

// A batch ended by a signal ends its workers, and none of them leaves a file behind.
TEST_F(Outputs, AnInterruptedBatchEndsItsWorkersAndLeavesNothing) {
  std::string inputs;
  for (int i = 0; i < 48; ++i) {
    Write("b" + std::to_string(i) + ".json", File("c.json"));
    inputs += " b" + std::to_string(i) + ".json";
  }
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "/batch'").c_str()), 0);
    const std::string command = "cd '" + dir_ + "' && exec '" KDX_COMMAND "' render" + inputs +
                                " -o batch -j 4 -q --width 6000";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    // The workers see their parent go and end within moments (a loaded machine may take longer).
    for (int wait = 0; wait < 100 && ProcessesHere() > 0; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const std::string& name : Listing("batch")) EXPECT_NE(name[0], '.') << name << " left behind";
    EXPECT_EQ(ProcessesHere(), 0) << "workers left running";
  }
}

// A hostile input of the largest size read in a child whose address space is bounded ends in a
// clear error naming the file, never an exhausted allocator.
TEST_F(Outputs, HostileInputsEndInAClearErrorUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit an address-space limit";
#endif
  constexpr size_t kSize = size_t(64) << 20;
  struct Case {
    const char* name;
    const char* file;
    std::string head, unit, tail;
    const char* message;
    const char* command = "render %s out.png";
  };
  const Case cases[] = {
      {"an array of numbers", "h.json", "{\"bars\":[", "0,", "0]}", "more than 500000 values"},
      {"empty arrays", "h.json", "{\"x\":[", "[],", "[]]}", "more than 500000 values"},
      {"one long text", "h.json", "{\"mainTitle\":{\"text\":\"", "a", "\"}}", "is longer than 59"},
      {"a data row of commas", "h.csv", "category,low,high\n", ",", "\n", "row 2 has more than 1000 columns"},
      {"data rows of one cell", "h.csv", "category,low,high\n", "1\n", "", "row 2, column 'low': a number is needed"},
      {"a script of many steps", "h.txt", "", "click ok\n", "", "more than 100000 steps",
       "edit c.json --script %s --out e.json"},
      {"a script of one long text", "h.txt", "text \"Width\" \"", "1", "\"\n", "line 1 is longer than",
       "edit c.json --script %s --out e.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream out(dir_ + "/" + c.file, std::ios::binary);
      out << c.head;
      std::string block;
      while (block.size() < (1 << 16)) block += c.unit;
      size_t body = kSize - c.head.size() - c.tail.size();
      body -= body % c.unit.size();
      for (size_t written = 0; written < body; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), body - written)));
      out << c.tail;
    }
    std::string error;
    std::string command = c.command;
    command.replace(command.find("%s"), 2, c.file);
    EXPECT_EQ(Kdx(command, &error, "ulimit -v 524288;"), 1);
    EXPECT_EQ(error.rfind(std::string("kdx: ") + c.file + ": ", 0), 0u) << error.substr(0, 300);
    EXPECT_NE(error.find(c.message), std::string::npos) << error.substr(0, 300);
    std::remove((dir_ + "/" + c.file).c_str());
  }
}

TEST_F(Outputs, QuietPrintsErrorsOnly) {
  struct Case {
    const char* args;
    int status;
    bool errorPrinted;
  };
  const Case cases[] = {
      {"render c.json q.png -q", 0, false},       {"render c.json q.pdf --quiet", 0, false},
      {"render c.json -o many -q", 0, false},     {"import week.csv -o w.json -q", 0, false},
      {"print c.json -o one.pdf -q", 0, false},   {"render missing.json q.png -q", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string error, output;
    EXPECT_EQ(Kdx(c.args, &error, "", &output), c.status);
    EXPECT_EQ(output, "");
    EXPECT_EQ(!error.empty(), c.errorPrinted) << error;
  }
  std::string output;
  ASSERT_EQ(Kdx("print c.json -o one.pdf", nullptr, "", &output), 0);
  EXPECT_EQ(output, "one.pdf: a chart of 150 x 130 mm on a4 paper\n");
}

// What the parser accepts, the help shows: every option of every command, as the completion
// script lists them, is in that command's help and is taken by the parser.
TEST_F(Outputs, EveryOptionTheParserTakesIsInItsCommandsHelp) {
  std::string script;
  ASSERT_EQ(Kdx("completion bash", nullptr, "", &script), 0);
  std::istringstream lines(script);
  int commands = 0;
  for (std::string line; std::getline(lines, line);) {
    size_t close = line.find(") words=\"");
    if (close == std::string::npos || line.find("*)") != std::string::npos) continue;
    std::string name = line.substr(line.find_first_not_of(' '), close - line.find_first_not_of(' '));
    std::string help, error;
    ASSERT_EQ(Kdx("help " + name, &error, "", &help), 0) << error;
    ++commands;
    std::istringstream words(line.substr(close + 9, line.rfind('"') - close - 9));
    for (std::string option; words >> option;) {
      SCOPED_TRACE(name + " " + option);
      EXPECT_NE(help.find(option), std::string::npos);
      // Taken by the parser: whatever else goes wrong, it is not an option it does not know.
      // kdx serve runs until it is stopped: an address it refuses ends it once its options are read.
      Kdx(name + " " + option + " 1" + (name == "serve" ? " --listen nowhere" : ""), &error);
      EXPECT_EQ(error.find("expected: " + option), std::string::npos) << error;
    }
  }
  EXPECT_GE(commands, 10);
  // The scripts load in their shells; bash is always there.
  std::string error;
  EXPECT_EQ(Kdx("completion bash > c.bash && bash -c 'source c.bash && complete -p kdx'", &error, ""), 0) << error;
  EXPECT_EQ(Kdx("completion tcsh", &error), 2);
  for (const char* shell : {"zsh", "fish"}) {
    std::string text;
    EXPECT_EQ(Kdx(std::string("completion ") + shell, nullptr, "", &text), 0);
    EXPECT_NE(text.find("render"), std::string::npos);
  }
}

}  // namespace
