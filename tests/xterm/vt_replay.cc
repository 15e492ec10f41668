// Feeds files of terminal output, one after another, into the model terminal
// of the frame's tests, once as xterm and once as xterm.js, and prints the
// screens after each as JSON in the form of replay.js: {"xterm": screens,
// "xterm.js": screens}. Usage: vt_replay COLUMNS ROWS FILE...
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vt_screen.h"

namespace {

std::string Screen(const tome::VtScreen& shown, int columns, int rows) {
  std::string json = "[";
  for (int row = 0; row < rows; ++row) {
    json += row ? ",[" : "[";
    for (int col = 0; col < columns; ++col) {
      const tome::VtCell& c = shown.Cell(row, col);
      json += (col ? ",[" : "[") + std::to_string(static_cast<long>(c.ch)) + "," +
              std::to_string(c.foreground) + "," + std::to_string(c.background) + "," +
              std::to_string(c.bold) + "," + std::to_string(c.blink) + "," +
              std::to_string(c.underline) + "," + std::to_string(c.reverse) + "]";
    }
    json += "]";
  }
  return json + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vt_replay COLUMNS ROWS FILE...\n");
    return 2;
  }
  int columns = std::atoi(argv[1]), rows = std::atoi(argv[2]);
  std::vector<std::string> chunks;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "vt_replay: cannot read %s\n", argv[i]);
      return 1;
    }
    chunks.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string json = "{";
  const struct {
    const char* name;
    tome::Emulator emulator;
  } emulators[] = {{"xterm", tome::Emulator::Xterm}, {"xterm.js", tome::Emulator::XtermJs}};
  for (const auto& e : emulators) {
    tome::VtScreen shown(columns, rows, true, e.emulator);
    json += std::string(json.size() > 1 ? "," : "") + "\"" + e.name + "\":[";
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      try {
        shown.Feed(chunks[i]);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "vt_replay: %s\n", error.what());
        return 1;
      }
      json += (i ? "," : "") + Screen(shown, columns, rows);
    }
    json += "]";
  }
  std::puts((json + "}").c_str());
  return 0;
}
