// Log: the program's two log sinks. The console sink takes the plain lines the system prints
// (no levels: "PracticeViewModel.init"); it writes them to standard error, so standard output
// stays free for what the program tells its user. While held (main() holds it during start-up,
// until its address is printed) the console keeps its lines and writes them, in order, when
// released. The system sink writes to the system log (syslog). Tests capture either sink with a
// LogCapture. Any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

namespace log {

/// Writes one line to the console sink.
void console(std::string_view line);
/// Writes one line to the system log.
void system(std::string_view line);

/// Keeps the console's lines instead of writing them, up to kHeldConsoleLines (after that they
/// are written again as they come, the kept ones first). A capture still takes every line.
void holdConsole();
/// Writes the kept lines, in order, and every later one as it comes. Without a hold, nothing.
void releaseConsole();
inline constexpr std::size_t kHeldConsoleLines = 10000;

/// While alive, the lines this thread sends to either sink are dropped (the UI Host's check
/// build runs bodies a second time, and their lines were already written once).
class Silence {
 public:
  Silence();
  ~Silence();
  Silence(const Silence&) = delete;
  Silence& operator=(const Silence&) = delete;
};

}  // namespace log

/// While alive, every line sent to the sinks is recorded here instead of being written out.
/// One capture at a time; a second one while the first lives is a bug (asserted).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> consoleLines() const;
  std::vector<std::string> systemLines() const;
  /// True when some console line equals `line` exactly.
  bool hasConsoleLine(std::string_view line) const;
  void clear();

  // Called by the sinks.
  void recordConsole(std::string_view line);
  void recordSystem(std::string_view line);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> console_;
  std::vector<std::string> system_;
};

}  // namespace tarn
