// BarAppearance: the look of the navigation bars and the tab bar, set once at start-up on the
// process-wide appearance proxy (BarAppearance::proxy()) that bars read when they are drawn.
// Start-up fills it in a fixed order (App::configureNavigationBarAppearance and the tab bar's
// two appearances); nothing changes it afterwards. The records only say what the platform would
// be told: the page draws its bars from these values where it can (tints), and ignores the rest.
// Main thread.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/Color.h"

namespace tarn {

struct BarAppearance {
  /// The default look of a bar button (nothing customised).
  struct BarButtonItem {
    friend bool operator==(const BarButtonItem&, const BarButtonItem&) = default;
  };

  struct NavigationBar {
    enum class Background { Unconfigured, Default, Transparent };
    Background background = Background::Unconfigured;
    BarButtonItem buttonAppearance;
    BarButtonItem doneButtonAppearance;
    friend bool operator==(const NavigationBar&, const NavigationBar&) = default;
  };

  /// One state (normal or selected) of a tab item.
  struct TabItemState {
    std::optional<ui::Color> badgeBackgroundColor;  // none: no badge background
    bool hasBadgeTextAttributes = false;           // false: empty attributes
    double badgeOffsetX = 0;
    double badgeOffsetY = 0;
    ui::Color iconColor;
    ui::Color titleColor;
  };
  struct TabItem {
    TabItemState normal;
    TabItemState selected;
  };
  struct TabBar {
    TabItem stackedLayout;
    TabItem inlineLayout;
    TabItem compactInlineLayout;
  };

  /// What the global proxies hold; each setter call is also recorded in `log` in order.
  struct Proxy {
    enum class Step {
      NavigationCompact, NavigationScrollEdge, NavigationStandard,
      ConfigureCompact, ConfigureScrollEdge, ConfigureStandard,
      TabScrollEdge, TabStandard,
    };
    std::optional<NavigationBar> navigationCompact;
    std::optional<NavigationBar> navigationScrollEdge;
    std::optional<NavigationBar> navigationStandard;
    std::optional<TabBar> tabScrollEdge;
    std::optional<TabBar> tabStandard;
    std::vector<Step> log;
  };

  /// The process-wide proxy. Main thread.
  static Proxy& proxy();
  /// A tab item: normal state in system grey, selected in the accent colour, badges with no
  /// background, empty text attributes and no offset.
  static TabItem makeTabBarItemAppearance();
  /// The one tab-bar appearance, made on first use: three separate item appearances.
  static const TabBar& tabBarAppearance();
};

}  // namespace tarn
