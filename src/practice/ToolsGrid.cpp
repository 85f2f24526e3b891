/*
 * Builds the grid's nodes from one PracticeToolsGrid value, read once per call of
 * ToolsGrid::body(), so the cells of a redraw come from the same reading. Each tool value that is
 * present is wrapped in a short-lived cell struct, whose body() puts the shared face in a menu or
 * gives it tap and long-press actions. Handlers that call a tool capture a copy of its value,
 * because the cell struct is gone by the time the user taps. The order in which cells are pushed
 * is the order handed to the grid.
 */
#include "practice/ToolsGrid.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/ActionShortcutButton.h"
#include "kit/Assets.h"
#include "kit/TapTempoButton.h"
#include "platform/ui/Views.h"
#include "practice/ModelBinding.h"

namespace tarn {
namespace {

/// The face every tool but tap tempo shows: a regular rounded button with room for its detail
/// line, so all faces have one height.
ActionShortcutButton face(Assets::Image image, std::optional<std::string> detailText) {
  ActionShortcutButton button(Assets::image(image), ButtonSize::regular);
  button.circular = false;
  button.shouldReserveSpaceForDetailText = true;
  button.detailText = std::move(detailText);
  return button;
}

// Makes one menu button per option and keeps the order given. The identity is the label or the
// title as the caller asks: the timer passes false, so its five-minute entry is identified as
// "5:00" rather than "5 minute timer".
std::vector<ui::Node> clockEntries(const std::vector<PracticeViewModel::MenuOption>& options, bool identifiedByLabel) {
  std::vector<ui::Node> entries;
  for (const auto& option : options) {
    entries.push_back(ui::MenuButton(option.title, option.action, std::nullopt, std::nullopt, option.accessibilityLabel)
                          .identity(identifiedByLabel ? option.accessibilityLabel : option.title));
  }
  return entries;
}

std::vector<ui::Node> textEntries(const std::vector<PracticeViewModel::TextMenuOption>& options) {
  std::vector<ui::Node> entries;
  for (const auto& option : options) entries.push_back(ui::MenuButton(option.text, option.action).identity(option.text));
  return entries;
}

}  // namespace

ui::Node ToolsGrid::TimerTool::body() const {
  return ui::Menu(face(Assets::Image::timer, viewModel.timeText()).body(), clockEntries(viewModel.menuOptions(), false))
      .id("timer")
      .label("timer");
}

ui::Node ToolsGrid::StopwatchTool::body() const {
  // The options may be none; the menu then gets an empty list, while the primary action is
  // attached either way.
  const auto options = viewModel.menuOptions();
  return ui::Menu(face(Assets::Image::stopwatch, viewModel.timeText()).body(),
                  options ? clockEntries(*options, true) : std::vector<ui::Node>{})
      .primaryAction([tool = viewModel] { tool.primaryAction(); })
      .id("stopwatch")
      .label(viewModel.accessibilityLabel());
}

ui::Node ToolsGrid::ThumbsUpTool::body() const {
  ActionShortcutButton button = face(viewModel.image(), viewModel.countText());
  // Both actions own a copy of the tool value, since this cell is a temporary inside
  // ToolsGrid::body() and a captured `this` would dangle.
  button.onTap = [tool = viewModel] { tool.increment(); };
  button.onLongPress = [tool = viewModel] { tool.reset(); };
  return button.body().id("thumbs_up_tool").label(viewModel.accessibilityLabel());
}

ui::Node ToolsGrid::ThumbsDownTool::body() const {
  ActionShortcutButton button = face(viewModel.image(), viewModel.countText());
  button.onTap = [tool = viewModel] { tool.increment(); };
  button.onLongPress = [tool = viewModel] { tool.reset(); };
  return button.body().id("thumbs_down_tool").label(viewModel.accessibilityLabel());
}

ui::Node ToolsGrid::RhythmsButton::body() const {
  return ui::Menu(face(Assets::Image::rhythms, viewModel.selectionText()).body(), textEntries(viewModel.menuOptions))
      .label("beat patterns");
}

ui::Node ToolsGrid::TempoBookmarksTool::body() const {
  std::vector<ui::Node> entries;
  // The leading text alone identifies an entry; the trailing text is only shown beside it.
  for (const auto& option : viewModel.menuOptions) {
    entries.push_back(
        ui::MenuButton(option.textLeading, option.action, std::nullopt, option.textTrailing).identity(option.textLeading));
  }
  return ui::Menu(face(viewModel.bookmarkSymbol(), viewModel.percentText()).body(), std::move(entries))
      .primaryAction([tool = viewModel] { tool.toggleCurrentTempo(); })
      .id("bookmark_tool")
      .label(viewModel.accessibilityLabel());
}

ui::Node ToolsGrid::QuickNoteTool::body() const {
  ActionShortcutButton button = face(Assets::Image::quickNote, std::nullopt);
  button.symbolRenderingMode = ui::SymbolRenderingMode::Palette;
  button.onTap = viewModel.onTap;
  // The bindings end up in the node tree, so they are given a weak reference: a strong one would
  // let the tree keep the practice model alive.
  std::weak_ptr<PracticeViewModel> weak = parentViewModel;
  const ui::Binding<bool> isShowing =
      modelBinding(weak, &PracticeViewModel::isShowingAddNoteTextField, &PracticeViewModel::setShowingAddNoteTextField);
  // The typed text is read from and written to the model, not this cell, so it survives the cell
  // being rebuilt at a redraw.
  const ui::Binding<std::string> text =
      modelBinding(weak, &PracticeViewModel::addNoteTextFieldText, &PracticeViewModel::setAddNoteTextFieldText);
  return ui::Menu(button.body(), textEntries(viewModel.menuOptions))
      .primaryAction(viewModel.onTap)
      .id("quick_note_tool")
      .label("add note")
      .alert("Add note", isShowing, {ui::TextField("Add note", text)});
}

ui::Node ToolsGrid::body() const {
  const PracticeViewModel::PracticeToolsGrid grid = parentViewModel->practiceToolsGrid();
  std::vector<ui::Node> cells;
  cells.push_back(TimerTool{grid.timer}.body());
  cells.push_back(StopwatchTool{grid.stopwatch}.body());
  // Runs exactly once per call, at one of two places below. With both counters and tap tempo the
  // order is timer, stopwatch, thumbs up, thumbs down, tap tempo; with thumbs up alone it is
  // timer, stopwatch, tap tempo, thumbs up.
  auto addCounters = [&] {
    if (grid.thumbsUp) cells.push_back(ThumbsUpTool{*grid.thumbsUp}.body());
    if (grid.thumbsDown) cells.push_back(ThumbsDownTool{*grid.thumbsDown}.body());
  };
  // Two counters fill the second row under the timer and the stopwatch; otherwise the
  // counters follow the other tools.
  const bool bothCounters = grid.thumbsUp && grid.thumbsDown;
  if (bothCounters) addCounters();
  if (grid.tapTempo) cells.push_back(TapTempoButton{*grid.tapTempo, std::nullopt}.body());
  if (grid.rhythms) cells.push_back(RhythmsButton{*grid.rhythms}.body());
  if (grid.tempoBookmarks) cells.push_back(TempoBookmarksTool{*grid.tempoBookmarks}.body());
  if (!bothCounters) addCounters();
  if (grid.quickNote) cells.push_back(QuickNoteTool{*grid.quickNote, parentViewModel}.body());
  return ui::Grid(grid.numberOfColumns(), std::move(cells), 10, 16);
}

}  // namespace tarn
