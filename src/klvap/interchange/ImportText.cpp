// The import files' line reader: blocks of bytes split at line feeds, the byte-order mark
// telling UTF-8 or UTF-16 (decoded to UTF-8), lines past the longest passed over with their
// beginning kept. It needs no data library, so the fuzz targets of both imports build it.
#include "klvap/interchange/ImportText.hpp"

#include <cstring>

namespace klvap::interchange {

namespace {

constexpr std::size_t kBlock = 1 << 16;

void put_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

ImportLines::ImportLines(const std::filesystem::path& path) {
  file_ = std::fopen(path.c_str(), "rbe");
  if (file_) block_.resize(kBlock);
}

ImportLines::~ImportLines() {
  if (file_) std::fclose(file_);
}

void ImportLines::Rewind() {
  if (file_) std::fseek(file_, 0, SEEK_SET);
  p_ = end_ = nullptr;
  memory_given_ = false;
  started_ = false;
  marked_ = false;
  encoding_ = Encoding::Bytes;
  number_ = 0;
}

bool ImportLines::Refill() {
  if (from_memory_) {
    if (memory_given_) return false;
    memory_given_ = true;
    p_ = memory_.data();
    end_ = p_ + memory_.size();
    return p_ != end_;
  }
  if (!file_) return false;
  const std::size_t got = std::fread(block_.data(), 1, block_.size(), file_);
  p_ = block_.data();
  end_ = p_ + got;
  return got > 0;
}

int ImportLines::Byte() {
  if (p_ == end_ && !Refill()) return -1;
  return static_cast<unsigned char>(*p_++);
}

void ImportLines::Start() {
  started_ = true;
  if (p_ == end_ && !Refill()) return;
  const std::size_t have = static_cast<std::size_t>(end_ - p_);
  if (have >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) {
    p_ += 3;
    marked_ = true;
  } else if (have >= 2 && std::memcmp(p_, "\xFF\xFE", 2) == 0) {
    p_ += 2;
    marked_ = true;
    encoding_ = Encoding::Utf16LE;
  } else if (have >= 2 && std::memcmp(p_, "\xFE\xFF", 2) == 0) {
    p_ += 2;
    marked_ = true;
    encoding_ = Encoding::Utf16BE;
  }
}

bool ImportLines::Marked() {
  if (!started_) Start();
  return marked_;
}

LineSource::Result ImportLines::Finish(std::string& line, bool dropped) {
  ++number_;
  if (!dropped && !line.empty() && line.back() == '\r') line.pop_back();
  if (dropped || line.size() > MostLineLength) {
    line.resize(std::min(line.size(), MostLineLength));
    return TooLong;
  }
  return Line;
}

LineSource::Result ImportLines::Next(std::string& line) {
  if (!started_) Start();
  line.clear();
  // At most one character past the longest line is kept, to tell a carriage return that
  // ends a line of the longest length from a longer line.
  constexpr std::size_t keep = MostLineLength + 1;
  bool dropped = false;
  if (encoding_ == Encoding::Bytes) {
    bool any = false;
    for (;;) {
      if (p_ == end_ && !Refill()) {
        if (!any) return End;
        break;
      }
      any = true;
      const auto* nl = static_cast<const char*>(std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_)));
      const char* stop = nl ? nl : end_;
      const std::size_t n = static_cast<std::size_t>(stop - p_);
      const std::size_t room = line.size() < keep ? keep - line.size() : 0;
      line.append(p_, std::min(n, room));
      if (n > room) dropped = true;
      p_ = nl ? nl + 1 : end_;
      if (nl) break;
    }
    return Finish(line, dropped);
  }
  // UTF-16: code units of two bytes, surrogate pairs joined; anything broken becomes U+FFFD,
  // which no import can hold, so that the line is rejected at that character.
  const bool le = encoding_ == Encoding::Utf16LE;
  auto unit = [&]() -> long {
    const int a = Byte();
    if (a < 0) return -1;
    const int b = Byte();
    if (b < 0) return 0xFFFD;
    return le ? (b << 8 | a) : (a << 8 | b);
  };
  long u = unit();
  if (u < 0) return End;
  std::string one;
  for (; u >= 0 && u != '\n'; u = unit()) {
    std::uint32_t cp = static_cast<std::uint32_t>(u);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      const long low = unit();
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<std::uint32_t>(low - 0xDC00);
      } else {
        cp = 0xFFFD;
        if (low == '\n' || low < 0) {
          one.clear();
          put_utf8(one, cp);
          if (line.size() + one.size() <= keep) line += one;
          else dropped = true;
          break;
        }
        // The unit after a lone high surrogate is a character of its own.
        one.clear();
        put_utf8(one, cp);
        if (line.size() + one.size() <= keep) line += one;
        else dropped = true;
        cp = low >= 0xD800 && low <= 0xDFFF ? 0xFFFD : static_cast<std::uint32_t>(low);
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    one.clear();
    put_utf8(one, cp);
    if (line.size() + one.size() <= keep) line += one;
    else dropped = true;
  }
  return Finish(line, dropped);
}

}  // namespace klvap::interchange
