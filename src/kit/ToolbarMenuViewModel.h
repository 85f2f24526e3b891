// ToolbarMenuViewModel: the model of a drop-down menu for a navigation bar (ToolbarMenu): its
// identifier, the icon that opens it, and its options in display order; an option runs an action
// or opens a submenu of suboptions. View models build it with plain values and action closures
// (holding the view model weakly); nothing is sorted, and the types have no equality.
// A plain value; actions run on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kit/Assets.h"

namespace tarn {

struct ToolbarMenuViewModel {
  struct Option {
    struct Suboption {
      std::string accessibilityIdentifier;  // unique within its submenu
      std::optional<Assets::Image> image;
      std::string title;
      std::function<void()> action;
    };
    /// The entry runs `action`.
    struct Button {
      std::function<void()> action;
    };
    /// The entry opens a nested menu of `options`.
    struct Submenu {
      std::vector<Suboption> options;
    };
    using Kind = std::variant<Button, Submenu>;

    std::string accessibilityIdentifier;  // unique among the menu's options
    std::optional<Assets::Image> image;
    Kind kind;
    std::string title;
  };

  std::string accessibilityIdentifier;
  Assets::Image image = Assets::Image::sortOrder;
  std::vector<Option> options;
};

}  // namespace tarn
