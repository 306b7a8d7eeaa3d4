// Page files: a page's display list written in a compact binary form (fonts stored once per
// page) and read back, checked as it is read.
#include "platform/report/page_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace klv::report {
namespace {

constexpr char kMagic[8] = {'K', 'L', 'V', 'P', 'A', 'G', 'E', '1'};
constexpr std::uint32_t kMaxString = 1u << 20;
constexpr std::uint32_t kMaxCount = 1u << 24;

class Writer {
 public:
  void i32(Long v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  }
  void u32(std::uint32_t v) { i32(static_cast<Long>(v)); }
  void u8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
  void str(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    out += s;
  }
  std::string out;
};

class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}
  void need(std::size_t n) {
    if (pos_ + n > in_.size()) throw PageFileError("page file is cut short");
  }
  Long i32() {
    need(4);
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return static_cast<Long>(u);
  }
  std::uint32_t u32() { return static_cast<std::uint32_t>(i32()); }
  std::uint8_t u8() {
    need(1);
    return static_cast<std::uint8_t>(in_[pos_++]);
  }
  std::string str() {
    std::uint32_t n = u32();
    if (n > kMaxString) throw PageFileError("page file text too long");
    need(n);
    std::string s = in_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  bool done() const { return pos_ == in_.size(); }
  std::size_t pos_ = 0;

 private:
  const std::string& in_;
};

}  // namespace

std::string encode_page(const Page& page) {
  Writer w;
  w.out.append(kMagic, sizeof kMagic);
  w.i32(page.width);
  w.i32(page.height);
  w.i32(page.number);
  // Fonts are stored once per page and referred to by number.
  std::vector<const Font*> fonts;
  std::map<std::tuple<std::string, Long, Long, bool, bool, bool, Long>, std::uint32_t> index;
  std::vector<std::uint32_t> run_font;
  for (const auto& item : page.items)
    if (auto* t = std::get_if<TextRun>(&item)) {
      const Font& f = t->font;
      auto key = std::make_tuple(f.face, f.size, f.weight, f.italic, f.underline, f.strikeout, f.color);
      auto [it, added] = index.emplace(key, static_cast<std::uint32_t>(fonts.size()));
      if (added) fonts.push_back(&f);
      run_font.push_back(it->second);
    }
  w.u32(static_cast<std::uint32_t>(fonts.size()));
  for (const Font* f : fonts) {
    w.str(f->face);
    w.i32(f->size);
    w.i32(f->weight);
    w.u8(static_cast<std::uint8_t>((f->italic ? 1 : 0) | (f->underline ? 2 : 0) | (f->strikeout ? 4 : 0)));
    w.i32(f->color);
  }
  w.u32(static_cast<std::uint32_t>(page.items.size()));
  std::size_t run = 0;
  for (const auto& item : page.items) {
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, TextRun>) {
            w.u8('T');
            w.i32(it.x), w.i32(it.y), w.i32(it.width), w.i32(it.height);
            w.u32(run_font[run++]);
            w.u8(static_cast<std::uint8_t>(it.justify));
            w.i32(it.offset);
            w.str(it.text);
          } else if constexpr (std::is_same_v<T, LineItem>) {
            w.u8('L');
            w.i32(it.x1), w.i32(it.y1), w.i32(it.x2), w.i32(it.y2), w.i32(it.width), w.i32(it.color);
          } else if constexpr (std::is_same_v<T, RectItem>) {
            w.u8('R');
            w.i32(it.x), w.i32(it.y), w.i32(it.width), w.i32(it.height);
            w.i32(it.border_width), w.i32(it.border_color), w.i32(it.fill);
            w.u8(it.ellipse ? 1 : 0);
          } else {
            w.u8('I');
            w.i32(it.x), w.i32(it.y), w.i32(it.width), w.i32(it.height);
            w.str(it.path);
          }
        },
        item);
  }
  return std::move(w.out);
}

