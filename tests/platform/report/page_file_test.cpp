// Page files: every kind of page item through the round trip, damaged bytes refused rather
// than trusted, a page written over whatever the file held, and temporary names created
// exclusively.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/report/page_file.hpp"

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

// The three text runs use two different fonts, one of them twice, so a run given back with the
// wrong font makes the pages unequal. The values vary between items of a kind, including both
// fills and both settings of the rectangles' last flag.
Page sample() {
  Page p;
  p.width = 11000, p.height = 8500, p.number = 7;
  Font bold{"Arial Narrow", 8, 700, true, true, false, 0x0000FF};
  // The escape \x93 ends at the q because q is no hex digit; a letter from a to f there would be
  // read as part of it.
  p.items.push_back(TextRun{500, 500, 3000, 200, "Vendor \x93quoted\x94", bold, Justify::Right, 30});
  p.items.push_back(TextRun{500, 700, 3000, 200, std::string("of ") + PAGE_COUNT_MARK, Font{}, Justify::Center, 0});
  p.items.push_back(TextRun{500, 900, 3000, 200, "again", bold, Justify::Decimal, 12});
  p.items.push_back(LineItem{0, 1000, 7500, 1000, 10, COLOR_BLACK});
  // Negative positions must keep their sign through the encoding.
  p.items.push_back(RectItem{-21, -10, 7750, 1000, 30, COLOR_NONE, 0xE9E9E9, false});
  p.items.push_back(RectItem{10, 10, 100, 100, 10, 0, COLOR_NONE, true});
  p.items.push_back(ImageItem{-312, -531, 8500, 11000, "/forms/1096.png"});
  return p;
}

}  // namespace

TEST(PageFile, EveryItemSurvivesTheRoundTrip) {
  Page p = sample();
  EXPECT_EQ(decode_page(encode_page(p)), p);
  Page empty;
  EXPECT_EQ(decode_page(encode_page(empty)), empty);
}

TEST(PageFile, DamagedBytesAreRefusedNotTrusted) {
  std::string good = encode_page(sample());
  // Tries each proper prefix, from no bytes at all to one byte short; the full length is left out
  // because it decodes.
  for (std::size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_THROW(decode_page(good.substr(0, cut)), PageFileError) << cut;
  EXPECT_THROW(decode_page(good + "x"), PageFileError);
  std::string bad_font = good;
  // The first text run's font number lies after magic (8), page (12), font table.
  std::string table_end = encode_page(Page{});
  // The replacement is eight bytes like the magic, so the rest keeps its offsets and only the
  // magic is wrong.
  EXPECT_THROW(decode_page("NOTAPAGE" + good.substr(8)), PageFileError);
  std::string huge = good;
  // Offsets 20 to 23. Read low byte first, FF FF FF 7F is 2147483647, far more fonts than the
  // bytes could hold.
  huge[8 + 12] = '\xFF', huge[8 + 13] = '\xFF', huge[8 + 14] = '\xFF', huge[8 + 15] = '\x7F';  // font count
  EXPECT_THROW(decode_page(huge), PageFileError);
  EXPECT_THROW(read_page_file("/no/such/page/file"), PageFileError);
}

TEST(PageFile, AWrittenPageReplacesWhatTheFileHeld) {
  // mkdtemp overwrites the X's in place, so it needs a writable string.
  std::string tmpl = (fs::temp_directory_path() / "klvpf-XXXXXX").string();
  fs::path dir = mkdtemp(tmpl.data());
  Page small;
  small.width = 8500, small.height = 11000, small.number = 2;
  small.items.push_back(LineItem{0, 0, 100, 0, 10, COLOR_BLACK});
  struct Case {
    const char* what;
    std::string before;  // the file's bytes before the write; "-" for no file
  };
  const Case cases[] = {
      {"no file yet", "-"},
      {"an empty file, as a run's page file is created", ""},
      {"a longer page", encode_page(sample())},
      {"other bytes, far longer", std::string(100000, 'x')},
  };
  for (const auto& c : cases) {
    const fs::path file = dir / "page.pag";
    fs::remove(file);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the page is written over it.
    if (c.before != "-") std::ofstream(file, std::ios::binary) << c.before;
    write_page_file(file.string(), small);
    // A tail left over from longer old contents would make the file larger than the encoded page.
    EXPECT_EQ(fs::file_size(file), encode_page(small).size()) << c.what;
    EXPECT_EQ(read_page_file(file.string()), small) << c.what;
  }
  EXPECT_THROW(write_page_file((dir / "missing" / "page.pag").string(), small), PageFileError);
  fs::remove_all(dir);
}

TEST(PageFile, TemporaryNamesAreCreatedExclusively) {
  std::string tmpl = (fs::temp_directory_path() / "klvpf-XXXXXX").string();
  fs::path dir = mkdtemp(tmpl.data());
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) {
    std::string name = create_temp_page_file(dir.string(), 3);  // same page, same hundredth
    ASSERT_TRUE(fs::exists(name));
    std::ofstream(name) << "page " << i;  // another report's page: must never be overwritten
    names.push_back(name);
  }
  // std::unique drops only neighbouring equals, so the names are sorted first; getting the end
  // back means all 50 differ.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  // A size of zero would mean that a later call had emptied a file already handed out.
  for (const auto& n : names) EXPECT_NE(fs::file_size(n), 0u);
  EXPECT_THROW(create_temp_page_file((dir / "missing").string(), 1), PageFileError);
  fs::remove_all(dir);
}
