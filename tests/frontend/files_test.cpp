// The kdx command's files: outputs whole or not at all, never over an input, a link's target or
// a device; inputs regular and bounded; all as concurrent runs and a full disk meet them.
#include "frontend/files.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kdxfront::FileError;
using kdxfront::OutputRules;
using kdxfront::ReadInputFile;
using kdxfront::WriteOutputFile;
using kdxfront::WriteOutputText;

// A fresh folder per test, so leftovers show.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "kdx_files_XXXXXX";
    // mkdtemp replaces the X's in the string itself, so it needs the writable buffer, and the
    // finished name is taken afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // A file that cannot be opened reads as an empty string, so a missing file fails the comparison
  // with its expected content.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the content is in the file when
  // the next step looks.
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Keeps hidden names apart from "." and "..", so a temporary whose name starts with a dot is
  // seen too. Sorted because readdir promises no order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' || (std::string(e->d_name) != "." && std::string(e->d_name) != "..")) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
  // Gives the refusal's text, or "written" if there was none, so a table of cases can compare one
  // string.
  std::string Refusal(const std::string& path, const OutputRules& rules = {}) {
    try {
      WriteOutputText(path, "new", rules);
    } catch (const FileError& e) {
      return e.what();
    }
    return "written";
  }
  std::string dir_;
};

