// Requests checked from their query, and the frames between the supervisor and a worker.
#include "service/job.h"

#include "frontend/errors.h"

#include <gtest/gtest.h>

namespace kdxservice {
namespace {

using Query = std::vector<std::pair<std::string, std::string>>;

// Each query goes through JobFromQuery with a chart as input, and the outcome is compared with the
// case: no exception where error is null, otherwise a UsageError whose text contains the given
// words. Matching a part leaves the rest of the message free to change.
TEST(Job, TheQueryIsCheckedBeforeAWorkerSeesIt) {
  struct Case {
    const char* name;
    Action action;
    Query query;
    const char* error;  // nullptr: accepted
  };
  // A query without a format follows the PNG rules, which is why paper alone is refused. Repeating
  // a key is an error even when both values agree, and the bounds of x are inclusive: 32767 passes
  // as y, 32768 fails as x.
  const Case cases[] = {
      {"nothing", Action::Render, {}, nullptr},
      {"every option", Action::Render, {{"format", "png"}, {"width", "300"}, {"height", "200"}}, nullptr},
      {"pdf paper", Action::Render, {{"format", "pdf"}, {"paper", "letter"}}, nullptr},
      {"format upper case", Action::Render, {{"format", "SVG"}}, nullptr},
      {"unknown format", Action::Render, {{"format", "gif"}}, "unknown format 'gif'"},
      {"paper on png", Action::Render, {{"paper", "a4"}}, "--paper is for PDF and SVG"},
      {"dpi on pdf", Action::Render, {{"format", "pdf"}, {"dpi", "300"}}, "--dpi is for PNG"},
      {"width not a number", Action::Render, {{"width", "1e3"}}, "whole number"},
      {"twice", Action::Render, {{"dpi", "100"}, {"dpi", "100"}}, "twice"},
      {"a file", Action::Render, {{"input", "/etc/passwd"}}, "unknown query parameter 'input'"},
      {"x on render is the data's column", Action::Render, {{"x", "1"}}, "an import option, for data"},
      {"locate", Action::Locate, {{"x", "-5"}, {"y", "32767"}, {"width", "500"}}, nullptr},
      {"locate format", Action::Locate, {{"x", "1"}, {"y", "1"}, {"format", "png"}}, "unknown query parameter"},
      {"locate no x", Action::Locate, {{"y", "1"}}, "needs x and y"},
      {"locate x too far", Action::Locate, {{"x", "32768"}, {"y", "1"}}, "-32768..32767"},
      {"locate x minus only", Action::Locate, {{"x", "-"}, {"y", "1"}}, "-32768..32767"},
      {"locate x spaced", Action::Locate, {{"x", " 1"}, {"y", "1"}}, "-32768..32767"},
      {"import option on a chart", Action::Render, {{"title", "T"}}, "an import option, for data"},
      {"html", Action::Render, {{"format", "html"}, {"width", "640"}}, nullptr},
      {"a file to write", Action::Render, {{"hit-map", "/tmp/m.json"}}, "names a file"},
      {"a file to read", Action::Locate, {{"x", "1"}, {"y", "1"}, {"hit-map", "/etc/passwd"}}, "names a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Job job = JobFromQuery(c.action, Input::Chart, c.query, "{}");
      // Reaching this line means the query was accepted, so a case that expected an error fails
      // here.
      EXPECT_EQ(c.error, nullptr) << "accepted";
      if (c.action == Action::Locate) {
        // An accepted Locate case must list x first, since the expected value is taken from the
        // first pair.
        EXPECT_EQ(job.x, std::stoi(c.query[0].second));
      }
    } catch (const kdxfront::UsageError& e) {
      // Stops before the null pointer could be handed to find when a query is refused
      // unexpectedly.
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

// One job and one answer are encoded, decoded and compared field by field, so a field added to
// either needs a check here as well.
TEST(Job, FramesCarryEveryFieldAndRefuseAShortOne) {
  // With data as input the query is split three ways: x and y become the point, dpi goes to the
  // options and title to the imports. The body is 18 bytes with a NUL at offset 13, so it must
  // travel by length.
  Job job = JobFromQuery(Action::Locate, Input::Data, {{"x", "-7"}, {"y", "12"}, {"dpi", "150"}, {"title", "T"}},
                         std::string("low,high\n1,2\n\0tail", 18));
  std::string frame = EncodeJob(job);
  Job back;
  ASSERT_TRUE(DecodeJob(frame, &back));
  EXPECT_EQ(back.action, Action::Locate);
  EXPECT_EQ(back.input, Input::Data);
  EXPECT_EQ(back.x, -7);
  EXPECT_EQ(back.y, 12);
  EXPECT_EQ(back.options, job.options);
  EXPECT_EQ(back.imports, (std::vector<std::pair<std::string, std::string>>{{"title", "T"}}));
  EXPECT_EQ(back.body, job.body);
  // Tries proper prefixes of 0, 7, 14 and so on bytes; each must be refused. This runs after the
  // field checks because back is reused as the target.
  for (size_t cut = 0; cut < frame.size(); cut += 7) EXPECT_FALSE(DecodeJob(frame.substr(0, cut), &back)) << cut;

  Answer a{400, 8, "", "the chart \"x\" cannot be drawn\n"};
  Answer b;
  ASSERT_TRUE(DecodeAnswer(EncodeAnswer(a), &b));
  EXPECT_EQ(b.status, 400);
  EXPECT_EQ(b.code, 8);
  EXPECT_EQ(b.bytes, a.bytes);
  // The quotes and the newline inside the message come out escaped, and the object itself ends
  // with a newline.
  EXPECT_EQ(ErrorJson(b), "{\"code\":8,\"error\":\"the chart \\\"x\\\" cannot be drawn\\n\",\"status\":400}\n");
}

TEST(Job, AWorkerMapsEachKindOfErrorToItsStatus) {
  struct Case {
    const char* name;
    Input input;
    std::string body;
    int status, code;
    const char* words;
  };
  // Input that cannot be read gives code 0, while a chart the library turns down (low 9 above high
  // 1) carries the library's own status 8. Both are answered with 400.
  const Case cases[] = {
      {"not json", Input::Chart, "[", 400, 0, "the request's chart"},
      {"refused by the library", Input::Chart, R"({"bars": [{"low": 9, "high": 1}]})", 400, 8, "SHOWKDX status 8"},
      {"bad data", Input::Data, "low,high\nq,1\n", 400, 0, "the request's data"},
      {"drawn", Input::Chart, R"({"bars": [{"low": 1, "high": 9, "open": 2, "close": 8}]})", 200, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // RunJob is called directly, so no worker process is needed, and its failures come back as an
    // Answer whose bytes hold the message.
    Answer a = RunJob(JobFromQuery(Action::Render, c.input, {{"format", "wmf"}}, c.body));
    EXPECT_EQ(a.status, c.status) << a.bytes;
    EXPECT_EQ(a.code, c.code);
    if (c.status == 200) {
      EXPECT_EQ(a.mediaType, "image/wmf");
    } else {
      EXPECT_NE(a.bytes.find(c.words), std::string::npos) << a.bytes;
    }
  }
}

}  // namespace
}  // namespace kdxservice
