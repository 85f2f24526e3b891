/*
 * Keeps the process-wide appearance records, each created on first use, and supplies the tab item
 * colours.
 */
#include "app/BarAppearance.h"

namespace tarn {

BarAppearance::Proxy& BarAppearance::proxy() {
  static Proxy shared;
  return shared;
}

BarAppearance::TabItem BarAppearance::makeTabBarItemAppearance() {
  TabItem item;
  item.normal.iconColor = ui::Color::gray();
  item.normal.titleColor = ui::Color::gray();
  item.selected.iconColor = ui::Color::accent();
  item.selected.titleColor = ui::Color::accent();
  return item;
}

const BarAppearance::TabBar& BarAppearance::tabBarAppearance() {
  // The helper runs once per layout, so the three items are separate values; later calls return
  // this same constant object.
  static const TabBar appearance{makeTabBarItemAppearance(), makeTabBarItemAppearance(), makeTabBarItemAppearance()};
  return appearance;
}

}  // namespace tarn
