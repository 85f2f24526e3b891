/*
 * Turns the menu model into nested nodes from the inside out: a submenu's suboptions first, then
 * the option's entry, then the menu around the entries. Both levels append in the order of the
 * model's vectors.
 */
#include "kit/ToolbarMenu.h"

#include "platform/ui/Views.h"

namespace tarn {

namespace {
std::optional<std::string> symbolOf(const std::optional<Assets::Image>& image) {
  if (!image) return std::nullopt;
  return std::string(Assets::systemName(*image));
}

// Overloaded visitor for the option kinds.
template <class... F>
struct Visit : F... {
  using F::operator()...;
};
// Lets Visit deduce its base classes from the lambdas it is given; C++17 needs this guide for an
// aggregate.
template <class... F>
Visit(F...) -> Visit<F...>;
}  // namespace

ui::Node ToolbarMenu::body() const {
  std::vector<ui::Node> entries;
  for (const auto& option : viewModel.options) {
    // The alternative held by kind picks the lambda. A new alternative in Kind needs its own
    // lambda here, with the same return type, or this does not compile.
    ui::Node entry = std::visit(
        Visit{[&](const ToolbarMenuViewModel::Option::Button& button) {
                return ui::MenuButton(option.title, button.action, symbolOf(option.image));
              },
              [&](const ToolbarMenuViewModel::Option::Submenu& submenu) {
                std::vector<ui::Node> suboptions;
                for (const auto& suboption : submenu.options) {
                  suboptions.push_back(ui::MenuButton(suboption.title, suboption.action, symbolOf(suboption.image))
                                           .identity(suboption.accessibilityIdentifier)
                                           .id(suboption.accessibilityIdentifier));
                }
                return ui::Submenu(option.title, symbolOf(option.image), std::move(suboptions));
              }},
        option.kind);
    // The option's own identifier is set here for both kinds of entry, so the lambdas above set
    // identifiers only on suboptions.
    entries.push_back(std::move(entry).identity(option.accessibilityIdentifier).id(option.accessibilityIdentifier));
  }
  ui::Node menu = ui::Menu(Assets::image(viewModel.image), std::move(entries));
  if (!viewModel.accessibilityIdentifier.empty()) menu.id(viewModel.accessibilityIdentifier);
  return menu;
}

}  // namespace tarn
