// JsonPath: where in a document a decoder is, so that an error can name the place ("[3].exercise.id").
// A path is a chain of small nodes that live on the decoders' stack: each child points at its
// parent, and nothing is built into text unless an error asks for it, so the happy path costs
// nothing. Pass children as temporaries down the call that reads them:
//
//   fromJson<Uuid>(object["id"], path.key("id"));
//
// Requires: a path never outlives its parent (a child must not be stored past the call).
// A plain value; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

class JsonPath {
 public:
  /// The document itself.
  constexpr JsonPath() = default;

  /// The member `key` of the object at this path. `key` must outlive the child.
  JsonPath key(std::string_view key) const { return JsonPath(this, key); }
  /// The element `index` of the array at this path.
  JsonPath index(std::size_t index) const { return JsonPath(this, index); }

  bool isRoot() const { return parent_ == nullptr; }

  /// The path as text: "" for the document, then ".name" per member ("name" first) and "[i]" per
  /// element, as in "[3].exercise.id". Keys that are not plain identifiers are quoted: ["a b"].
  std::string string() const;

 private:
  JsonPath(const JsonPath* parent, std::string_view key) : parent_(parent), key_(key) {}
  JsonPath(const JsonPath* parent, std::size_t index)
      : parent_(parent), index_(index), isIndex_(true) {}

  void append(std::string& out) const;

  const JsonPath* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = 0;
  bool isIndex_ = false;
};

}  // namespace tarn
