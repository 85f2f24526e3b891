// AudioSession: the process's audio session: a category, a mode, options and whether it is
// active. On this desktop platform nothing else shares the session, so the settings only
// record what the program asked for (others may read them back); each call can fail, so the
// callers' error paths exist, and tests make a call fail with setFailure. Any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/audio/AudioResult.h"

namespace tarn::audio {

class AudioSession {
 public:
  enum class Category { Ambient, SoloAmbient, Playback };
  enum class Mode { Default };
  /// Options of a category. MixWithOthers lets other programs' audio play alongside.
  enum class Options { None, MixWithOthers };
  enum class Operation { SetCategory, SetActive };

  /// The one session of the process.
  static AudioSession& shared();

  AudioResult<void> setCategory(Category category, Mode mode, Options options);
  AudioResult<void> setActive(bool active);

  Category category() const;
  Mode mode() const;
  Options options() const;
  bool isActive() const;

  /// Tests: while set, `operation` fails with `message` (none: succeeds again).
  void setFailure(Operation operation, std::optional<std::string> message);

 private:
  mutable std::mutex mutex_;
  Category category_ = Category::SoloAmbient;  // GUARDED_BY(mutex_)
  Mode mode_ = Mode::Default;                  // GUARDED_BY(mutex_)
  Options options_ = Options::None;            // GUARDED_BY(mutex_)
  bool isActive_ = false;                      // GUARDED_BY(mutex_)
  std::optional<std::string> categoryFailure_; // GUARDED_BY(mutex_)
  std::optional<std::string> activeFailure_;   // GUARDED_BY(mutex_)
};

}  // namespace tarn::audio
