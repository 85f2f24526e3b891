// Scope: what a component's body gets while the Host builds it: view state kept per node
// identity, view models the component owns, the environment and the colour scheme.
//
//     ui::Component("ArchiveSection", [model](ui::Scope& scope) {
//         auto isExpanded = scope.state<bool>("isExpanded", false);
//         auto owned = scope.stateObject<NotesViewModel>("model", [&] { return make(...); });
//         ...
//     })
//
// State and owned objects live as long as the component's identity stays in the tree (hidden
// content of a tab or under a pushed screen counts as in the tree); when the identity leaves, they
// are released (owned view models first, then the revealed content appears). Reading a state
// value inside a body notes the read, and writing it notes a change (ChangeTracker), so the Host
// rebuilds after the job the components that read it. What an owned object's make() reads is not
// recorded (it runs once); an observable object the component owns or looks up is observed as a
// whole, so its unpublished changes (sendObjectWillChange) rebuild the component too.
// Only during the body's run, on the main thread. A name used with two types is a bug (asserted).
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/reactive/ChangeTracker.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/ReadRecorder.h"
#include "platform/ui/Binding.h"
#include "platform/ui/ColorScheme.h"
#include "platform/ui/Environment.h"

namespace tarn::ui {

class Host;

namespace detail {

/// The state the Host keeps for one identity.
struct IdentityState {
  struct Slot {
    std::string name;
    std::type_index type;
    std::shared_ptr<void> value;
  };
  std::vector<std::uint64_t> ancestors;  // identities from the root down to the parent
  std::vector<Slot> slots;               // in creation order; released in reverse

  Slot* find(std::string_view name) {
    for (auto& slot : slots)
      if (slot.name == name) return &slot;
    return nullptr;
  }
};

template <class T>
struct StateCell {
  T value;
  ChangeTracker::Source source = ChangeTracker::newSource();
};

}  // namespace detail

class Scope {
 public:
  Scope(Host& host, detail::IdentityState& state, std::uint64_t identity, const Environment& environment)
      : host_(host), state_(state), identity_(identity), environment_(environment) {}
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  /// View state named `name`, starting at `initial` when this identity first builds it.
  template <class T>
  Binding<T> state(std::string_view name, T initial) {
    auto cell = slot<detail::StateCell<T>>(name, [&] {
      return std::make_shared<detail::StateCell<T>>(detail::StateCell<T>{std::move(initial)});
    });
    std::weak_ptr<detail::StateCell<T>> weak = cell;
    return Binding<T>(
        [cell] {
          ChangeTracker::noteRead(cell->source);
          return cell->value;
        },
        [weak](T value) {
          // A write after the identity left the tree changes nothing that is shown.
          if (auto live = weak.lock()) {
            live->value = std::move(value);
            ChangeTracker::noteChange(live->source);
          }
        });
  }

  /// The object this identity owns under `name`: `make` runs once, when the identity first
  /// builds it; the object is released when the identity leaves the tree.
  template <class T>
  std::shared_ptr<T> stateObject(std::string_view name, const std::function<std::shared_ptr<T>()>& make) {
    std::shared_ptr<T> object = slot<T>(name, [&] {
      ReadRecorder::Pause pause;
      return make();
    });
    observe(object.get());
    return object;
  }

  /// The environment's T. Requires: the Host's environment holds one (asserted; the message
  /// names the type).
  template <class T>
  std::shared_ptr<T> environmentObject() const {
    auto object = environment_.get<T>();
    assert(object && "environment object missing: set it on the Host's environment");
    observe(object.get());
    return object;
  }

  ColorScheme colorScheme() const { return currentColorScheme(); }
  Host& host() const { return host_; }
  std::uint64_t identity() const { return identity_; }

 private:
  // A component observes the observable objects it owns or looks up: their unpublished state too.
  template <class T>
  static void observe(const T* object) {
    if constexpr (std::is_base_of_v<ObservableObject, T>) {
      if (object != nullptr) ChangeTracker::noteRead(object->changeSource());
    }
  }

  template <class T, class Make>
  std::shared_ptr<T> slot(std::string_view name, Make&& make) {
    if (auto* found = state_.find(name)) {
      assert(found->type == std::type_index(typeid(T)) && "one state name used with two types");
      return std::static_pointer_cast<T>(found->value);
    }
    std::shared_ptr<T> made = make();
    state_.slots.push_back({std::string(name), std::type_index(typeid(T)), made});
    return made;
  }

  Host& host_;
  detail::IdentityState& state_;
  std::uint64_t identity_;
  const Environment& environment_;
};

}  // namespace tarn::ui
