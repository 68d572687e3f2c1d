// Edit scripts that name controls by field, label or id name, and the listing they come from.
#include "frontend/controls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

// Only the name after a control step's word is replaced by its id; indentation, the remaining
// arguments and lines of other kinds pass through unchanged.
TEST(ControlNames, FieldsLabelsAndIdNamesBecomeIds) {
  struct Case {
    const char* step;
    const char* resolved;
  };
  // Quotes decide between label and field where both exist: "Width" is 721, bare width is 749. A
  // prefix picks among fields of the same name, as bar.depth 750 and axis.depth 706.
  const Case cases[] = {
      {R"(text widthMM "160")", R"(text 721 "160")"},
      {R"(text "Width" "160")", R"(text 721 "160")"},
      {R"(text "width" "160")", R"(text 721 "160")"},  // the label, in any case
      {R"(text width "6")", R"(text 749 "6")"},       // the field: the bar's width
      {R"(text "bar.Z Position" "3")", R"(text 738 "3")"},
      {R"(  click "X Axis")", R"(  click 758)"},      // "X Axis >>" on the button
      {"click ok", "click 1"},
      {"click IDC_HEADER_BARS", "click 764"},
      {R"(text bar.depth "5")", R"(text 750 "5")"},
      {R"(text axis.depth "5")", R"(text 706 "5")"},
      {"expect-checked legendPlace.bottom yes", "expect-checked 777 yes"},
      {R"(expect-text "Label Point Size" "10")", R"(expect-text 771 "10")"},
      {"expect-focus viewAngleH", "expect-focus 727"},
      {R"(text 727 "35")", R"(text 727 "35")"},        // numbers stay
      {R"(expect-caption "Width")", R"(expect-caption "Width")"},  // not a control step
      {"answer yes", "answer yes"},
      {"# click widthMM", "# click widthMM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    std::string out, error;
    ASSERT_TRUE(kdxfront::ResolveControlNames(c.step, &out, &error)) << error;
    // The result ends in a newline although the step had none.
    EXPECT_EQ(out, std::string(c.resolved) + "\n");
  }
}

TEST(ControlNames, UnknownAndAmbiguousNamesAreRefusedWithTheLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"click ok\ntext widthMN \"1\"", "line 2: no control is named 'widthMN' ('kdx edit --controls' lists them)"},
      {"text depth \"5\"", "line 1: 'depth' names several controls: axis.depth (706), bar.depth (750)"},
      {"text \"Width", "line 1: the control's name has no closing quote"},
      {"click header.low", "line 1: no control is named 'header.low' ('kdx edit --controls' lists them)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string out, error;
    EXPECT_FALSE(kdxfront::ResolveControlNames(c.script, &out, &error));
    EXPECT_EQ(error, c.error);
  }
}

// The listing's ids and id names are those of the editor's id header, and every control id of
// the header is listed.
TEST(ControlNames, ListingAgreesWithTheIdHeader) {
  std::ifstream in(KDX_SOURCE_DIR "/edit/KDX_DLG.h");
  std::stringstream text;
  text << in.rdbuf();
  std::map<std::string, int> defined;
  std::regex define(R"(#define (IDC_\w+) (\d+))");
  // A named string, because the regex iterators point into it and would dangle over the temporary
  // that str() returns.
  std::string s = text.str();
  for (std::sregex_iterator it(s.begin(), s.end(), define), end; it != end; ++it)
    defined[(*it)[1]] = std::stoi((*it)[2]);
  // A header that did not open, or a pattern that no longer matches, would leave the map empty and
  // the loops below with little to check.
  ASSERT_GT(defined.size(), 50u);
  // The added newline lets a row or heading at the very start match, since both patterns begin
  // with one.
  std::string listing = "\n" + kdxfront::DescribeControls();
  std::regex row(R"(\n  (\d+) +(IDC_\w+) )");
  std::map<std::string, int> listed;
  for (std::sregex_iterator it(listing.begin(), listing.end(), row), end; it != end; ++it)
    listed[(*it)[2]] = std::stoi((*it)[1]);
  for (const auto& [name, id] : listed) {
    SCOPED_TRACE(name);
    // Checked before the lookup, because operator[] would insert a missing name with id 0.
    ASSERT_TRUE(defined.count(name));
    EXPECT_EQ(defined[name], id);
  }
  // The other direction: a control added to the header but to no dialog's listing fails here.
  for (const auto& [name, id] : defined) {
    if (name == "IDC_POINTER" || name == "IDC_LEGEND_ENTRY_GROUP") continue;  // hidden, and a frame
    SCOPED_TRACE(name);
    EXPECT_TRUE(listed.count(name)) << "not in any dialog's listing";
  }
  for (const char* dialog : {"header:", "axis:", "title:", "legend:", "brush:", "bar:"})
    EXPECT_NE(listing.find(std::string("\n") + dialog), std::string::npos) << dialog;
}

}  // namespace
