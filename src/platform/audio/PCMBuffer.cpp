/*
 * Keeps the samples of a buffer in one zeroed block, channel after channel, each stretch as long
 * as the capacity whatever the frame length is, so changing the length moves no data. The
 * constructor sizes the block without checks of its own and relies on make to have bounded the
 * capacity.
 */
#include "platform/audio/PCMBuffer.h"

#include <cassert>

namespace tarn::audio {

std::unique_ptr<PCMBuffer> PCMBuffer::make(const AudioFormat& format,
                                           std::uint32_t frameCapacity) {
  if (frameCapacity == 0 || frameCapacity > kMaxFrameCapacity) return nullptr;
  return std::unique_ptr<PCMBuffer>(new PCMBuffer(format, frameCapacity));
}

PCMBuffer::PCMBuffer(const AudioFormat& format, std::uint32_t frameCapacity)
    : format_(format),
      capacity_(frameCapacity),
      samples_(static_cast<std::size_t>(frameCapacity) * format.channelCount(), 0.0f) {}

void PCMBuffer::setFrameLength(std::uint32_t frames) {
  assert(frames <= capacity_ && "frame length beyond the buffer's capacity");
  // Where asserts are compiled out, too long a length is cut to the capacity.
  length_ = frames <= capacity_ ? frames : capacity_;
}

float* PCMBuffer::channelData(std::uint32_t channel) {
  assert(channel < channelCount() && "channel out of range");
  // With a capacity of 882, channel 1 starts at float 882 even when the frame length is 100.
  return samples_.data() + static_cast<std::size_t>(channel) * capacity_;
}

const float* PCMBuffer::channelData(std::uint32_t channel) const {
  assert(channel < channelCount() && "channel out of range");
  return samples_.data() + static_cast<std::size_t>(channel) * capacity_;
}

std::string PCMBuffer::description() const {
  return "<PCMBuffer " + std::to_string(length_) + "/" + std::to_string(capacity_) + " frames, " +
         std::to_string(channelCount()) + " ch>";
}

}  // namespace tarn::audio
