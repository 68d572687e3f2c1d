// The font mapper's answers kept between runs of kdx: a run that takes them loads no fontconfig
// and draws what fontconfig's own answers draw; a change to anything fontconfig read, and it is
// asked again.
#include "tests/tools/command_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

class FontAnswers : public Command {
 protected:
  // Renders c.json into `out` in a home of the test's own; true when fontconfig was loaded.
  bool Render(const std::string& out, const std::string& settings = "") {
    std::string error;
    const std::string prefix = "env -u KDX_FONT_CACHE -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME='" + dir_ +
                               "/home' LD_DEBUG=files " + settings;
    EXPECT_EQ(Kdx("render c.json " + out, &error, prefix), 0) << error;
    EXPECT_EQ(File(out), File("reference.png")) << "the picture of fontconfig's answers";
    return error.find("libfontconfig.so.1") != std::string::npos;
  }
  std::string Answers() const { return Read(dir_ + "/home/.cache/kdx/font-answers"); }
};

TEST_F(FontAnswers, AreKeptUntilWhatFontconfigReadChanges) {
  ASSERT_EQ(mkdir((dir_ + "/home").c_str(), 0700), 0);
  std::string error;
  ASSERT_EQ(Kdx("render c.json reference.png", &error, "KDX_FONT_CACHE=0 HOME='" + dir_ + "/home'"), 0) << error;
  EXPECT_FALSE(Exists("home/.cache")) << "KDX_FONT_CACHE=0 writes nothing";

  EXPECT_TRUE(Render("first.png"));
  EXPECT_NE(Answers().find("\nanswer Arial\t"), std::string::npos) << Answers();
  EXPECT_FALSE(Render("second.png")) << "the kept answers serve";
  EXPECT_TRUE(Render("user.png", "FONTCONFIG_FILE=fonts.conf")) << "a configuration of the user's own is always read";

  struct Case {
    const char* name;
    std::string change;  // a shell command run in the test's folder
    std::string settings;
  };
  const Case cases[] = {
      // A cache folder: a font folder would have fontconfig write a cache of it in the system's.
      {"a folder fontconfig looked for appears", "mkdir -p home/.cache/fontconfig", ""},
      {"a folder fontconfig read changes", "touch -d '2001-02-03 04:05:06' home/.cache/fontconfig", ""},
      {"the file lost its end", "sed -i '$d' home/.cache/kdx/font-answers", ""},
      {"another setting names the folders", "true", "XDG_DATA_HOME='" + dir_ + "/home/data'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("cd '" + dir_ + "' && " + c.change).c_str()), 0);
    EXPECT_TRUE(Render("changed.png", c.settings)) << "fontconfig is asked again";
    EXPECT_FALSE(Render("again.png", c.settings)) << "and its new answers kept";
  }
}

}  // namespace