TEST_F(Files, OutputsThatMustNotBeWrittenAreRefusedAndLeaveEverythingAsItWas) {
  Write(Path("c.json"), "chart");
  // The target is relative to the link's own folder, not to the working directory.
  symlink("c.json", Path("link.json").c_str());
  symlink("missing.json", Path("dangling.json").c_str());
  mkfifo(Path("fifo").c_str(), 0644);
  mkdir(Path("folder").c_str(), 0755);
  struct Case {
    const char* name;
    std::string path;
    OutputRules rules;
    std::string message;
  };
  // The input is refused even with leave to replace. Through link.json the two paths differ as
  // text, so the check has to recognise the same file and not the same name.
  const Case cases[] = {
      {"the input itself", Path("c.json"), {true, {Path("c.json")}},
       "cannot write " + Path("c.json") + ": it is the input " + Path("c.json")},
      {"the input through a link", Path("link.json"), {true, {Path("c.json")}},
       "cannot write " + Path("link.json") + ": it is the input " + Path("c.json")},
      {"an existing file without leave to replace it", Path("c.json"), {false, {}},
       Path("c.json") + " exists; give --force to replace it"},
      {"a link to nothing", Path("dangling.json"), {},
       "cannot write " + Path("dangling.json") + ": it is a link to nothing (No such file or directory)"},
      {"a FIFO", Path("fifo"), {}, "cannot write " + Path("fifo") + ": not a regular file"},
      {"a folder", Path("folder"), {}, "cannot write " + Path("folder") + ": not a regular file"},
      {"a file in a missing folder", Path("none/c.json"), {},
       "cannot write " + Path("none/c.json") + ": cannot create a file in " + Path("none") +
           ": No such file or directory"},
  };
  // Taken after the setup, so each case is compared with the folder as it stood before any
  // attempt.
  const std::vector<std::string> before = Names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(c.path, c.rules), c.message);
    EXPECT_EQ(Read(Path("c.json")), "chart");
    EXPECT_EQ(Names(), before) << "no file made, none left behind";
  }
  struct stat st;
  // lstat looks at the link itself, where stat would follow it and report the file behind.
  ASSERT_EQ(lstat(Path("link.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// As root a device node can be made; one that looks like /dev/full stays a device.
TEST_F(Files, ADeviceStaysADeviceEvenWithLeaveToReplace) {
  // Making a device node takes privilege, so the test is skipped where mknod fails.
  if (mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make a device node here";
  // Leave to replace is given, so only the kind of file can be the reason for the refusal.
  EXPECT_EQ(Refusal(Path("full"), {true, {}}), "cannot write " + Path("full") + ": not a regular file");
  struct stat st;
  ASSERT_EQ(lstat(Path("full").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(Files, AWriteThatFailsLeavesTheOldFileAndNoTemporary) {
  Write(Path("out.png"), "old picture");
  const std::vector<std::string> before = Names();
  // A writer that gets halfway, as a full disk stops it.
  auto halfway = [](const std::string& name, std::string* error) {
    // The name handed to the writer cannot be the target's own: this text would then replace "old
    // picture", which is checked below.
    std::ofstream(name, std::ios::binary) << "half a pic";
    *error = "No space left on device";
    return false;
  };
  try {
    WriteOutputFile(Path("out.png"), halfway);
    ADD_FAILURE() << "written";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + Path("out.png") + ": No space left on device");
  }
  EXPECT_EQ(Read(Path("out.png")), "old picture");
  EXPECT_EQ(Names(), before);
}

// A real limit on file size, in a child process: writes past it fail as on a full disk.
TEST_F(Files, AFullDiskLeavesTheOldFileAndNoTemporary) {
  Write(Path("out.json"), "old chart");
  // A process cannot easily shed such a limit, so it is set in a child and the test process keeps
  // its own.
  pid_t child = fork();
  if (child == 0) {
    // By default SIGXFSZ kills the process; ignored, it lets the write past the limit return an
    // error.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      // 5000 bytes against a limit of 100, so the write cannot complete.
      WriteOutputText(Path("out.json"), std::string(5000, 'x'));
    } catch (const FileError&) {
      // _exit skips the test framework's cleanup in the child, which would otherwise remove the
      // folder the parent still checks. 3 stands for the expected FileError, 0 for a write that
      // claimed success.
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "the write reported its failure";
  EXPECT_EQ(Read(Path("out.json")), "old chart");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.json"});
}

TEST_F(Files, ALinkIsWrittenThroughAndModesAreKept) {
  Write(Path("c.json"), "old");
  // Narrower than a new file would get, so a replacement made with default permissions shows in
  // the mode check below.
  chmod(Path("c.json").c_str(), 0600);
  symlink("c.json", Path("link.json").c_str());
  // A name an older writer used, planted as a link to a file that must not change.
  Write(Path("victim"), "precious");
  symlink("victim", Path("c.json.tmp").c_str());
  // Written under the link's name: the content must arrive in c.json while link.json stays a link.
  WriteOutputText(Path("link.json"), "new");
  EXPECT_EQ(Read(Path("c.json")), "new");
  EXPECT_EQ(Read(Path("victim")), "precious");
  struct stat st;
  ASSERT_EQ(lstat(Path("link.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(Path("c.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // A new file gets the mode the umask allows.
  mode_t mask = umask(022);
  // With the mask at 022 a new file gets 0666 less 022, which is 0644, whatever mask the test was
  // started with. The old mask is put back right after.
  WriteOutputText(Path("fresh.json"), "x");
  umask(mask);
  ASSERT_EQ(stat(Path("fresh.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"c.json", "c.json.tmp", "fresh.json", "link.json", "victim"}));
}

// Writers racing for one file, and a reader beside them: every read sees one writer's whole
// content, and every writer succeeds.
TEST_F(Files, ConcurrentWritersNeverShowATornFile) {
  const int kWriters = 32;
  // The length tells the writers apart where the letter does not: writers 0 and 26 both use 'a',
  // but write 20000 and 45922 bytes.
  auto content = [](int i) { return std::string(static_cast<size_t>(20000 + i * 997), static_cast<char>('a' + i % 26)); };
  // Gives the reader a whole file from the start, before any child has written.
  Write(Path("c.json"), content(0));
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    pid_t child = fork();
    if (child == 0) {
      try {
        // Five rounds for each of 32 writers make 160 replacements for the reads to fall between.
        for (int round = 0; round < 5; ++round) WriteOutputText(Path("c.json"), content(i));
      } catch (const FileError&) {
        _exit(3);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  int torn = 0;
  for (int read = 0; read < 300; ++read) {
    std::string seen = Read(Path("c.json"));
    bool whole = false;
    // A read is whole only if it equals one writer's content exactly; a missing, empty or mixed
    // file counts as torn.
    for (int i = 0; i < kWriters; ++i) whole = whole || seen == content(i);
    torn += whole ? 0 : 1;
  }
  int failed = 0;
  for (pid_t child : children) {
    int status = 0;
    // Waiting for every child also means no writer is still at work when the folder is listed
    // below.
    waitpid(child, &status, 0);
    failed += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(Names(), std::vector<std::string>{"c.json"});
}

TEST_F(Files, InputsAreRegularFilesOfABoundedSize) {
  Write(Path("small.json"), "{}");
  // One byte past the bound of 100 used below.
  Write(Path("big.json"), std::string(101, ' '));
  mkfifo(Path("fifo").c_str(), 0644);
  struct Case {
    const char* name;
    std::string path;
    std::string message;
  };
  // Opening a FIFO without a writer normally blocks and /dev/zero never ends, so these cases would
  // hang the test if the file were simply opened and read.
  const Case cases[] = {
      {"an endless device", "/dev/zero", "chart file /dev/zero is not a regular file"},
      {"a FIFO with no writer", Path("fifo"), "chart file " + Path("fifo") + " is not a regular file"},
      {"a folder", dir_, "chart file " + dir_ + " is not a regular file"},
      {"past the bound", Path("big.json"), "chart file " + Path("big.json") + " is larger than 100 bytes"},
      {"missing", Path("none.json"), "cannot open chart file " + Path("none.json") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // The second argument is the name the messages give the file, the third the largest size
      // accepted.
      ReadInputFile(c.path, "chart file", 100);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(ReadInputFile(Path("small.json"), "chart file", 100), "{}");
}

// Standard input may be a pipe, and is bounded too; what is longer than one read comes whole.
TEST_F(Files, StandardInputIsReadToItsBound) {
  struct Case {
    size_t bytes;
    size_t limit;
    bool refused;
  };
  // Each bound is tried exactly full and one byte over. The large pair exceeds the usual pipe
  // capacity, so the data arrives in several reads.
  for (Case c : {Case{100, 100, false}, Case{101, 100, true}, Case{300001, 300001, false}, Case{300002, 300001, true}}) {
    SCOPED_TRACE(c.bytes);
    std::string bytes(c.bytes, 'x');
    // A pattern of period 23 does not line up with reads of a power of two, so a lost or repeated
    // piece changes the content.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    if (child == 0) {
      // With its own copy of the write end open, the child would never see the end of the input.
      close(pipeFds[1]);
      dup2(pipeFds[0], STDIN_FILENO);
      try {
        // The exit code carries the outcome: 0 for equal content, 4 for different content, 3 for
        // the expected refusal and 5 for another message.
        _exit(ReadInputFile("-", "chart file", c.limit) == bytes ? 0 : 4);
      } catch (const FileError& e) {
        _exit(std::string(e.what()) == "chart file (standard input) is larger than " + std::to_string(c.limit) + " bytes" ? 3 : 5);
      }
    }
    close(pipeFds[0]);
    // A pipe's size is not known beforehand, so even the refused cases, one byte over, have to be
    // read to their last byte, and this write can finish.
    ASSERT_EQ(write(pipeFds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Closing the last write end gives the child its end of input; waiting before this would block
    // both processes.
    close(pipeFds[1]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.refused ? 3 : 0);
  }
}

}  // namespace
