// Shared by the store tests of this folder: a store file in a fresh temporary directory that a
// test can open again (a relaunch: a new UserDefaultsSqlite over the same file), and a fixture
// with the virtual main loop that the stores' queued work runs on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/defaults/UserDefaultsSqlite.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "support/TemporaryDirectory.h"

namespace tarn::testing {

/// The virtual main loop, a store file, and the store opened on it. relaunch() drops the open
/// store and opens the file again, as the next launch of the program would.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() { defaults_ = open(); }

  std::shared_ptr<UserDefaults> open() {
    auto opened = UserDefaultsSqlite::openFile(directory_.path() / "standard.sqlite3");
    EXPECT_TRUE(opened.hasValue()) << (opened ? "" : opened.error().message);
    if (!opened) return nullptr;
    return std::shared_ptr<UserDefaults>(std::move(opened).value());
  }
  /// A new store object over the same file; the old one is closed first.
  std::shared_ptr<UserDefaults>& relaunch() {
    defaults_.reset();
    defaults_ = open();
    return defaults_;
  }
  UserDefaults& defaults() { return *defaults_; }

  /// Runs the queued work, failing the test rather than looping for ever.
  void drain() {
    loop_.setJobLimit(10000);
    loop_.drain();
  }
  Date now() { return loop_.now(); }
  VirtualClock& clock() { return loop_.virtualClock(); }

  VirtualMainLoop loop_;
  TemporaryDirectory directory_;
  std::shared_ptr<UserDefaults> defaults_;
};

}  // namespace tarn::testing
