// The `driver text` files through their file objects: EXPORT and IMPORT read and write
// text files at a chosen path, one record a line (CR LF written, LF read) or fixed-length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "klvdata/files/EXPORT.hpp"
#include "klvdata/files/IMPORT.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class TextFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("klv_text_files_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    EXPORT.close();
    IMPORT.close();
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(TextFilesTest, ExportWritesLinesWithCrLfAndReadsThemBack) {
  const fs::path out = dir / "chosen name.txt";
  EXPORT.set_name(out);
  EXPECT_FALSE(EXPORT.exists());
  ASSERT_EQ(EXPORT.create(), 0);
  ASSERT_EQ(EXPORT.open(), 0);
  XPT.Line = "first,line   ";
  ASSERT_EQ(EXPORT.add(), 0);
  XPT.Line = "second";
  ASSERT_EQ(EXPORT.add(), 0);
  ASSERT_EQ(EXPORT.close(), 0);
  EXPECT_EQ(slurp(out), "first,line\r\nsecond\r\n");
  EXPECT_EQ(EXPORT.bytes(), 20);

  ASSERT_EQ(EXPORT.open(), 0);
  ASSERT_EQ(EXPORT.set(), 0);
  ASSERT_EQ(EXPORT.next(), 0);
  EXPECT_EQ(XPT.Line.str().substr(0, 12), "first,line  ");
  ASSERT_EQ(EXPORT.next(), 0);
  EXPECT_EQ(XPT.Line.str().substr(0, 7), "second ");
  EXPECT_EQ(EXPORT.next(), 33);
  ASSERT_EQ(EXPORT.close(), 0);

  // copy, remove, exists
  const fs::path copy = dir / "copy.txt";
  ASSERT_EQ(EXPORT.copy(copy), 0);
  EXPECT_EQ(slurp(copy), slurp(out));
  ASSERT_EQ(EXPORT.remove(), 0);
  EXPECT_FALSE(EXPORT.exists());
  EXPECT_EQ(EXPORT.remove(), 2);
  EXPECT_EQ(EXPORT.open(), 2);
}

TEST_F(TextFilesTest, ImportReadsLfLinesAndFixedLengthRecords) {
  const fs::path in = dir / "in.txt";
  {
    std::ofstream f(in, std::ios::binary);
    f << "one\nt w o\r\nlast";
  }
  IMPORT.set_name(in);
  ASSERT_EQ(IMPORT.open(), 0);
  ASSERT_EQ(IMPORT.set(), 0);
  std::vector<std::string> got;
  while (IMPORT.next() == 0) {
    std::string s = IMP.Line.str();
    got.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"one", "t w o", "last"}));
  ASSERT_EQ(IMPORT.close(), 0);

  // Fixed-length records: exactly the field's width each, no line ends.
  const fs::path fixed = dir / "fixed.dat";
  EXPORT.set_records(klv::db::TextFile::Records::Fixed);
  EXPORT.set_name(fixed);
  ASSERT_EQ(EXPORT.create(), 0);
  ASSERT_EQ(EXPORT.open(), 0);
  XPT.Line = "A";
  ASSERT_EQ(EXPORT.add(), 0);
  XPT.Line = "B";
  ASSERT_EQ(EXPORT.add(), 0);
  ASSERT_EQ(EXPORT.close(), 0);
  EXPECT_EQ(EXPORT.bytes(), 2 * 256);
  ASSERT_EQ(EXPORT.open(), 0);
  ASSERT_EQ(EXPORT.set(), 0);
  ASSERT_EQ(EXPORT.next(), 0);
  ASSERT_EQ(EXPORT.next(), 0);
  EXPECT_EQ(XPT.Line.str()[0], 'B');
  EXPECT_EQ(EXPORT.next(), 33);
  EXPORT.set_records(klv::db::TextFile::Records::Lines);
}

}  // namespace
