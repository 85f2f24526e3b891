/*
 * Writes WAV files into a temporary directory and reads them back, checking the file size, the
 * samples and the error texts. One test sends float channels through create, append, close and
 * read; the other feeds the reader a missing file and two unsuitable ones. The fixture creates the
 * directory before each test body and removes it afterwards.
 */
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace tarn::audio {
namespace {

class WavFileTest : public ::testing::Test {
 protected:
  ~WavFileTest() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path path(const std::string& name) { return directory_ / name; }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // file is complete when a test reads it. Binary mode keeps the bytes unaltered.
  void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // The test's name is part of the path, so tests in this fixture do not share files. The name is
  // available because googletest builds the fixture while that test is current.
  std::filesystem::path directory_ = [] {
    auto dir = std::filesystem::temp_directory_path() /
               ("tarn-wav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
  }();
};

TEST_F(WavFileTest, WritesSixteenBitFramesLimitedToFullScaleAndReadsThemBack) {
  const auto format = *AudioFormat::standard(22050.0, 2);
  auto file = WavFile::create(path("out.wav"), format);
  ASSERT_TRUE(file.ok()) << file.error().message;
  const float left[] = {0.0f, 0.5f, -0.5f, 2.0f, -3.0f};
  const float right[] = {1.0f, -1.0f, 0.25f, 0.0f, 0.125f};
  const float* channels[] = {left, right};
  ASSERT_TRUE(file.value().append(channels, 5).ok());
  // A second append continues after the first, adding the first two frames again as frames 5 and
  // 6.
  ASSERT_TRUE(file.value().append(channels, 2).ok());
  ASSERT_TRUE(file.value().close().ok());
  // A 44-byte header plus 7 frames of 2 channels at 2 bytes each makes 72 bytes. The size is
  // checked after close.
  EXPECT_EQ(std::filesystem::file_size(path("out.wav")), 44u + 7 * 2 * 2);

  auto read = WavFile::read(path("out.wav"));
  ASSERT_TRUE(read.ok()) << read.error().message;
  const PCMBuffer& buffer = *read.value();
  EXPECT_EQ(buffer.format(), format);
  ASSERT_EQ(buffer.frameLength(), 7u);
  // 2.0 and -3.0 come back as 1.0 and -1.0: values beyond full scale are clamped and do not wrap
  // around.
  const float wantLeft[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.0f, 0.5f};
  for (std::uint32_t i = 0; i < 7; ++i) {
    // The tolerance is one 16-bit step, since samples are rounded to integers on writing.
    EXPECT_NEAR(buffer.channelData(0)[i], wantLeft[i], 1.0 / 32767) << "frame " << i;
    EXPECT_NEAR(buffer.channelData(1)[i], right[i % 5], 1.0 / 32767) << "frame " << i;
  }
}

TEST_F(WavFileTest, NamesTheFileAndTheProblemWhenItCannotBeRead) {
  writeBytes(path("text.wav"), "hello, this is not audio");
  // The explicit lengths matter: the literals contain zero bytes, and without a length the string
  // would end at the first one.
  std::string eightBit = std::string("RIFF") + std::string(4, '\0') + "WAVEfmt " +
                         std::string("\x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x44\xac\0\0\x01\0\x08\0", 20) +
                         "data" + std::string("\x02\0\0\0\x80\x80", 6);
  writeBytes(path("eight.wav"), eightBit);
  struct Case {
    std::string file;
    std::string error;
  };
  const Case cases[] = {
      {"missing.wav", "cannot open WAV file '" + path("missing.wav").string() + "'"},
      {"text.wav", "not a RIFF/WAVE file: '" + path("text.wav").string() + "'"},
      {"eight.wav", "WAV file '" + path("eight.wav").string() +
                        "' holds 8-bit samples of encoding 1; only 16-bit PCM and 32-bit float are read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto read = WavFile::read(path(c.file));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, c.error);
  }
}

}  // namespace
}  // namespace tarn::audio
