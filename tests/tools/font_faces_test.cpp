// Realised fonts kept between runs of kdx: a run that takes them opens no FreeType and draws the
// bytes FreeType draws; a kept font that is damaged, or whose font file changed, is made again.
#include "tests/tools/command_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

class FontFaces : public Command {
 protected:
  // Renders c.json into `out` in a home of the test's own; true when FreeType was loaded.
  bool Render(const std::string& out, const std::string& settings = "", const std::string& reference = "") {
    std::string error;
    const std::string prefix = "env -u KDX_FONT_CACHE -u XDG_CACHE_HOME HOME='" + dir_ + "/home' LD_DEBUG=files SOURCE_DATE_EPOCH=1 " + settings;
    EXPECT_EQ(Kdx("render c.json " + out, &error, prefix), 0) << error;
    const std::string ref = reference.empty() ? "reference" + out.substr(out.rfind('.')) : reference;
    EXPECT_TRUE(File(out) == File(ref)) << out << ": not the bytes of fonts made by FreeType";
    return error.find("file=libfreetype.so.6") != std::string::npos;
  }
  void Reference(const std::string& out, const std::string& settings = "") {
    std::string error;
    ASSERT_EQ(Kdx("render c.json " + out, &error, "KDX_FONT_CACHE=0 SOURCE_DATE_EPOCH=1 HOME='" + dir_ + "/home' " + settings), 0) << error;
  }
  // The kept fonts' files by name and inode: a font written again is a new file.
  std::string Listing() {
    Shell("ls -i home/.cache/kdx/faces > listing.txt");
    return File("listing.txt");
  }
  void Shell(const std::string& command) { ASSERT_EQ(std::system(("cd '" + dir_ + "' && " + command).c_str()), 0); }
};

TEST_F(FontFaces, AreKeptAndServeUntilDamagedOrTheirFileChanges) {
  ASSERT_EQ(mkdir((dir_ + "/home").c_str(), 0700), 0);
  Reference("reference.png");
  Reference("reference.pdf");
  EXPECT_FALSE(Exists("home/.cache")) << "KDX_FONT_CACHE=0 writes nothing";

  EXPECT_TRUE(Render("first.png"));
  EXPECT_FALSE(Render("second.png")) << "the kept fonts serve";
  const std::string faces = "home/.cache/kdx/faces";
  struct Damage {
    const char* name;
    std::string change;  // a shell command run in the test's folder
  };
  const Damage damages[] = {
      {"the last byte lost", "for f in " + faces + "/*; do truncate -s -1 $f; done"},
      {"a byte changed", "for f in " + faces + "/*; do printf X | dd of=$f bs=1 seek=300 conv=notrunc status=none; done"},
      {"emptied", "for f in " + faces + "/*; do : > $f; done"},
      {"two fonts swapped", "set -- " + faces + "/*; mv $1 t && mv $2 $1 && mv t $2"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    Shell(d.change);
    EXPECT_TRUE(Render("damaged.png")) << "a damaged font is made again";
    EXPECT_FALSE(Render("again.png")) << "and kept again";
  }

  // The printer realises fonts at its own resolution and embeds their faces: the same bytes.
  Render("first.pdf");
  Render("second.pdf");

  // A font file of the test's own, through a configuration that finds only it.
  Shell("mkdir fonts && cp \"$(fc-match -f '%{file}' 'Liberation Sans')\" fonts/ && printf '<fontconfig><dir>%s/fonts</dir>"
        "<cachedir>%s/fc</cachedir></fontconfig>' \"$PWD\" \"$PWD\" > fonts.conf");
  // fontconfig itself loads FreeType, so here a font made again shows as its kept file replaced.
  const std::string own = "FONTCONFIG_FILE='" + dir_ + "/fonts.conf'";
  Reference("own.png", own);
  Render("own1.png", own, "own.png");
  const std::string kept = Listing();
  Render("own2.png", own, "own.png");
  EXPECT_EQ(Listing(), kept) << "the kept fonts serve";
  Shell("touch -d '2001-02-03 04:05:06' fonts/*");
  Render("own3.png", own, "own.png");
  EXPECT_NE(Listing(), kept) << "a changed font file is read again";
}

}  // namespace
