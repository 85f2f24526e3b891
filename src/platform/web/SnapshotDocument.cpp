#include "platform/web/SnapshotDocument.h"

#include <cassert>

namespace tarn::web {

void SnapshotDocument::fill(ui::Value value) {
  {
    std::lock_guard lock(mutex_);
    assert(!value_ && "a snapshot's document is filled once");
    value_ = std::move(value);
  }
  filled_.notify_all();
}

const ui::Value& SnapshotDocument::value() const {
  std::lock_guard lock(mutex_);
  assert(value_ && "value() before fill()");
  return *value_;  // never changes once filled
}

std::shared_ptr<const std::string> SnapshotDocument::text() const {
  std::unique_lock lock(mutex_);
  filled_.wait(lock, [&] { return value_.has_value(); });
  // Written out once: every new stream and every tree request of this version shares it.
  if (!text_) text_ = std::make_shared<const std::string>(value_->dump());
  return text_;
}

}  // namespace tarn::web
