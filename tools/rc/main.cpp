// kdxrc SCRIPT OUTPUT: compiles a resource script into the C++ source of KDX's resource table.
#include "tools/rc/emit.h"
#include "tools/rc/script.h"

#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kdxrc SCRIPT.rc OUTPUT.cpp\n";
    return 2;
  }
  const std::string script = argv[1];
  const std::string output = argv[2];
  std::string source;
  try {
    source = rc::EmitResourceTable(rc::CompileScript(script), script.substr(script.find_last_of('/') + 1));
  } catch (const rc::RcError& e) {
    std::cerr << "kdxrc: " << e.what() << "\n";
    std::remove(output.c_str());
    return 1;
  }
  // Written beside the target and renamed, so a failed write never leaves half a table.
  const std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) {
      std::cerr << "kdxrc: " << temporary << ": cannot write\n";
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::cerr << "kdxrc: " << output << ": cannot write\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
