/*
 * Checks the two log sinks, console and system, through a capture object and through the real
 * standard error stream. While a capture is alive, lines go into its separate lists, whichever
 * thread logs them. Without one, console lines are written to standard error, or kept back between
 * hold and release.
 */
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tarn {
namespace {

TEST(Log, CaptureRecordsEachSinkSeparatelyInOrder) {
  LogCapture capture;
  log::console("PracticeViewModel.init");
  log::system("Failed to set audio session category.  Error: none");
  log::console("stopwatchSeconds: 3");
  EXPECT_EQ(capture.consoleLines(),
            (std::vector<std::string>{"PracticeViewModel.init", "stopwatchSeconds: 3"}));
  EXPECT_EQ(capture.systemLines(),
            (std::vector<std::string>{"Failed to set audio session category.  Error: none"}));
  EXPECT_TRUE(capture.hasConsoleLine("PracticeViewModel.init"));
  // Matches the entire line, not a prefix, and looks only at the console sink.
  EXPECT_FALSE(capture.hasConsoleLine("PracticeViewModel"));
  EXPECT_FALSE(capture.hasConsoleLine("Failed to set audio session category.  Error: none"));
  capture.clear();
  EXPECT_TRUE(capture.consoleLines().empty());
  EXPECT_TRUE(capture.systemLines().empty());
}

TEST(Log, LinesAreKeptWhole) {
  LogCapture capture;
  // An empty message still counts as a line of its own.
  log::console("");
  log::console("two words\twith a tab");
  EXPECT_EQ(capture.consoleLines(), (std::vector<std::string>{"", "two words\twith a tab"}));
}

TEST(Log, CapturesLinesFromOtherThreads) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) log::console("thread " + std::to_string(t));
    });
  // All writers must finish before the count is read; 4 threads with 100 lines each give 400.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(capture.consoleLines().size(), 400u);
}

TEST(Log, WritesToStandardErrorWhenNotCaptured) {
  ::testing::internal::CaptureStderr();
  log::console("Metronome.init");
  // The sink adds the newline; the caller passes only the text.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Metronome.init\n");
}

TEST(Log, AHeldConsoleWritesItsLinesInOrderWhenReleased) {
  ::testing::internal::CaptureStderr();
  log::holdConsole();
  log::console("PracticeListViewModel.init");
  log::console("MetronomeViewModel.init");
  // Reading the captured text also ends that capture, so a new one has to start before the release
  // to see the held lines.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing is written while held";
  ::testing::internal::CaptureStderr();
  log::releaseConsole();
  // Logged after the release, so it is written directly and must follow the lines that were held.
  log::console("PracticeViewModel.init");
  log::releaseConsole();  // a second release changes nothing
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "PracticeListViewModel.init\nMetronomeViewModel.init\nPracticeViewModel.init\n");

  // A hold that is never released keeps a bounded number of lines, then writes them all.
  ::testing::internal::CaptureStderr();
  log::holdConsole();
  for (std::size_t index = 0; index < log::kHeldConsoleLines; ++index) log::console("x");
  const std::string written = ::testing::internal::GetCapturedStderr();
  // Each line is "x" plus a newline, two bytes, so this size means that reaching the limit wrote
  // every held line without a release.
  EXPECT_EQ(written.size(), 2 * log::kHeldConsoleLines);
  ::testing::internal::CaptureStderr();
  // The full buffer also ended the hold, so this line appears at once.
  log::console("after");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "after\n");
}

TEST(Log, ANewCaptureStartsEmpty) {
  {
    // The first capture must be destroyed before the second is created; its lines must not carry
    // over.
    LogCapture first;
    log::console("first");
  }
  LogCapture second;
  EXPECT_TRUE(second.consoleLines().empty());
}

}  // namespace
}  // namespace tarn
