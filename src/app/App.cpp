/*
 * Builds the app in two stages: a fallible one that makes the container, then a constructor that
 * wires the coordinator, the audio session and the bar appearances and has no way to report
 * failure. The window is assembled later, on request: makeHost() wraps the root view from body()
 * and fills the host's environment before anyone can start it. The root model is created by a
 * callback inside that view, and the app keeps only a weak reference to it, which openURL() uses
 * to find it.
 */
#include "app/App.h"

#include <utility>

#include "app/BarAppearance.h"
#include "app/ContentView.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/Log.h"
#include "practice/PracticeHistorySheetProvider.h"

namespace tarn {

DefaultsResult<std::unique_ptr<App>> App::make(LaunchEnvironment& environment, Options options) {
  auto singletons = Singletons::make(environment, Singletons::Options{options.clock, options.metronomeOutput});
  if (!singletons) return std::move(singletons).error();
  // Plain new, because the constructor is private and std::make_unique could not call it.
  return std::unique_ptr<App>(new App(environment, options, std::move(singletons).value()));
}

DefaultsResult<std::unique_ptr<App>> App::make(LaunchEnvironment& environment) { return make(environment, Options{}); }

App::App(LaunchEnvironment& environment, Options options, std::unique_ptr<Singletons> singletons)
    : environment_(environment), options_(options), singletons_(std::move(singletons)) {
  PracticeViewModel::Services practice;
  // The capture binds to the environment object itself, not to this App, so the callback stays
  // valid for as long as the environment lives.
  practice.makeTickPublisher = [&environment = environment_] { return environment.makeTickPublisher(); };
  coordinator_ = AppCoordinator::make(*singletons_, std::move(practice));
  configureAudioSession();
  configureNavigationBarAppearance();
  BarAppearance::Proxy& proxy = BarAppearance::proxy();
  proxy.tabScrollEdge = BarAppearance::tabBarAppearance();
  proxy.log.push_back(BarAppearance::Proxy::Step::TabScrollEdge);
  proxy.tabStandard = BarAppearance::tabBarAppearance();
  proxy.log.push_back(BarAppearance::Proxy::Step::TabStandard);
}

App::~App() = default;

void App::configureAudioSession() {
  audio::AudioSession& session = audio::AudioSession::shared();
  auto fail = [](const audio::AudioError& error) {
    log::system("Failed to set audio session category.  Error: " + error.message);
  };
  // A refusal here returns before activation is tried and leaves isReceivingRemoteControlEvents_
  // false. The constructor carries on either way, so an audio error does not stop the launch.
  if (auto category = session.setCategory(audio::AudioSession::Category::Playback, audio::AudioSession::Mode::Default,
                                          audio::AudioSession::Options::None);
      !category) {
    fail(category.error());
    return;
  }
  if (auto active = session.setActive(true); !active) {
    fail(active.error());
    return;
  }
  // No remote command is handled anywhere; accepting the events is all there is to it.
  isReceivingRemoteControlEvents_ = true;
}

void App::configureNavigationBarAppearance() {
  using Step = BarAppearance::Proxy::Step;
  using Background = BarAppearance::NavigationBar::Background;
  BarAppearance::Proxy& proxy = BarAppearance::proxy();
  proxy.navigationCompact = BarAppearance::NavigationBar{};
  proxy.log.push_back(Step::NavigationCompact);
  proxy.navigationScrollEdge = BarAppearance::NavigationBar{};
  proxy.log.push_back(Step::NavigationScrollEdge);
  proxy.navigationStandard = BarAppearance::NavigationBar{};
  proxy.log.push_back(Step::NavigationStandard);
  // Configuring comes after all three assignments, and each step is appended to the log, so
  // reordering these lines changes the recorded sequence.
  if (proxy.navigationCompact) proxy.navigationCompact->background = Background::Default;
  proxy.log.push_back(Step::ConfigureCompact);
  if (proxy.navigationScrollEdge) proxy.navigationScrollEdge->background = Background::Transparent;
  proxy.log.push_back(Step::ConfigureScrollEdge);
  proxy.navigationStandard->background = Background::Default;
  proxy.log.push_back(Step::ConfigureStandard);
}

ui::ComponentBody App::body() {
  ContentView root;
  // Captures the raw `this`, so the App must outlive every host built from this body.
  root.viewModel = [this] {
    auto model = std::make_shared<ContentViewModel>(
        *singletons_, PracticeListViewModel::Options{options_.clock, environment_.isUITesting()});
    // Weak, so the view side owns the model; once its last owner lets go, openURL() takes its
    // fallback path again.
    contentViewModel_ = model;
    return model;
  };
  // Copies root into the closure, since the local is gone by the time the body is evaluated.
  return [root](ui::Scope&) { return root.body(); };
}

void App::installEnvironment(ui::Environment& environment) {
  Coordinator::install(environment, coordinator_);
  environment.set<RequestReviewAction>(requestReview_);
  // Holds the coordinator by shared pointer, not through `this`.
  PracticeHistorySheetProvider::install(environment, [coordinator = coordinator_](const Exercise& exercise) {
    return coordinator->practiceHistorySheet(exercise);
  });
}

std::unique_ptr<ui::Host> App::makeHost() {
  auto host = std::make_unique<ui::Host>(body());
  installEnvironment(host->environment());
  return host;
}

void App::openURL(const std::string& url) {
  // The locked pointer keeps the model alive until the call returns.
  if (auto model = contentViewModel_.lock()) {
    model->handleOpenURL(url);
    return;
  }
  log::console("launching app, unhandled url: " + url);
}

}  // namespace tarn
