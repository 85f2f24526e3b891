/*
 * Builds the snapshot form of a Frame, leaving out whatever is unset, so an empty Frame gives an
 * empty object. Frame::fullWidth() gives maxWidth "infinity" and alignment "center".
 */
#include "platform/ui/Frame.h"

#include <cmath>

namespace tarn::ui {

std::string_view alignmentName(Alignment alignment) {
  switch (alignment) {
    case Alignment::Center: return "center";
    case Alignment::Leading: return "leading";
    case Alignment::Trailing: return "trailing";
    case Alignment::Top: return "top";
    case Alignment::Bottom: return "bottom";
    case Alignment::TopLeading: return "topLeading";
    case Alignment::TopTrailing: return "topTrailing";
    case Alignment::BottomLeading: return "bottomLeading";
    case Alignment::BottomTrailing: return "bottomTrailing";
  }
  return "center";
}

namespace {
void put(Value& out, const char* name, const std::optional<double>& length) {
  if (!length) return;
  // JSON has no number for infinity, so it travels as text; readers must accept a string or a
  // number here.
  if (std::isinf(*length)) out[name] = "infinity";
  else out[name] = *length;
}
}  // namespace

Value Frame::toValue() const {
  Value out = Value::object();
  // Only a capacity hint: up to seven members can follow.
  out.get_ref<Value::object_t&>().reserve(3);
  put(out, "width", width);
  put(out, "height", height);
  put(out, "minWidth", minWidth);
  put(out, "maxWidth", maxWidth);
  put(out, "minHeight", minHeight);
  put(out, "maxHeight", maxHeight);
  if (alignment) out["alignment"] = std::string(alignmentName(*alignment));
  return out;
}

}  // namespace tarn::ui
