// The natural size of a PNG, GIF, BMP or JPEG picture read from the few bytes of its
// header, within sane limits.
#include "platform/ui/picture_size.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace klv::ui {

namespace {

std::uint32_t byte_at(const std::string& b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
std::uint32_t be16(const std::string& b, std::size_t i) { return byte_at(b, i) << 8 | byte_at(b, i + 1); }
std::uint32_t le16(const std::string& b, std::size_t i) { return byte_at(b, i) | byte_at(b, i + 1) << 8; }
std::uint32_t be32(const std::string& b, std::size_t i) { return be16(b, i) << 16 | be16(b, i + 2); }
std::uint32_t le32(const std::string& b, std::size_t i) { return le16(b, i) | le16(b, i + 2) << 16; }

std::optional<std::pair<int, int>> sized(std::int64_t w, std::int64_t h) {
  if (w <= 0 || h <= 0 || w > 1'000'000 || h > 1'000'000) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
}

// JPEG: the frame header (SOF0..SOF15 but DHT, JPG and DAC) carries height then width.
std::optional<std::pair<int, int>> jpeg(const std::string& b) {
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (byte_at(b, i) != 0xFF) return std::nullopt;
    const std::uint32_t marker = byte_at(b, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end, or scan before a frame
    const std::uint32_t length = be16(b, i + 2);
    if (length < 2) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > b.size()) return std::nullopt;
      return sized(be16(b, i + 7), be16(b, i + 5));
    }
    i += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> picture_size_of(const std::string& b) {
  if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0)
    return sized(be32(b, 16), be32(b, 20));
  if (b.size() >= 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0))
    return sized(le16(b, 6), le16(b, 8));
  if (b.size() >= 26 && b.compare(0, 2, "BM") == 0) {
    const std::uint32_t header = le32(b, 14);
    if (header == 12) return sized(le16(b, 18), le16(b, 20));  // the old core header
    // A negative height marks a picture stored top-down.
    const auto h = static_cast<std::int32_t>(le32(b, 22));
    return sized(static_cast<std::int32_t>(le32(b, 18)), h < 0 ? -static_cast<std::int64_t>(h) : h);
  }
  if (b.size() >= 4 && byte_at(b, 0) == 0xFF && byte_at(b, 1) == 0xD8) return jpeg(b);
  return std::nullopt;
}

std::pair<int, int> picture_units(std::pair<int, int> pixels) {
  const auto scale = [](long long v, long long num, long long den) {
    return static_cast<int>((v * num + (v >= 0 ? den / 2 : -den / 2)) / den);
  };
  return {scale(pixels.first, 4, 6), scale(pixels.second, 8, 13)};
}

std::optional<std::pair<int, int>> picture_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(26, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (head.size() >= 2 && byte_at(head, 0) == 0xFF && byte_at(head, 1) == 0xD8) {
    // The frame header of a JPEG follows its other segments: read on, segment by segment.
    std::string all = head;
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return picture_size_of(all);
  }
  return picture_size_of(head);
}

}  // namespace klv::ui
