// The tarn executable: parses the command line and runs the app.
#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "Usage: tarn [options]\n"
    "\n"
    "Tarn, a practice journal with a built-in metronome.\n"
    "\n"
    "Options:\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version") {
      std::cout << "tarn " << TARN_VERSION << "\n";
      return 0;
    }
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
  }
  std::cerr << "tarn: the app is not wired in yet; try --help\n";
  return 1;
}
