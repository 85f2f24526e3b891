/*
 * Builds the tempo field and the button row from the view model's values whenever the component's
 * body runs. Typed text goes to the model through a binding, while the keyboard focus lives in the
 * component's own state and is joined to the model's focus by shareFocus at the end. The field and
 * the Done button work on that same focus state, so either way of ending the edit takes one path
 * to the model.
 */
#include "practice/MetronomeView.h"

#include <optional>
#include <utility>

#include "kit/MetronomeButton.h"
#include "kit/PlayPauseButton.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"
#include "practice/ModelBinding.h"
#include "practice/PracticeScreenStyle.h"
#include "practice/SharedFocus.h"

namespace tarn {
namespace {

using Focus = std::optional<MetronomeViewModel::Focus>;

ui::Node stretched(ui::Node node) { return std::move(node).frame(ui::Frame::fullWidth()); }

}  // namespace

ui::Node MetronomeView::TempoTextField::body(ui::Binding<Focus> focus, ui::Binding<std::string> text) const {
  ui::Node field = ui::TextField("", std::move(text));
  // The results of these modifiers are discarded and the field itself is returned, so the chain
  // relies on them changing the node in place.
  field.id(viewModel.accessibilityIdentifier)
      .label(viewModel.accessibilityLabel)
      .focused(std::move(focus), MetronomeViewModel::Focus::tempoTextField)
      .font(PracticeScreenStyle::shared().tempoFont)
      .frame(ui::Frame::fullWidth())
      .keyboard(ui::Keyboard::DecimalPad)
      .textAlignment(ui::Alignment::Center)
      .submitLabel(ui::SubmitLabel::Done);
  return field;
}

ui::Node MetronomeView::body() const {
  return ui::Component("MetronomeView", [model = viewModel](ui::Scope& scope) {
    const PracticeScreenStyle& style = PracticeScreenStyle::shared();
    std::weak_ptr<MetronomeViewModel> weak = model;
    const ui::Binding<Focus> focus = scope.state<Focus>("focus", std::nullopt);

    const ui::Binding<std::string> text =
        modelBinding(weak, &MetronomeViewModel::tempoTextFieldText, &MetronomeViewModel::setTempoTextFieldText);
    ui::Node field = TempoTextField{model->tempoTextField()}.body(focus, text);
    // Done only sets the focus state to nullopt; the model acts on the text once shareFocus passes
    // that change on, so the button must use the same binding as the field.
    if (focus.get() == MetronomeViewModel::Focus::tempoTextField) {
      field.toolbar({ui::ToolbarItem(ui::ToolbarPlacement::TopBarTrailing,
                                     ui::HStack(ui::Spacer(), ui::Button("Done", [focus] { focus.set(std::nullopt); })))});
    }

    std::vector<ui::Node> row;
    // Either bookmark button may be absent: the row has three children without them and five with
    // both, pushed in display order.
    if (auto previous = model->previousBookmarkButton()) {
      row.push_back(stretched(MetronomeButton::fromModel(*previous).body()));
    }
    row.push_back(stretched(MetronomeButton::fromModel(model->minusButton()).body()));
    row.push_back(stretched(PlayPauseButton{model->playPauseButton(), std::nullopt}.body()));
    row.push_back(stretched(MetronomeButton::fromModel(model->plusButton()).body()));
    if (auto next = model->nextBookmarkButton()) row.push_back(stretched(MetronomeButton::fromModel(*next).body()));
    ui::Node tempoRow = ui::HStack(std::move(row)).spacing(style.tempoRowSpacing).alignment(ui::Alignment::Center);

    // The panel's focus reaches the view model (whose observer clears or applies the text), and a
    // focus the view model sets moves the keyboard.
    return shareFocus(
        ui::VStack(std::move(field), std::move(tempoRow)).spacing(style.panelSpacing).alignment(ui::Alignment::Center),
        focus, model);
  });
}

}  // namespace tarn
