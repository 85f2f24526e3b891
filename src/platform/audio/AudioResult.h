// AudioResult: the value-or-error of every fallible call of the audio layer (opening a device,
// starting the engine, decoding a WAV file, the session's settings). The error is a sentence that
// names the thing and the bad value; callers log it or pass it on. Any thread.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tarn::audio {

struct AudioError {
  std::string message;

  friend bool operator==(const AudioError&, const AudioError&) = default;
};

template <typename T>
class [[nodiscard]] AudioResult {
 public:
  AudioResult(T value) : state_(std::move(value)) {}  // NOLINT: implicit on purpose, as a return
  AudioResult(AudioError error) : state_(std::move(error)) {}  // NOLINT

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  /// Requires: ok().
  T& value() & {
    assert(ok() && "value() of a failed result");
    return std::get<T>(state_);
  }
  /// Requires: ok().
  T&& value() && {
    assert(ok() && "value() of a failed result");
    return std::get<T>(std::move(state_));
  }
  /// Requires: !ok().
  const AudioError& error() const {
    assert(!ok() && "error() of a successful result");
    return std::get<AudioError>(state_);
  }

 private:
  std::variant<T, AudioError> state_;
};

/// The result of a call that gives nothing back but may fail.
template <>
class [[nodiscard]] AudioResult<void> {
 public:
  AudioResult() = default;
  AudioResult(AudioError error) : error_(std::move(error)) {}  // NOLINT

  static AudioResult success() { return AudioResult(); }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  /// Requires: !ok().
  const AudioError& error() const {
    assert(!ok() && "error() of a successful result");
    return *error_;
  }

 private:
  std::optional<AudioError> error_;
};

}  // namespace tarn::audio