Page decode_page(const std::string& bytes) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    throw PageFileError("not a page file");
  Reader r(bytes);
  r.pos_ = sizeof kMagic;
  Page page;
  page.width = r.i32();
  page.height = r.i32();
  page.number = r.i32();
  std::uint32_t nfonts = r.u32();
  if (nfonts > kMaxCount) throw PageFileError("page file damaged");
  std::vector<Font> fonts;
  for (std::uint32_t i = 0; i < nfonts; ++i) {
    Font f;
    f.face = r.str();
    f.size = r.i32();
    f.weight = r.i32();
    std::uint8_t flags = r.u8();
    f.italic = flags & 1;
    f.underline = flags & 2;
    f.strikeout = flags & 4;
    f.color = r.i32();
    fonts.push_back(std::move(f));
  }
  std::uint32_t nitems = r.u32();
  if (nitems > kMaxCount) throw PageFileError("page file damaged");
  for (std::uint32_t i = 0; i < nitems; ++i) {
    std::uint8_t tag = r.u8();
    switch (tag) {
      case 'T': {
        TextRun t;
        t.x = r.i32(), t.y = r.i32(), t.width = r.i32(), t.height = r.i32();
        std::uint32_t f = r.u32();
        if (f >= fonts.size()) throw PageFileError("page file damaged");
        t.font = fonts[f];
        std::uint8_t j = r.u8();
        if (j > static_cast<std::uint8_t>(Justify::Decimal)) throw PageFileError("page file damaged");
        t.justify = static_cast<Justify>(j);
        t.offset = r.i32();
        t.text = r.str();
        page.items.push_back(std::move(t));
        break;
      }
      case 'L': {
        LineItem l;
        l.x1 = r.i32(), l.y1 = r.i32(), l.x2 = r.i32(), l.y2 = r.i32(), l.width = r.i32(), l.color = r.i32();
        page.items.push_back(l);
        break;
      }
      case 'R': {
        RectItem x;
        x.x = r.i32(), x.y = r.i32(), x.width = r.i32(), x.height = r.i32();
        x.border_width = r.i32(), x.border_color = r.i32(), x.fill = r.i32();
        x.ellipse = r.u8() != 0;
        page.items.push_back(x);
        break;
      }
      case 'I': {
        ImageItem m;
        m.x = r.i32(), m.y = r.i32(), m.width = r.i32(), m.height = r.i32();
        m.path = r.str();
        page.items.push_back(std::move(m));
        break;
      }
      default:
        throw PageFileError("page file damaged");
    }
  }
  if (!r.done()) throw PageFileError("page file damaged");
  return page;
}

void write_page_file(const std::string& path, const Page& page) {
  const std::string bytes = encode_page(page);
  // Written over what the file held and then cut to the page's length, never truncated to
  // nothing first: ext4 starts writing a file that was truncated to nothing out to disk when
  // it is closed (its guard for files replaced that way). A run's page files are created
  // empty (create_temp_page_file) and written here; truncating each one gave every page
  // file disk blocks within the run, and its removal at the run's end a wait on the disk.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw PageFileError("cannot write page file " + path + ": " + std::strerror(errno));
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  struct stat st {};
  if (ok) ok = ::fstat(fd, &st) == 0;
  if (ok && static_cast<std::size_t>(st.st_size) > bytes.size())
    ok = ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) throw PageFileError("cannot write page file " + path);
}

Page read_page_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PageFileError("cannot read page file " + path);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return decode_page(bytes);
}

std::string temp_folder() {
  const char* t = std::getenv("TMPDIR");
  if (t && *t) return t;
  return "/tmp";
}

std::string make_run_folder() {
  std::string tmpl = temp_folder() + "/klvrun-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) return {};
  return tmpl;
}

std::string create_temp_page_file(const std::string& folder, Long page) {
  using namespace std::chrono;
  auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 10;
  char base[64];
  std::snprintf(base, sizeof base, "klvpage-%ld-%08lld-%04ld", static_cast<long>(::getpid()),
                static_cast<long long>(now % 100000000), static_cast<long>(page));
  std::string stem = folder;
  if (!stem.empty() && stem.back() != '/') stem += '/';
  stem += base;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string path = stem;
    if (attempt) path.append("-").append(std::to_string(attempt));
    path.append(".pag");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) throw PageFileError("cannot create page file " + path + ": " + std::strerror(errno));
  }
  throw PageFileError("no free page file name in " + folder);
}

PageFiles::PageFiles(Namer namer) : namer_(std::move(namer)) {}

void PageFiles::take(Page&& page) {
  Long n = static_cast<Long>(files_.size()) + 1;
  std::string path = namer_ ? namer_(n) : create_temp_page_file(temp_folder(), n);
  write_page_file(path, page);
  files_.push_back(std::move(path));
}

void PageFiles::remove_files() {
  for (const auto& f : files_) std::remove(f.c_str());
  files_.clear();
}

}  // namespace klv::report
