#include "platform/foundation/Log.h"

#include <syslog.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>

namespace tarn {
namespace {

std::atomic<LogCapture*> activeCapture{nullptr};
std::mutex consoleMutex;

}  // namespace

namespace log {

void console(std::string_view line) {
  if (LogCapture* capture = activeCapture.load()) {
    capture->recordConsole(line);
    return;
  }
  std::lock_guard lock(consoleMutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

void system(std::string_view line) {
  if (LogCapture* capture = activeCapture.load()) {
    capture->recordSystem(line);
    return;
  }
  const std::string text(line);
  ::syslog(LOG_USER | LOG_NOTICE, "tarn: %s", text.c_str());
}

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
