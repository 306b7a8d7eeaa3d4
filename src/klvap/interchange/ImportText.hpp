#pragma once
// The lines of an import file, for both imports: bytes from memory or from a file, split at
// line feeds (a carriage return before one dropped) and numbered from 1, title and blank
// lines counted. A byte-order mark at the start decides the text's encoding: UTF-8, or
// UTF-16 in either byte order, which is decoded to UTF-8 here; the mark itself is no text.
// A line longer than 65535 characters is too long to read: it is passed over whole, and its
// first 65535 characters are handed on so that the reader can tell which record it began.
// Files are read in blocks, so a file of any size streams through in little memory.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace klvap::interchange {

// One row of an import's error list (ErrQue of the invoices, ErrQuePO of the orders).
struct ImportError {
  std::int64_t Line = 0;  // the line of the file; 0 for a whole invoice or order
  std::string Text;       // at most 50 characters
  bool operator==(const ImportError&) const = default;
};

inline constexpr std::size_t MostLineLength = 65535;

// A field's text without its trailing blanks.
inline std::string_view ClipView(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The lines of one import file.
class LineSource {
public:
  virtual ~LineSource() = default;
  enum Result { Line, End, TooLong };
  // The next line without its line end: Line, End, or TooLong for a line longer than
  // MostLineLength characters (passed over, its number counted; `line` then holds its first
  // MostLineLength characters).
  virtual Result Next(std::string& line) = 0;
  // The number of the line last returned.
  virtual std::int64_t Number() const = 0;
  // Back to the first line.
  virtual void Rewind() = 0;
  // The text begins with a byte-order mark (UTF-8 or UTF-16): its lines are UTF-8.
  virtual bool Marked() { return false; }
};

// The line reader over memory or a file.
class ImportLines : public LineSource {
public:
  ~ImportLines() override;
  ImportLines(const ImportLines&) = delete;
  ImportLines& operator=(const ImportLines&) = delete;
  Result Next(std::string& line) override;
  std::int64_t Number() const override { return number_; }
  void Rewind() override;
  bool Marked() override;

protected:
  explicit ImportLines(std::string_view text) : memory_(text), from_memory_(true) {}
  explicit ImportLines(const std::filesystem::path& path);
  bool open() const { return from_memory_ || file_ != nullptr; }

private:
  enum class Encoding { Bytes, Utf16LE, Utf16BE };
  void Start();
  bool Refill();
  int Byte();  // the next byte, -1 at the end
  Result Finish(std::string& line, bool dropped);
  std::string_view memory_;
  bool from_memory_ = false;
  std::FILE* file_ = nullptr;
  std::vector<char> block_;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  bool memory_given_ = false;
  bool started_ = false;
  bool marked_ = false;
  Encoding encoding_ = Encoding::Bytes;
  std::int64_t number_ = 0;
};

// Lines of a text in memory (LF or CR LF ends).
class TextLines : public ImportLines {
public:
  explicit TextLines(std::string_view text) : ImportLines(text) {}
};

// Lines of a file, read in place. A file that cannot be opened has no lines.
class FileLines : public ImportLines {
public:
  explicit FileLines(const std::filesystem::path& path) : ImportLines(path) {}
  bool ok() const { return open(); }
};

}  // namespace klvap::interchange
