#include "platform/web/HostBridge.h"

#include <cassert>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tarn::web {
namespace {

// The value each action takes (docs/ui-snapshot.md); none when the value fits.
std::optional<std::string> valueError(const ui::Event& event) {
  const ui::Value& value = event.value;
  const std::string name(ui::actionName(event.action));
  switch (event.action) {
    case ui::Action::Tap:
    case ui::Action::LongPress:
    case ui::Action::Submit:
    case ui::Action::Focus:
    case ui::Action::Blur:
    case ui::Action::Delete:
    case ui::Action::Back:
    case ui::Action::Dismiss:
    case ui::Action::Confirm:
      if (value.is_null()) return std::nullopt;
      return "'" + name + "' takes no value";
    case ui::Action::Press:
    case ui::Action::SetExpanded:
      if (value.is_boolean()) return std::nullopt;
      return "'" + name + "' takes true or false";
    case ui::Action::Toggle:
      if (value.is_boolean() || value.is_null()) return std::nullopt;
      return "'toggle' takes true, false or null";
    case ui::Action::SetText:
    case ui::Action::OpenLink:
      if (value.is_string()) return std::nullopt;
      return "'" + name + "' takes a string";
    case ui::Action::Select:
      if (value.is_number_integer()) return std::nullopt;
      return "'select' takes a whole number";
    case ui::Action::Swipe:
      if (value == "reveal" || value == "full" || value == "close") return std::nullopt;
      return R"('swipe' takes "reveal", "full" or "close")";
  }
  return std::nullopt;
}

std::string withoutPrefix(std::string message) {
  constexpr std::string_view kPrefix = "event: ";
  if (message.rfind(kPrefix, 0) == 0) message.erase(0, kPrefix.size());
  return message;
}

}  // namespace

HostBridge::HostBridge(ui::Host& host, MainQueue& queue) : host_(host), queue_(queue) {}

void HostBridge::publishTo(SnapshotHub& hub) {
  assert(queue_.isCurrent() && "publishTo runs on the main queue");
  assert(host_.isStarted() && "start the Host before connecting it to the page");
  renderer_ = host_.addUpdateRenderer([this, &hub](const ui::Host::Update& update) {
    const auto version = static_cast<std::uint64_t>(update.version);
    // The hub only takes newer versions; a repeat of the one it has changes nothing for the page.
    if (version <= hub.latest().version) return;
    Snapshot next;
    next.version = version;
    next.json = update.text;
    // The Host's patch names the version just before; a stream that has that one takes it.
    if (update.patch && static_cast<std::uint64_t>(update.base) == hub.latest().version) {
      next.patch = update.patch;
      next.base = static_cast<std::uint64_t>(update.base);
    }
    hub.publish(std::move(next));
    publishedVersion_.store(version);
  });
}

void HostBridge::deliver(nlohmann::json event, Reply reply) {
  const std::string text = event.dump();
  std::variant<ui::Event, std::string> parsed = ui::Event::parse(std::string_view(text));
  if (const std::string* error = std::get_if<std::string>(&parsed)) {
    reply({EventOutcome::Kind::Rejected, publishedVersion_.load(), "malformed event: " + withoutPrefix(*error), std::nullopt});
    return;
  }
  if (std::optional<std::string> error = valueError(std::get<ui::Event>(parsed))) {
    reply({EventOutcome::Kind::Rejected, publishedVersion_.load(), "malformed event: " + *error, std::nullopt});
    return;
  }
  queue_.async([&host = host_, parsedEvent = std::get<ui::Event>(std::move(parsed)), reply = std::move(reply)] {
    const auto started = std::chrono::steady_clock::now();
    host.dispatch(parsedEvent);
    // The rebuild after the event runs now, in this job, so the answer names the version that
    // shows the event, however busy the queue is with other work.
    host.flush();
    const std::chrono::duration<double, std::milli> work = std::chrono::steady_clock::now() - started;
    reply({EventOutcome::Kind::Applied, static_cast<std::uint64_t>(host.version()), "", work.count()});
  });
}

void HostBridge::setColorScheme(ui::ColorScheme scheme) {
  queue_.async([&host = host_, scheme] { host.setColorScheme(scheme); });
}

}  // namespace tarn::web
