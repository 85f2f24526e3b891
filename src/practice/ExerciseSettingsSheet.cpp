/*
 * Builds the settings sheet as a tree of nodes from the rows its view model describes. body()
 * takes the model from the component's scope, asks it for the rows and turns them into switches
 * through toggleRows(). Each switch reads its flag from the model's current settings and writes a
 * changed record back through setExerciseSettings(). The switch bindings hold the model weakly, so
 * one that outlives it reads as off and ignores flips.
 */
#include "practice/ExerciseSettingsSheet.h"

#include <optional>
#include <utility>

#include "kit/Assets.h"
#include "platform/ui/Scope.h"
#include "practice/ModelBinding.h"
#include "practice/SharedFocus.h"

namespace tarn {
namespace {

using Focus = std::optional<ExerciseSettingsViewModel::Focus>;
using Toggle = ExerciseSettingsViewModel::PracticeToolToggle;

ui::TextRun symbol(Assets::Image image) { return ui::TextRun::image(std::string(Assets::systemName(image))); }

ui::Node header(Assets::Image image, const std::string& title) {
  return ui::Text({symbol(image), ui::TextRun::plain(" " + title)});
}

/// One switch row; none when the row has no label of its own and the table has none for it.
std::optional<ui::Node> toggleRow(const std::shared_ptr<ExerciseSettingsViewModel>& model, const Toggle& row) {
  ui::Node label(ui::Kind::Group);
  // The label is the row's title with its image, the title alone, or the table's entry for the
  // row's id. "saved_tempo" has a title but no image and takes the second branch.
  if (row.label && row.label->systemImage) {
    label = ui::Label(row.label->title, *row.label->systemImage);
  } else if (row.label) {
    label = ui::Text(row.label->title);
  } else {
    const auto& table = ExerciseSettingsSheet::labelTable();
    const auto found = table.find(row.id);
    if (found == table.end()) return std::nullopt;
    label = ui::Text(found->second);
  }
  std::weak_ptr<ExerciseSettingsViewModel> weak = model;
  // This is a pointer to a member, not the switch's state, so the same two closures serve each
  // setting and look the state up when they are called.
  const ExerciseSettings::Flag flag = row.isOn;
  // Flipping writes the whole record back with the one field changed.
  ui::Binding<bool> isOn(
      [weak, flag] {
        auto self = weak.lock();
        return self && self->exerciseSettings().*flag;
      },
      [weak, flag](bool value) {
        auto self = weak.lock();
        if (!self) return;
        // The record is copied at the moment of the flip, not when the row was built, so changes
        // made to other fields in between are kept.
        ExerciseSettings settings = self->exerciseSettings();
        settings.*flag = value;
        self->setExerciseSettings(std::move(settings));
      });
  ui::Node stack = ui::VStack(ui::Toggle(std::move(isOn), std::move(label))
                                  .id(row.id)
                                  .foreground(ui::Color::primary())
                                  .tint(ui::Color::accent()))
                       .alignment(ui::Alignment::Leading)
                       .spacing(0);
  if (row.subtitle) stack.child(ui::Text(*row.subtitle).font(ui::Font::caption()).foreground(ui::Color::secondary()));
  return std::move(stack).identity(row.id);
}

// Keeps the order of `rows` and drops those without a label, so a new row that brings none needs
// an entry in labelTable() before its switch appears.
std::vector<ui::Node> toggleRows(const std::shared_ptr<ExerciseSettingsViewModel>& model, const std::vector<Toggle>& rows) {
  std::vector<ui::Node> nodes;
  for (const auto& row : rows)
    if (auto node = toggleRow(model, row)) nodes.push_back(std::move(*node));
  return nodes;
}

}  // namespace

// The keys must match the ids that thumbsClearingToggles() gives its rows, because toggleRow()
// looks them up by id. The table is a static local, so the returned reference stays valid after
// the call.
const std::map<std::string, std::vector<ui::TextRun>>& ExerciseSettingsSheet::labelTable() {
  using Image = Assets::Image;
  static const std::map<std::string, std::vector<ui::TextRun>> table = {
      {"clear_thumbs_down_on_tempo_changes",
       {ui::TextRun::plain("Clear "), symbol(Image::thumbsDownOutline), ui::TextRun::plain(" on "),
        symbol(Image::metronome), ui::TextRun::plain(" change")}},
      {"clear_thumbs_down_on_thumbs_up",
       {ui::TextRun::plain("Clear "), symbol(Image::thumbsDownOutline), ui::TextRun::plain(" on "),
        symbol(Image::thumbsUpOutline)}},
      {"clear_thumbs_up_on_tempo_changes",
       {ui::TextRun::plain("Clear "), symbol(Image::thumbsUpOutline), ui::TextRun::plain(" on "),
        symbol(Image::metronome), ui::TextRun::plain(" change")}},
      {"clear_thumbs_up_on_thumbs_down",
       {ui::TextRun::plain("Clear "), symbol(Image::thumbsUpOutline), ui::TextRun::plain(" on "),
        symbol(Image::thumbsDownOutline)}},
  };
  return table;
}

ui::Node ExerciseSettingsSheet::body() const {
  // The closure captures its own copy of the factory and not `this`, so it does not need the sheet
  // object to stay alive.
  return ui::Component("ExerciseSettingsSheet", [make = viewModel](ui::Scope& scope) {
    const auto model = scope.stateObject<ExerciseSettingsViewModel>("viewModel", make);
    if (!model) return ui::Group();  // the presenting screen was already gone
    std::weak_ptr<ExerciseSettingsViewModel> weak = model;
    const ui::Binding<Focus> focus = scope.state<Focus>("focus", std::nullopt);

    const auto nameField = model->exerciseNameTextField();
    ui::Node field = ui::TextField("", modelBinding(weak, &ExerciseSettingsViewModel::exerciseNameTextFieldText,
                                                    &ExerciseSettingsViewModel::setExerciseNameTextFieldText))
                         .id(nameField.accessibilityIdentifier)
                         .label(nameField.accessibilityLabel)
                         .focused(focus, ExerciseSettingsViewModel::Focus::exerciseNameField)
                         .frame(ui::Frame::fullWidth(ui::Alignment::Trailing))
                         .textAlignment(ui::Alignment::Trailing)
                         .submitLabel(ui::SubmitLabel::Done);
    // The first section mixes a text field with switches, so its rows are collected by hand: the
    // name first, then the two tempo switches.
    std::vector<ui::Node> itemRows;
    itemRows.push_back(ui::HStack(ui::Text("Name"), std::move(field))
                           .alignment(ui::Alignment::Center)
                           .font(ui::Font::callout())
                           .identity("name"));
    for (auto& row : toggleRows(model, {model->autoSaveTempoToggle(), model->standardTempoToggle()}))
      itemRows.push_back(std::move(row));

    std::vector<ui::Node> sections;
    sections.push_back(ui::Section(header(Assets::Image::settings, "Practice Item"), std::move(itemRows)).identity("item"));
    sections.push_back(
        ui::Section(header(Assets::Image::tool, "Practice Tools"), toggleRows(model, model->toolToggles())).identity("tools"));
    // The model gives no value while both counters are off, and the section is then left out
    // instead of standing empty. One enabled counter gives one row, both give four.
    if (const auto clearing = model->thumbsClearingToggles()) {
      sections.push_back(
          ui::Section(header(Assets::Image::thumbsUpOutline, "Counters"), toggleRows(model, *clearing)).identity("counters"));
    }

    // The rename depends on this link between the focus state and the model: the model saves the
    // name when its own focus goes from the name field to none.
    return shareFocus(ui::NavigationStack(ui::List(std::move(sections))), focus, model);
  });
}

}  // namespace tarn
