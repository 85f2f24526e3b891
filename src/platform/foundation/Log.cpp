/*
 * Passes each line through a chain of stages: the calling thread's silence count drops it, an
 * installed LogCapture records it, and otherwise it goes to standard error or syslog. Console
 * lines have one more stage, a buffer that fills while the console is held and is written out in
 * order on release or when full. The capture pointer is atomic and read without consoleMutex.
 */
#include "platform/foundation/Log.h"

#include <syslog.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <string>
#include <vector>

namespace tarn {
namespace {

std::atomic<LogCapture*> activeCapture{nullptr};
std::mutex consoleMutex;
bool isConsoleHeld = false;            // guarded by consoleMutex
std::vector<std::string> heldLines;    // guarded by consoleMutex

// Requires: consoleMutex held.
void writeConsoleLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

// Requires: consoleMutex held.
void writeHeldLines() {
  for (const std::string& line : heldLines) writeConsoleLine(line);
  heldLines.clear();
  heldLines.shrink_to_fit();
  isConsoleHeld = false;
}

// A depth rather than a flag, so nested Silence objects on one thread keep dropping lines until
// the outermost one ends.
thread_local int silenceDepth = 0;

}  // namespace

namespace log {

void console(std::string_view line) {
  if (silenceDepth > 0) return;
  if (LogCapture* capture = activeCapture.load()) {
    capture->recordConsole(line);
    return;
  }
  std::lock_guard lock(consoleMutex);
  if (isConsoleHeld) {
    heldLines.emplace_back(line);
    // The line that reaches the limit is written with the rest, and writeHeldLines also ends the
    // hold, so the next line goes straight out.
    if (heldLines.size() >= kHeldConsoleLines) writeHeldLines();
    return;
  }
  writeConsoleLine(line);
}

void holdConsole() {
  std::lock_guard lock(consoleMutex);
  isConsoleHeld = true;
}

void releaseConsole() {
  std::lock_guard lock(consoleMutex);
  writeHeldLines();
}

void system(std::string_view line) {
  if (silenceDepth > 0) return;
  if (LogCapture* capture = activeCapture.load()) {
    capture->recordSystem(line);
    return;
  }
  // syslog needs a terminated string, which a string_view does not promise.
  const std::string text(line);
  ::syslog(LOG_USER | LOG_NOTICE, "tarn: %s", text.c_str());
}

Silence::Silence() { ++silenceDepth; }

Silence::~Silence() { --silenceDepth; }

}  // namespace log

LogCapture::LogCapture() {
  LogCapture* expected = nullptr;
  const bool installed = activeCapture.compare_exchange_strong(expected, this);
  assert(installed && "only one LogCapture may be alive at a time");
  (void)installed;
}

LogCapture::~LogCapture() { activeCapture.store(nullptr); }

std::vector<std::string> LogCapture::consoleLines() const {
  std::lock_guard lock(mutex_);
  return console_;
}

std::vector<std::string> LogCapture::systemLines() const {
  std::lock_guard lock(mutex_);
  return system_;
}

bool LogCapture::hasConsoleLine(std::string_view line) const {
  std::lock_guard lock(mutex_);
  return std::find(console_.begin(), console_.end(), line) != console_.end();
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  console_.clear();
  system_.clear();
}

void LogCapture::recordConsole(std::string_view line) {
  std::lock_guard lock(mutex_);
  console_.emplace_back(line);
}

void LogCapture::recordSystem(std::string_view line) {
  std::lock_guard lock(mutex_);
  system_.emplace_back(line);
}

}  // namespace tarn
