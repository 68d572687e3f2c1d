// The kdx command run as a user runs it, in a folder of its own: its exit status, what it printed
// and what it left in the folder.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class Command : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "kdx_command_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Write("c.json", Read(std::string(KDX_SOURCE_DIR) + "/examples/twenty_bars.json"));
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Runs `kdx ARGS` in the test's folder through the shell; the exit status, with standard
  // error in `error` and standard output in `output`.
  int Kdx(const std::string& args, std::string* error = nullptr, const std::string& prefix = "",
          std::string* output = nullptr) {
    std::string command = "cd '" + dir_ + "' && " + prefix + " '" KDX_COMMAND "' " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    if (error) *error = Read(dir_ + "/err.txt");
    if (output) *output = Read(dir_ + "/out.txt");
    std::remove((dir_ + "/out.txt").c_str());
    std::remove((dir_ + "/err.txt").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  std::string File(const std::string& name) const { return Read(dir_ + "/" + name); }
  bool Exists(const std::string& name) const {
    struct stat st;
    return lstat((dir_ + "/" + name).c_str(), &st) == 0;
  }
  // Hidden temporaries left in the folder.
  int Leftovers() const {
    std::string listing = "ls -A '" + dir_ + "' | grep -c '^\\.' > '" + dir_ + "/../kdx_count.txt'";
    std::system(listing.c_str());
    int n = std::atoi(Read(dir_ + "/../kdx_count.txt").c_str());
    std::remove((dir_ + "/../kdx_count.txt").c_str());
    return n;
  }
  // Width and height of a PNG an independent reader takes whole, or 0 x 0.
  std::pair<int, int> PngSize(const std::string& name) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::string path = dir_ + "/" + name;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {0, 0};
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    bool whole = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return whole ? std::pair<int, int>(image.width, image.height) : std::pair<int, int>(0, 0);
  }
  std::string dir_;
};
