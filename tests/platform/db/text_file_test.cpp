// Text files at a chosen path: line and fixed-length records, and the file commands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/errors.hpp"
#include "platform/db/text_file.hpp"

namespace {

namespace fs = std::filesystem;
using klv::db::TextFile;

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvtextXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(TextFileTest, LinesAreWrittenWithCrLfAndReadWithEitherEnding) {
  TextFile f(8);
  f.set_name(dir / "export.txt");
  EXPECT_FALSE(f.exists());
  EXPECT_EQ(f.open(), klv::db::FileNotFound);
  ASSERT_EQ(f.create(), 0);
  ASSERT_EQ(f.open(), 0);
  ASSERT_EQ(f.add("one   "), 0);
  ASSERT_EQ(f.add(""), 0);
  ASSERT_EQ(f.add("twelve chars"), 0);  // cut to the width
  EXPECT_EQ(contents(dir / "export.txt"), "one\r\n\r\ntwelve c\r\n");
  EXPECT_EQ(f.bytes(), 17);
  f.close();

  // Written elsewhere: LF endings, a line longer than the width, no ending at the end.
  std::ofstream(dir / "import.txt", std::ios::binary) << "alpha\nlonger than eight\r\nlast";
  f.set_name(dir / "import.txt");
  ASSERT_EQ(f.open(), 0);
  ASSERT_EQ(f.set(), 0);
  std::vector<std::string> got;
  std::string r;
  while (f.next(r) == 0) got.push_back(r);
  EXPECT_EQ(klv::db::errorcode(), klv::db::RecordNotAvailable);
  EXPECT_EQ(got, (std::vector<std::string>{"alpha   ", "longer t", "han eigh", "t       ", "last    "}));
  klv::rt::Text<8> line;
  ASSERT_EQ(f.set(), 0);
  ASSERT_EQ(f.next(line), 0);
  EXPECT_EQ(line.clipped(), "alpha");
}

TEST_F(TextFileTest, FixedLengthRecords) {
  TextFile f(4, TextFile::Records::Fixed);
  f.set_name(dir / "fixed.dat");
  ASSERT_EQ(f.create(), 0);
  ASSERT_EQ(f.open(), 0);
  ASSERT_EQ(f.add("ab"), 0);
  ASSERT_EQ(f.add("cdefgh"), 0);
  EXPECT_EQ(contents(dir / "fixed.dat"), "ab  cdef");
  ASSERT_EQ(f.set(), 0);
  std::string r;
  ASSERT_EQ(f.next(r), 0);
  EXPECT_EQ(r, "ab  ");
  ASSERT_EQ(f.next(r), 0);
  EXPECT_EQ(r, "cdef");
  EXPECT_EQ(f.next(r), klv::db::RecordNotAvailable);
}

TEST_F(TextFileTest, FileCommands) {
  TextFile f(10);
  f.set_name(dir / "a.txt");
  std::string r;
  EXPECT_EQ(f.next(r), klv::db::FileNotOpen);
  EXPECT_EQ(f.remove(), klv::db::FileNotFound);
  EXPECT_EQ(f.copy(dir / "b.txt"), klv::db::FileNotFound);
  EXPECT_EQ(f.bytes(), -1);
  ASSERT_EQ(f.create(), 0);
  ASSERT_EQ(f.open(), 0);
  EXPECT_EQ(f.open(), klv::db::FileAlreadyOpen);
  ASSERT_EQ(f.add("kept"), 0);
  ASSERT_EQ(f.copy(dir / "b.txt"), 0);  // an open file's records are in the copy
  EXPECT_EQ(contents(dir / "b.txt"), "kept\r\n");
  ASSERT_EQ(f.create(), 0);  // a new empty file in place of the old
  EXPECT_EQ(f.bytes(), 0);
  EXPECT_EQ(f.copy(dir / "no such folder" / "c.txt"), klv::db::AccessDenied);
  ASSERT_EQ(f.remove(), 0);
  EXPECT_FALSE(f.exists());
  EXPECT_TRUE(fs::exists(dir / "b.txt"));
  f.set_name(dir / "no such folder" / "d.txt");
  EXPECT_EQ(f.create(), klv::db::AccessDenied);
}

}  // namespace
