// The kdx command end to end, as a hostile or hurried user runs it: outputs over inputs, links,
// devices, concurrent runs, a full disk, endless inputs and loose numbers.
#include "tests/tools/command_fixture.h"

#include "frontend/chartfile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {


// Runs the kdx command through the shell in the fixture's directory and judges it by exit status,
// exact messages and the files left behind. Status 1 stands for a refused or failed run and 2 for
// a wrong command line. Most tests compare the old content afterwards and ask Leftovers for stray
// temporaries, since a failed write must leave what was there untouched. BareInstall reuses the
// same directory for a copied install, to see what the command does when a module is absent.
TEST_F(Command, AnOutputThatIsTheInputIsRefused) {
  const std::string chart = File("c.json");
  // The target is relative, so it resolves beside the link, inside the test's own directory.
  symlink("c.json", (dir_ + "/link.json").c_str());
  struct Case {
    const char* args;
    const char* message;
  };
  // The names differ but the file is the same, so comparing path strings would miss the last two
  // cases. Each message repeats the names as the user typed them.
  const Case cases[] = {
      {"render c.json c.json --format png", "kdx: cannot write c.json: it is the input c.json\n"},
      {"render c.json link.json --format png", "kdx: cannot write link.json: it is the input c.json\n"},
      {"render link.json c.json 300 --format png", "kdx: cannot write c.json: it is the input link.json\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string error;
    EXPECT_EQ(Kdx(c.args, &error), 1);
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(File("c.json"), chart);
  }
  // Documents too, however the output is named.
  symlink("c.json", (dir_ + "/link.pdf").c_str());
  symlink("c.json", (dir_ + "/link.svg").c_str());
  const Case documents[] = {
      {"render c.json link.pdf", "kdx: cannot write link.pdf: it is the input c.json\n"},
      {"render c.json link.svg --paper a4", "kdx: cannot write link.svg: it is the input c.json\n"},
      {"render c.json c.json --format pdf", "kdx: cannot write c.json: it is the input c.json\n"},
      {"render c.json c.json --format svg", "kdx: cannot write c.json: it is the input c.json\n"},
      {"print link.json -o link.pdf", "kdx: cannot write link.pdf: it is the input link.json\n"},
  };
  for (const Case& c : documents) {
    SCOPED_TRACE(c.args);
    std::string error;
    EXPECT_EQ(Kdx(c.args, &error), 1);
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(File("c.json"), chart);
  }
  // Without a format, a .json output is no picture format at all.
  std::string error;
  // This is status 2 rather than 1: the format is missing from the command line, and the run ends
  // before the question of input and output arises.
  EXPECT_EQ(Kdx("render c.json c.json", &error), 2);
  EXPECT_EQ(File("c.json"), chart);
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(Command, AFullDiskLeavesTheOldPictureAndNoTemporary) {
  // Writes past 4 KiB fail as on a full disk; the signal that would end the run is ignored.
  for (const char* out : {"old.png", "old.wmf", "old.pdf", "old.svg"}) {
    SCOPED_TRACE(out);
    Write(out, "old");
    std::string error;
    // The ignored signal is inherited by the command, so the write past the limit returns an error
    // that kdx can report instead of killing it.
    EXPECT_EQ(Kdx(std::string("render c.json ") + out, &error, "trap '' XFSZ; ulimit -f 4;"), 1);
    // Only the beginning is compared, as the system's reason follows the colon.
    EXPECT_NE(error.find(std::string("kdx: cannot write ") + out + ": "), std::string::npos) << error;
    // The old bytes survive only if the output is not truncated before the new picture is
    // complete.
    EXPECT_EQ(File(out), "old");
  }
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(Command, ConcurrentRendersToOnePathLeaveOneWholePicture) {
  std::string runs;
  // Each run asks for its own width, from 200 up to 200 + 10 * 31 = 510, so the file that remains
  // must have a width within the bounds checked below.
  for (int i = 0; i < 32; ++i) runs += "'" KDX_COMMAND "' render c.json out.png " + std::to_string(200 + 10 * i) + " >/dev/null 2>>errors.txt & ";
  // A wait without operands returns 0 whatever the background runs returned, so their failures
  // show only in errors.txt.
  ASSERT_EQ(std::system(("cd '" + dir_ + "' && { " + runs + "wait; }").c_str()), 0);
  EXPECT_EQ(File("errors.txt"), "");
  std::remove((dir_ + "/errors.txt").c_str());
  auto [w, h] = PngSize("out.png");
  EXPECT_GE(w, 200);
  EXPECT_LE(w, 520);
  EXPECT_GT(h, 0);
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(Command, ChartsTooLargeForAPlaceableMetafileAreRefused) {
  struct Case {
    const char* chart;
    const char* message;
  };
  // The messages imply 28.8 units per millimetre with the fraction dropped: 1200 mm gives 34560,
  // and 1138 mm gives 32774 from 32774.4. The largest size that fits is therefore 1137 mm, which
  // is 32745 units.
  const Case cases[] = {
      {R"({"widthMM": 1200})", "kdx: the metafile's width in units would be 34560, outside 1..32767\n"},
      {R"({"heightMM": 1138})", "kdx: the metafile's height in units would be 32774, outside 1..32767\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart);
    Write("big.json", c.chart);
    std::string error;
    EXPECT_EQ(Kdx("render big.json big.wmf", &error), 1);
    EXPECT_EQ(error, c.message);
    EXPECT_FALSE(Exists("big.wmf"));
  }
  Write("edge.json", R"({"widthMM": 1137})");
  EXPECT_EQ(Kdx("render edge.json edge.wmf"), 0) << "32745 units still fit";
}

// The edit is given the link's name, and the test then looks at the link and its target
// separately. Replacing the name itself would turn the link into a regular file and leave the real
// chart unedited.
TEST_F(Command, AnEditedChartBehindALinkIsWrittenThroughWithItsMode) {
  // A freshly created file would get 0644 under a umask of 022, so 0600 afterwards shows that the
  // mode was carried over.
  chmod((dir_ + "/c.json").c_str(), 0600);
  symlink("c.json", (dir_ + "/link.json").c_str());
  Write("steps.txt", "text 727 \"35\"\nclick 1\n");
  ASSERT_EQ(Kdx("edit link.json --script steps.txt"), 0);
  struct stat st;
  // lstat describes the link itself, whereas the stat below follows it to the chart.
  ASSERT_EQ(lstat((dir_ + "/link.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  ASSERT_EQ(stat((dir_ + "/c.json").c_str(), &st), 0);
  // The mask removes the file type bits and keeps the permissions with the setuid, setgid and
  // sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // The 35 typed by the script has to arrive in the target file, not merely in a copy under the
  // link's name.
  EXPECT_EQ(+kdxfront::LoadChartFile(dir_ + "/c.json")->hdr().viewAngleH, 35);
  // The script is an input of the edit, and cannot be its output.
  std::string error;
  EXPECT_EQ(Kdx("edit c.json --script steps.txt --out steps.txt", &error), 1);
  EXPECT_EQ(error, "kdx: cannot write steps.txt: it is the input steps.txt\n");
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(Command, DocumentsBehindALinkAreWrittenThroughWithTheirMode) {
  struct Case {
    const char* args;
    const char* target;
    const char* start;  // how the document begins
  };
  const Case cases[] = {
      {"render c.json link.pdf", "page.pdf", "%PDF-"},
      {"render c.json link.svg", "page.svg", "<?xml"},
      {"print c.json c.json -o link.pdf --paper letter", "pages.pdf", "%PDF-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The link's name is taken from the arguments, so a new case has to write to link.pdf or
    // link.svg.
    std::string link = std::string(c.args).find(".svg") != std::string::npos ? "link.svg" : "link.pdf";
    Write(c.target, "old");
    chmod((dir_ + "/" + c.target).c_str(), 0600);
    // symlink fails on an existing name, and the first and third cases both use link.pdf, for
    // page.pdf and pages.pdf.
    std::remove((dir_ + "/" + link).c_str());
    symlink(c.target, (dir_ + "/" + link).c_str());
    std::string error;
    ASSERT_EQ(Kdx(c.args, &error), 0) << error;
    struct stat st;
    ASSERT_EQ(lstat((dir_ + "/" + link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    ASSERT_EQ(stat((dir_ + "/" + c.target).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // A search from the end that may start only at position 0 is a test for the prefix.
    EXPECT_EQ(File(c.target).rfind(c.start, 0), 0u);
  }
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(Command, DocumentsGoToStandardOutputWithTheReportOnStandardError) {
  struct Case {
    const char* args;
    const char* start;
    const char* report;
  };
  // A single render gets a page of the chart's own size, 150 x 130 mm, while print puts its two
  // charts on two pages of a4 when no paper is named.
  const Case cases[] = {
      {"render c.json - --format pdf", "%PDF-", "standard output: a page of 150 x 130 mm\n"},
      {"render c.json - --format svg", "<?xml", "standard output: a page of 150 x 130 mm\n"},
      {"print c.json c.json -o -", "%PDF-", "standard output: 2 pages of a4 paper\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string error, output;
    ASSERT_EQ(Kdx(c.args, &error, "", &output), 0) << error;
    // The document must start at the very first byte; a report line printed ahead of it on
    // standard output would spoil it for the next program in a pipe.
    EXPECT_EQ(output.rfind(c.start, 0), 0u);
    EXPECT_EQ(error, c.report);
  }
  EXPECT_EQ(Leftovers(), 0);
}

// Sixteen editors replace the same chart while a reader loads it forty times in a row. A chart
// written in place could be read half finished, which would put a message into reads.txt.
TEST_F(Command, ConcurrentEditsAllSucceedAndReadersSeeWholeCharts) {
  Write("steps.txt", "text 727 \"35\"\nclick 1\n");
  std::string runs;
  for (int i = 0; i < 16; ++i) runs += "'" KDX_COMMAND "' edit c.json --script steps.txt >/dev/null 2>>errors.txt & ";
  // A reader beside the editors: every chart it reads must load.
  std::string reader = "for i in $(seq 40); do '" KDX_COMMAND "' print c.json >/dev/null 2>>reads.txt; done & ";
  // As the closing wait hides the status of the background runs, the two logs are the real result,
  // and both must be empty.
  ASSERT_EQ(std::system(("cd '" + dir_ + "' && { " + runs + reader + "wait; }").c_str()), 0);
  EXPECT_EQ(File("errors.txt"), "");
  EXPECT_EQ(File("reads.txt"), "");
  std::remove((dir_ + "/errors.txt").c_str());
  std::remove((dir_ + "/reads.txt").c_str());
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(Command, NewReplacesAChartOnlyWhenToldAndNeverADevice) {
  const std::string chart = File("c.json");
  std::string error;
  // An existing chart is refused with status 1, while the misspelt option below is a wrong command
  // line with status 2. Neither may touch the file.
  EXPECT_EQ(Kdx("new c.json", &error), 1);
  EXPECT_EQ(error, "kdx: c.json exists; give --force to replace it\n");
  EXPECT_EQ(File("c.json"), chart);
  EXPECT_EQ(Kdx("new c.json --forse", &error), 2) << "a wrong command line";
  EXPECT_EQ(error, "kdx new: The following argument was not expected: --forse; 'kdx help new' lists its options\n");
  EXPECT_EQ(Kdx("new c.json --force"), 0);
  // The forced run must really have replaced the content, or the refusals above would prove
  // little.
  EXPECT_NE(File("c.json"), chart);
  EXPECT_EQ(Kdx("new fresh.json"), 0);
  EXPECT_EQ(kdxfront::LoadChartFile(dir_ + "/fresh.json")->hdr().barCount, 0);
  // Making a device node takes privileges, so this part runs only where mknod succeeds. --force
  // covers regular files and does not extend to a device.
  if (mknod((dir_ + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    EXPECT_EQ(Kdx("new full --force", &error), 1);
    EXPECT_EQ(error, "kdx: cannot write full: not a regular file\n");
    struct stat st;
    // lstat shows that the name still belongs to the device and that no regular file was moved
    // over it.
    ASSERT_EQ(lstat((dir_ + "/full").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

TEST_F(Command, EndlessInputsAreRefusedAtOnce) {
  // Nobody writes to this pipe, so simply opening it for reading would block. The command has to
  // look at the kind of file before it opens or reads it.
  mkfifo((dir_ + "/fifo.json").c_str(), 0644);
  struct Case {
    const char* args;
    const char* message;
  };
  // Each way of naming an input has its own wording, but all end with status 1.
  const Case cases[] = {
      {"print /dev/zero", "kdx: input /dev/zero is not a regular file\n"},
      {"render fifo.json out.png", "kdx: chart file fifo.json is not a regular file\n"},
      {"edit c.json --script /dev/zero", "kdx: script /dev/zero is not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string error;
    // A hang would end at the timeout with its own status.
    EXPECT_EQ(Kdx(c.args, &error, "timeout 20"), 1);
    EXPECT_EQ(error, c.message);
  }
}

TEST_F(Command, NumbersOnTheCommandLineAreWholeNumbersInRange) {
  struct Case {
    const char* args;
    const char* message;
  };
  // The whole argument must be digits with an optional minus: a trailing letter, an exponent, a
  // leading blank and a plus sign are refused. The quotes around ' 300' keep the shell from
  // dropping the blank. The last number is beyond 64 bits and must be reported as out of range,
  // not wrapped into it. The width is given by position, yet the message calls it --width.
  const Case cases[] = {
      {"locate c.json abc def", "kdx locate: x must be a whole number in -32768..32767, not 'abc'\n"},
      {"locate c.json 10 4e2", "kdx locate: y must be a whole number in -32768..32767, not '4e2'\n"},
      {"locate c.json 40000 1", "kdx locate: x must be a whole number in -32768..32767, not '40000'\n"},
      {"render c.json out.png 300abc", "kdx render: --width must be a whole number in 1..8000, not '300abc'\n"},
      {"render c.json out.png ' 300'", "kdx render: --width must be a whole number in 1..8000, not ' 300'\n"},
      {"render c.json out.png +300", "kdx render: --width must be a whole number in 1..8000, not '+300'\n"},
      {"render c.json out.png 8001", "kdx render: --width must be a whole number in 1..8000, not '8001'\n"},
      {"render c.json out.png 99999999999999999999", "kdx render: --width must be a whole number in 1..8000, not "
                                                     "'99999999999999999999'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string error;
    EXPECT_EQ(Kdx(c.args, &error), 2) << "a wrong command line";
    EXPECT_EQ(error, c.message);
    EXPECT_FALSE(Exists("out.png"));
  }
  // A negative coordinate must be taken as a number and not as an unknown option.
  EXPECT_EQ(Kdx("locate c.json -5 0"), 0);
}

// kdx and its two libraries in the install's layout, without any module: kdx finds its libraries
// where the install puts them, and only there.
class BareInstall : public Command {
 protected:
  // The base class has to run first, because the paths below are built from dir_.
  void SetUp() override {
    Command::SetUp();
    lib_ = dir_ + "/bare/bin/" KDX_LIB_FROM_BIN;
    // cp -L copies the files that links point to, so the bare install does not lead back into the
    // build directory.
    ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/bare/bin' '" + lib_ + "' && cp -L '" KDX_COMMAND "' '" + dir_ +
                           "/bare/bin/' && cp -L '" + bin_ + "/libwin16.so.1' '" + bin_ + "/libkdx.so.1' '" + lib_ + "/'")
                              .c_str()),
              0);
  }
  // Runs the copied kdx, not the built one, with LD_LIBRARY_PATH unset so that the loader cannot
  // pick up libraries from elsewhere. The returned number is the exit status, or 128 plus the
  // signal's number if the run was killed.
  int Run(const std::string& args, std::string* error) {
    std::string command = "cd '" + dir_ + "' && env -u LD_LIBRARY_PATH '" + dir_ + "/bare/bin/kdx' " + args +
                          " >/dev/null 2>err.txt";
    int status = std::system(command.c_str());
    *error = File("err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Takes everything before the last slash, the directory that holds the built command, its
  // libraries and the service module.
  const std::string bin_ = std::string(KDX_COMMAND).substr(0, std::string(KDX_COMMAND).find_last_of('/'));
  std::string lib_;
};

// An install that lost the vector printer's module still renders PNGs and refuses PDF and SVG
// with a message, writing nothing.
TEST_F(BareInstall, AMissingVectorModuleIsAClearError) {
  std::string error;
  // The PNG comes first to show that the bare install works at all; the failures after it are then
  // due to the missing module.
  EXPECT_EQ(Run("render c.json out.png", &error), 0) << error;
  for (const char* out : {"out.pdf", "out.svg"}) {
    SCOPED_TRACE(out);
    EXPECT_EQ(Run(std::string("render c.json ") + out, &error), 1);
    EXPECT_NE(error.find("printer is not available"), std::string::npos) << error;
    EXPECT_EQ(access((dir_ + "/" + out).c_str(), F_OK), -1);
  }
  EXPECT_EQ(Run("print c.json c.json -o book.pdf", &error), 1);
  EXPECT_NE(error.find("printer is not available"), std::string::npos) << error;
}

// kdx serve runs from its module, which the install keeps in lib/kdx; without it the command
// says so and the other commands do not miss it.
TEST_F(BareInstall, TheServiceComesFromItsModule) {
  std::string error;
  // The message lists both places that were searched, beside kdx and in the kdx folder under the
  // library directory, so the expected text is built from this test's own paths.
  EXPECT_EQ(Run("serve --listen 127.0.0.1:0", &error), 1);
  EXPECT_EQ(error, "kdx: the service is not installed (no libkdx-service.so beside kdx or in " + dir_ + "/bare/bin/" +
                       KDX_LIB_FROM_BIN "/kdx)\n");
  EXPECT_EQ(Run("render c.json out.png", &error), 0) << error;
  // From here on the module is in the second of those places, and the same command gets past
  // loading it.
  ASSERT_EQ(std::system(("mkdir -p '" + lib_ + "/kdx' && cp '" + bin_ + "/libkdx-service.so' '" + lib_ + "/kdx/'").c_str()), 0);
  // The service's own refusal of the address, as kdx serve has always printed it.
  EXPECT_EQ(Run("serve --listen nohost", &error), 2);
  EXPECT_EQ(error, "kdx serve: --listen takes HOST:PORT with HOST an address (127.0.0.1, [::1]), not 'nohost'\n");
}

}  // namespace
