#include "platform/ui/Snapshot.h"

namespace tarn::ui {

namespace {
Value optionalText(const std::optional<std::string>& text) {
  return text ? Value(*text) : Value(nullptr);
}

void writeString(std::string& out, const std::optional<std::string>& text) {
  if (!text) {
    out += "null";
    return;
  }
  out += Value(*text).dump(-1, ' ', false, Value::error_handler_t::replace);
}

void writeNode(std::string& out, const Node& node) {
  out += "{\"key\":\"";
  out += node.key();
  out += "\",\"kind\":\"";
  out += kindName(node.kind());
  out += "\",\"id\":";
  writeString(out, node.identifier());
  out += ",\"label\":";
  writeString(out, node.accessibilityLabel());
  out += ",\"text\":";
  writeString(out, node.textValue());
  out += ",\"props\":";
  if (node.props().is_object()) out += node.props().dump(-1, ' ', false, Value::error_handler_t::replace);
  else out += "{}";
  out += ",\"actions\":[";
  bool first = true;
  for (const auto& slot : node.actions()) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += actionName(slot.action);
    out += '"';
  }
  out += "],\"children\":[";
  first = true;
  for (const auto& child : node.children()) {
    if (!first) out += ',';
    first = false;
    writeNode(out, child);
  }
  out += "]}";
}
}  // namespace

Value snapshotNode(const Node& node) {
  Value out = Value::object();
  out["key"] = node.key();
  out["kind"] = std::string(kindName(node.kind()));
  out["id"] = optionalText(node.identifier());
  out["label"] = optionalText(node.accessibilityLabel());
  out["text"] = optionalText(node.textValue());
  out["props"] = node.props().is_object() ? node.props() : Value::object();
  Value actions = Value::array();
  for (const auto& slot : node.actions()) actions.push_back(std::string(actionName(slot.action)));
  out["actions"] = std::move(actions);
  Value children = Value::array();
  for (const auto& child : node.children()) children.push_back(snapshotNode(child));
  out["children"] = std::move(children);
  return out;
}

void appendSnapshotNode(std::string& out, const Node& node) { writeNode(out, node); }

Value makeSnapshot(const Node& root, std::int64_t version) {
  Value out = Value::object();
  out["version"] = version;
  out["root"] = snapshotNode(root);
  return out;
}

std::string snapshotText(const Node& root, std::int64_t version) {
  std::string out = "{\"version\":" + std::to_string(version) + ",\"root\":";
  writeNode(out, root);
  out += '}';
  return out;
}

}  // namespace tarn::ui
