/*
 * Reads a whole WAV file into a PCMBuffer, and writes 16-bit PCM files piece by piece. Reading
 * loads all bytes, walks the chunks to find the format and the data, then spreads the interleaved
 * samples over the buffer's channels as floats. Writing goes create, append any number of times,
 * close: create puts down a header for zero frames, append counts the frames it wrote, and close
 * goes back to overwrite the header with the final count. An open file handle belongs to exactly
 * one WavFile, and a null handle marks it as closed or moved from.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace tarn::audio {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::size_t kHeaderBytes = 44;

// Assembles the value from single bytes, so neither the host's byte order nor the alignment of the
// pointer matters.
std::uint16_t u16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}
std::uint32_t u32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}
void put16(unsigned char* bytes, std::uint16_t value) {
  bytes[0] = static_cast<unsigned char>(value & 0xFF);
  bytes[1] = static_cast<unsigned char>(value >> 8);
}
void put32(unsigned char* bytes, std::uint32_t value) {
  for (int index = 0; index < 4; ++index) {
    bytes[index] = static_cast<unsigned char>((value >> (8 * index)) & 0xFF);
  }
}

// Builds the 44 bytes in front of the samples. For 441 stereo frames at 44,100 Hz: 441 * 2 * 2 =
// 1764 data bytes, a RIFF size of 1800, 176,400 bytes per second and 4 bytes per frame.
std::array<unsigned char, kHeaderBytes> header(const AudioFormat& format, std::uint64_t frames) {
  const std::uint32_t channels = format.channelCount();
  const auto rate = static_cast<std::uint32_t>(std::lround(format.sampleRate()));
  const std::uint64_t dataBytes64 = frames * channels * 2;
  // Leaves room for the 36 added to the RIFF size below, which would otherwise wrap around in 32
  // bits; a longer recording gets the largest sizes the header can hold.
  const auto dataBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes64, 0xFFFFFFFFu - 36));
  std::array<unsigned char, kHeaderBytes> bytes{};
  std::memcpy(bytes.data(), "RIFF", 4);
  put32(bytes.data() + 4, 36 + dataBytes);
  std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
  put32(bytes.data() + 16, 16);
  put16(bytes.data() + 20, kFormatPcm);
  put16(bytes.data() + 22, static_cast<std::uint16_t>(channels));
  put32(bytes.data() + 24, rate);
  put32(bytes.data() + 28, rate * channels * 2);
  put16(bytes.data() + 32, static_cast<std::uint16_t>(channels * 2));
  put16(bytes.data() + 34, 16);
  std::memcpy(bytes.data() + 36, "data", 4);
  put32(bytes.data() + 40, dataBytes);
  return bytes;
}

}  // namespace

AudioResult<std::unique_ptr<PCMBuffer>> WavFile::read(const std::filesystem::path& path) {
  std::string name = "'";  // built by appending: GCC 12 warns falsely on "'" + std::string
  name += path.string();
  name += "'";
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return AudioError{"cannot open WAV file " + name};
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)),
                                         std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return AudioError{"not a RIFF/WAVE file: " + name};
  }
  std::uint16_t encoding = 0;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t bits = 0;
  const unsigned char* data = nullptr;
  std::size_t dataBytes = 0;
  // Chunks may come in any order, and unknown ones are stepped over. Each pass needs the 8 bytes
  // of a chunk's tag and size; if a tag is repeated, the last usable chunk counts.
  for (std::size_t offset = 12; offset + 8 <= bytes.size();) {
    const unsigned char* chunk = bytes.data() + offset;
    const std::size_t size = u32(chunk + 4);
    // The declared size may run past the end of the file, as in a recording that was cut off; only
    // the bytes present are used.
    const std::size_t available = std::min(size, bytes.size() - offset - 8);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
      encoding = u16(chunk + 8);
      channels = u16(chunk + 10);
      rate = u32(chunk + 12);
      bits = u16(chunk + 22);
      // The extensible form keeps the actual encoding in the first two bytes of its sub-format
      // identifier, 24 bytes into the chunk's body.
      if (encoding == kFormatExtensible && available >= 26) encoding = u16(chunk + 32);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataBytes = available;
    }
    // Chunks are padded to an even length and the pad byte is not part of the size: a chunk of 5
    // bytes moves the offset on by 8 + 5 + 1 = 14.
    offset += 8 + size + (size & 1);
  }
  if (channels == 0 || !data) return AudioError{"WAV file " + name + " has no format or no data"};
  const bool isPcm16 = encoding == kFormatPcm && bits == 16;
  const bool isFloat32 = encoding == kFormatFloat && bits == 32;
  if (!isPcm16 && !isFloat32) {
    return AudioError{"WAV file " + name + " holds " + std::to_string(bits) +
                      "-bit samples of encoding " + std::to_string(encoding) +
                      "; only 16-bit PCM and 32-bit float are read"};
  }
  auto format = AudioFormat::standard(rate, channels);
  if (!format) {
    return AudioError{"WAV file " + name + " has an unusable format: " + std::to_string(rate) +
                      " Hz, " + std::to_string(channels) + " channels"};
  }
  const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
  // Division drops an incomplete last frame, and frames beyond the largest buffer capacity are
  // left out.
  const auto frames = static_cast<std::uint32_t>(
      std::min<std::size_t>(dataBytes / frameBytes, PCMBuffer::kMaxFrameCapacity));
  // make refuses a capacity of 0, so a file without samples gets room for one frame and a frame
  // length of 0.
  auto buffer = PCMBuffer::make(*format, std::max<std::uint32_t>(frames, 1));
  if (!buffer) return AudioError{"WAV file " + name + " is too long"};
  buffer->setFrameLength(frames);
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    for (std::uint32_t channel = 0; channel < channels; ++channel) {
      const unsigned char* sample = data + frame * frameBytes + channel * (bits / 8);
      float value = 0.0f;
      if (isPcm16) {
        // The cast to a signed type restores negative values: bytes 00 80 give 0x8000, which is
        // -32768 and becomes -1.0, while 32767 becomes just under 1.0.
        value = static_cast<float>(static_cast<std::int16_t>(u16(sample))) / 32768.0f;
      } else {
        const std::uint32_t raw = u32(sample);
        // Copies the bit pattern; a cast would convert the integer's numeric value instead.
        std::memcpy(&value, &raw, sizeof value);
      }
      buffer->channelData(channel)[frame] = value;
    }
  }
  return buffer;
}

AudioResult<WavFile> WavFile::create(const std::filesystem::path& path, const AudioFormat& format) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return AudioError{"cannot write WAV file '" + path.string() + "': " + std::strerror(errno)};
  // Reserves the header's place, so that the samples appended next start at byte 44.
  const auto bytes = header(format, 0);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::fclose(file);
    return AudioError{"cannot write WAV file '" + path.string() + "'"};
  }
  return WavFile(file, path, format);
}

// Taking the handle out of the source keeps its destructor from closing the file a second time.
WavFile::WavFile(WavFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      format_(other.format_),
      frames_(other.frames_) {}

WavFile& WavFile::operator=(WavFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is finished before its handle is replaced; an error there is dropped,
    // as in the destructor. Call close directly to learn of it.
    if (file_) (void)close();
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
    format_ = other.format_;
    frames_ = other.frames_;
  }
  return *this;
}

WavFile::~WavFile() {
  if (file_) (void)close();
}

AudioResult<void> WavFile::append(const float* const* channels, std::uint32_t frames) {
  assert(file_ && "appending to a closed WAV file");
  if (!file_) return AudioError{"WAV file '" + path_.string() + "' is closed"};
  const std::uint32_t channelCount = format_.channelCount();
  std::vector<unsigned char> bytes(static_cast<std::size_t>(frames) * channelCount * 2);
  std::size_t at = 0;
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    for (std::uint32_t channel = 0; channel < channelCount; ++channel) {
      // Values beyond full scale would not fit 16 bits after scaling: 1.5 is held at 1.0 and
      // stored as 32767, and -1.0 is stored as -32767.
      const float value = std::clamp(channels[channel][frame], -1.0f, 1.0f);
      const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0f));
      put16(bytes.data() + at, static_cast<std::uint16_t>(sample));
      at += 2;
    }
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    return AudioError{"cannot write WAV file '" + path_.string() + "': " + std::strerror(errno)};
  }
  // Reached only after a complete write, so the frames of a failed append are not counted in the
  // final header.
  frames_ += frames;
  return AudioResult<void>::success();
}

AudioResult<void> WavFile::close() {
  if (!file_) return AudioResult<void>::success();
  const auto bytes = header(format_, frames_);
  const bool isWritten = std::fseek(file_, 0, SEEK_SET) == 0 &&
                         std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  // Runs even when the header could not be written, so the handle is released either way. Its
  // result counts too, because buffered bytes may reach the disk only here.
  const bool isClosed = std::fclose(file_) == 0;
  // Makes a second close, or the destructor after it, do nothing.
  file_ = nullptr;
  if (!isWritten || !isClosed) return AudioError{"cannot finish WAV file '" + path_.string() + "'"};
  return AudioResult<void>::success();
}

}  // namespace tarn::audio
