// assetc: compiles the game's fonts (BDF) and pictures (XPM) into a C++ source file.
//
//   assetc --output FILE.cpp --system-font NAME INPUT.bdf... INPUT.xpm...
//
// Every input is checked strictly; the first fault is printed as "file:line: message" and the
// program exits with status 1 without writing the output.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bdf_reader.h"
#include "cpp_writer.h"
#include "xpm_reader.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw talvo::assetc::AssetError(path, 0, "cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool EndsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int Usage() {
  std::cerr << "usage: assetc --output FILE.cpp --system-font NAME INPUT.bdf... INPUT.xpm...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, system_font;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--output" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--system-font" && i + 1 < argc) {
      system_font = argv[++i];
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      inputs.push_back(arg);
    }
  }
  if (output.empty() || system_font.empty()) return Usage();

  try {
    std::vector<talvo::assetc::FontData> fonts;
    std::vector<talvo::assetc::PictureData> pictures;
    for (const std::string& path : inputs) {
      if (EndsWith(path, ".bdf")) {
        fonts.push_back(talvo::assetc::ParseBdf(ReadFile(path), path));
      } else if (EndsWith(path, ".xpm")) {
        pictures.push_back(talvo::assetc::ParseXpm(ReadFile(path), path));
      } else {
        throw talvo::assetc::AssetError(path, 0, "neither a .bdf font nor an .xpm picture");
      }
    }
    std::string cpp = talvo::assetc::GenerateCpp(fonts, pictures, system_font);
    // Write beside the target and rename, so that a failed run never leaves half a file.
    std::string temp = output + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << cpp;
      if (!out.flush()) throw talvo::assetc::AssetError(temp, 0, "cannot write the output");
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0)
      throw talvo::assetc::AssetError(output, 0, "cannot replace the output");
  } catch (const talvo::assetc::AssetError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
