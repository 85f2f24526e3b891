// App: the program's entry object and the owner of the two process-wide objects, the Singletons
// container and the Coordinator. App::make runs the whole start-up, in this order, on the main
// thread, before any view exists:
//   1. the container (the user-defaults store, the daily log, the items, the history, the
//      metronome - which sets the audio session to playback mixed with others - and the notes);
//   2. the Coordinator over it;
//   3. the audio session again: playback without options (no longer mixed), activated, and
//      remote-control events accepted; a refusal of either call skips the rest and writes
//      "Failed to set audio session category.  Error: " and the error to the system log;
//   4. the navigation bars' appearances; 5. the tab bar's (scroll edge, then standard).
// Then makeHost() gives the window: a ui Host over the root ContentView, with the Coordinator,
// the rating-prompt action and the practice screen's history sheet in its environment.
//
// Use from main() (after the main loop is installed):
//     tarn::LaunchEnvironment::configureShared({arguments, dataDirectory});
//     auto app = tarn::App::make(tarn::LaunchEnvironment::shared());
//     if (!app) { report app.error().message; exit 1; }
//     std::unique_ptr<tarn::ui::Host> host = app.value()->makeHost();
//     host->start();   // builds the tabs; the daily log is pruned as they appear
// Keep `app` alive for as long as the host and the main loop run; destroy the host first.
//
// The only failure is a user-defaults store that cannot be opened (its error, nothing built).
// Main thread. Needs an installed main loop (RunLoop or VirtualMainLoop) for its whole life.
#pragma once

#include <memory>
#include <string>

#include "app/AppCoordinator.h"
#include "app/ContentViewModel.h"
#include "model/LaunchEnvironment.h"
#include "platform/audio/AudioEngine.h"
#include "platform/defaults/DefaultsError.h"
#include "platform/foundation/Clock.h"
#include "platform/store/RequestReviewAction.h"
#include "platform/ui/Host.h"
#include "services/Singletons.h"

namespace tarn {

class App {
 public:
  struct Options {
    /// "Now" of the stores, the practice list and the metronome (a virtual clock in tests).
    /// Requires: outlives the app.
    const Clock* clock = &Clock::system();
    /// The metronome's output: the machine's in the program, Offline in tests.
    audio::OutputChoice metronomeOutput = audio::OutputChoice::System;
  };

  /// Runs start-up steps 1 to 5 over `environment` (its launch arguments decide UI_TESTING, its
  /// shared store is opened). Requires: `environment` outlives the app.
  [[nodiscard]] static DefaultsResult<std::unique_ptr<App>> make(LaunchEnvironment& environment, Options options);
  /// make() with the default options: the system clock and the machine's audio output.
  [[nodiscard]] static DefaultsResult<std::unique_ptr<App>> make(LaunchEnvironment& environment);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  /// The window's root view: ContentView, whose model is made on first install.
  ui::ComponentBody body();
  /// Puts the Coordinator, the rating-prompt action and the history-sheet provider into
  /// `environment` (under the types the views read them by).
  void installEnvironment(ui::Environment& environment);
  /// A Host over body() with installEnvironment done; not started.
  std::unique_ptr<ui::Host> makeHost();

  /// A URL opened into the app: handed to the root model, which logs it (before the root is
  /// installed it is logged the same way).
  void openURL(const std::string& url);

  const Singletons& singletons() const { return *singletons_; }
  const std::shared_ptr<AppCoordinator>& coordinator() const { return coordinator_; }
  RequestReviewAction& requestReview() { return *requestReview_; }
  /// Whether step 3 reached the acceptance of remote-control events.
  bool isReceivingRemoteControlEvents() const { return isReceivingRemoteControlEvents_; }
  /// The root model, once the root view has been installed.
  std::shared_ptr<ContentViewModel> contentViewModel() const { return contentViewModel_.lock(); }

 private:
  App(LaunchEnvironment& environment, Options options, std::unique_ptr<Singletons> singletons);
  void configureAudioSession();
  static void configureNavigationBarAppearance();

  LaunchEnvironment& environment_;
  const Options options_;
  // The coordinator and the root refer to the container: it goes last.
  std::unique_ptr<Singletons> singletons_;
  std::shared_ptr<AppCoordinator> coordinator_;
  std::shared_ptr<RequestReviewAction> requestReview_ = std::make_shared<RequestReviewAction>();
  std::weak_ptr<ContentViewModel> contentViewModel_;
  bool isReceivingRemoteControlEvents_ = false;
};

}  // namespace tarn
