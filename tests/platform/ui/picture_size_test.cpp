// Picture sizes read from file headers.
#include "platform/ui/picture_size.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace {

using klv::ui::picture_size;
using klv::ui::picture_size_of;
using Size = std::optional<std::pair<int, int>>;

std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(long v) { return le16(static_cast<int>(v & 0xFFFF)) + le16(static_cast<int>((v >> 16) & 0xFFFF)); }
std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string be32(long v) { return be16(static_cast<int>((v >> 16) & 0xFFFF)) + be16(static_cast<int>(v & 0xFFFF)); }

std::string png(long w, long h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string(5, '\0');
}
std::string bmp(long w, long h) {
  return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(w) + le32(h) + std::string(28, '\0');
}
// A JPEG with an application segment before its frame header, which carries height first.
std::string jpeg(int w, int h, unsigned char frame = 0xC0) {
  std::string s("\xFF\xD8", 2);
  s += std::string("\xFF\xE0", 2) + be16(16) + std::string("JFIF\0", 5) + std::string(9, '\0');
  s += std::string("\xFF", 1) + static_cast<char>(frame) + be16(17) + '\x08' + be16(h) + be16(w) + std::string(10, '\0');
  return s;
}

TEST(PictureSize, ReadsEachFormatsHeader) {
  const struct {
    const char* what;
    std::string bytes;
    Size size;
  } cases[] = {
      {"png", png(640, 480), std::pair(640, 480)},
      {"gif87a", "GIF87a" + le16(120) + le16(30) + std::string(4, '\0'), std::pair(120, 30)},
      {"gif89a", "GIF89a" + le16(1) + le16(1), std::pair(1, 1)},
      {"bmp", bmp(300, 200), std::pair(300, 200)},
      {"bmp stored top-down", bmp(300, -200), std::pair(300, 200)},
      {"bmp core header", "BM" + le32(0) + le32(0) + le32(26) + le32(12) + le16(64) + le16(32) + le32(0),
       std::pair(64, 32)},
      {"jpeg baseline", jpeg(1024, 768), std::pair(1024, 768)},
      {"jpeg progressive", jpeg(50, 70, 0xC2), std::pair(50, 70)},
      // A Huffman table segment has a frame-like marker but is no frame.
      {"jpeg with only a table", std::string("\xFF\xD8\xFF\xC4", 4) + be16(6) + be16(9) + be16(9) +
                                     std::string("\xFF\xD9", 2), std::nullopt},
      {"png cut short", png(640, 480).substr(0, 20), std::nullopt},
      {"zero width", png(0, 480), std::nullopt},
      {"text file", "hello, world, this is plain text", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(picture_size_of(c.bytes), c.size) << c.what;
}

TEST(PictureSize, ReadsFilesAndRefusesMissingOnes) {
  char tmpl[] = "/tmp/klvpicXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  // A JPEG whose frame header lies beyond the first bytes read.
  std::string big = std::string("\xFF\xD8\xFF\xE1", 4) + be16(4002) + std::string(4000, 'x');
  big += jpeg(33, 44).substr(2);
  {
    std::ofstream(dir / "photo.jpg", std::ios::binary) << big;
    std::ofstream(dir / "shot.png", std::ios::binary) << png(8, 9);
  }
  EXPECT_EQ(picture_size((dir / "photo.jpg").string()), std::optional(std::pair(33, 44)));
  EXPECT_EQ(picture_size((dir / "shot.png").string()), std::optional(std::pair(8, 9)));
  EXPECT_EQ(picture_size((dir / "gone.png").string()), std::nullopt);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(PictureSize, PixelsBecomeDialogUnitsOfTheStandardFont) {
  EXPECT_EQ(klv::ui::picture_units({552, 104}), std::pair(368, 64));
  EXPECT_EQ(klv::ui::picture_units({32, 32}), std::pair(21, 20));  // 21.33, 19.69
  EXPECT_EQ(klv::ui::picture_units({0, 0}), std::pair(0, 0));
}

}  // namespace
