// WavFile: RIFF/WAVE files at the edges of the audio layer. read() decodes a whole file (16-bit
// integer or 32-bit float PCM, 1 to 8 channels) into a PCMBuffer; create() opens a 16-bit PCM
// file for writing, append() adds non-interleaved float frames (limited to -1..1) and close()
// completes the header. Not for the real-time callback (files, allocation). One thread at a
// time per object.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioResult.h"
#include "platform/audio/PCMBuffer.h"

namespace tarn::audio {

class WavFile {
 public:
  /// The whole file as one buffer. Fails, naming the file, when it is missing, is not WAVE, or
  /// holds a sample format other than 16-bit PCM and 32-bit float.
  static AudioResult<std::unique_ptr<PCMBuffer>> read(const std::filesystem::path& path);

  /// A new 16-bit file of `format`'s rate and channels, replacing any file at `path`.
  static AudioResult<WavFile> create(const std::filesystem::path& path, const AudioFormat& format);

  WavFile(WavFile&& other) noexcept;
  WavFile& operator=(WavFile&& other) noexcept;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  /// Closes the file if close() was not called (errors are lost then).
  ~WavFile();

  /// Appends `frames` frames, one array per channel of the format. Requires: an open file.
  AudioResult<void> append(const float* const* channels, std::uint32_t frames);
  /// Writes the final sizes into the header and closes the file.
  AudioResult<void> close();

  std::uint64_t framesWritten() const { return frames_; }

 private:
  WavFile(std::FILE* file, std::filesystem::path path, const AudioFormat& format)
      : file_(file), path_(std::move(path)), format_(format) {}

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  AudioFormat format_;
  std::uint64_t frames_ = 0;
};

}  // namespace tarn::audio
