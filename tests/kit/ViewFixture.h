// The kit tests' shared set-up: a virtual main loop, a Host over whatever view a test shows, and
// the ui TestDriver over that Host, plus a journal that the controls' actions write lines into.
// Header-only; main thread.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/Host.h"
#include "platform/ui/TestDriver.h"

namespace tarn::testing {

struct ViewFixture : ::testing::Test {
  VirtualMainLoop loop;
  std::vector<std::string> journal;
  std::function<ui::Node()> view;
  std::unique_ptr<ui::Host> host;
  std::unique_ptr<ui::TestDriver> driver;

  /// Shows `body` in a new Host and returns its driver.
  ui::TestDriver& show(std::function<ui::Node()> body) {
    view = std::move(body);
    host = std::make_unique<ui::Host>([this](ui::Scope&) { return view(); });
    driver = std::make_unique<ui::TestDriver>(*host);
    return *driver;
  }
  /// An action that writes `line` into the journal.
  std::function<void()> note(std::string line) {
    return [this, line] { journal.push_back(line); };
  }
};

}  // namespace tarn::testing
