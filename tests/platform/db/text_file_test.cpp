// Text files at a chosen path: line and fixed-length records, the file commands, private
// files put in place only when complete, line numbers and the longest line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/errors.hpp"
#include "platform/db/text_file.hpp"

namespace {

namespace fs = std::filesystem;
using klv::db::TextFile;

// Gives the permission bits with setuid, setgid and sticky. On failure it gives 0xFFFF, which no
// real mode can equal since the mask allows at most 07777.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFF;
}

// Reads in binary so that CR LF and LF stay distinct in the comparisons. A file that cannot be
// opened also gives an empty string.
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
    // With an error code remove_all reports a failure there instead of throwing out of the
    // teardown.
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
  // Trailing blanks are dropped when a line is written, so this is stored as "one".
  ASSERT_EQ(f.add("one   "), 0);
  ASSERT_EQ(f.add(""), 0);
  ASSERT_EQ(f.add("twelve chars"), 0);  // cut to the width
  // 3 + 2 for "one", 0 + 2 for the empty line and 8 + 2 for the cut one, each with its CR LF: 17
  // bytes.
  EXPECT_EQ(f.bytes(), 17);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(contents(dir / "export.txt"), "one\r\n\r\ntwelve c\r\n");

  // Written elsewhere: LF endings, a line longer than the width, no ending at the end.
  std::ofstream(dir / "import.txt", std::ios::binary) << "alpha\nlonger than eight\r\nlast";
  f.set_name(dir / "import.txt");
  ASSERT_EQ(f.open(), 0);
  ASSERT_EQ(f.set(), 0);
  std::vector<std::string> got;
  std::string r;
  while (f.next(r) == 0) got.push_back(r);
  EXPECT_EQ(klv::db::errorcode(), klv::db::RecordNotAvailable);
  // Short lines are padded to the width of 8. The 17 characters of "longer than eight" come back
  // as three records of 8, 8 and 1, the last one padded, so nothing of a long line is lost on
  // reading.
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
  ASSERT_EQ(f.close(), 0);
  // Fixed records have no line ending between them: "ab" is padded to 4 and "cdefgh" cut to 4,
  // which makes 8 bytes.
  EXPECT_EQ(contents(dir / "fixed.dat"), "ab  cdef");
  ASSERT_EQ(f.open(), 0);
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
  // Having a name is not enough to read: the file must be opened first.
  EXPECT_EQ(f.next(r), klv::db::FileNotOpen);
  EXPECT_EQ(f.remove(), klv::db::FileNotFound);
  EXPECT_EQ(f.copy(dir / "b.txt"), klv::db::FileNotFound);
  // A missing file measures -1, which keeps it apart from an empty one at 0.
  EXPECT_EQ(f.bytes(), -1);
  ASSERT_EQ(f.create(), 0);
  ASSERT_EQ(f.open(), 0);
  EXPECT_EQ(f.open(), klv::db::FileAlreadyOpen);
  ASSERT_EQ(f.add("kept"), 0);
  ASSERT_EQ(f.copy(dir / "b.txt"), 0);  // an open file's records are in the copy
  EXPECT_EQ(contents(dir / "b.txt"), "kept\r\n");
  // Done while the file is still open and holds a record.
  ASSERT_EQ(f.create(), 0);  // a new empty file in place of the old
  EXPECT_EQ(f.bytes(), 0);
  // The source exists here, so a missing target folder is reported as AccessDenied and not as
  // FileNotFound.
  EXPECT_EQ(f.copy(dir / "no such folder" / "c.txt"), klv::db::AccessDenied);
  ASSERT_EQ(f.remove(), 0);
  EXPECT_FALSE(f.exists());
  EXPECT_TRUE(fs::exists(dir / "b.txt"));
  f.set_name(dir / "no such folder" / "d.txt");
  EXPECT_EQ(f.create(), klv::db::AccessDenied);
}

TEST_F(TextFileTest, NewFilesAndCopiesArePrivateWhateverTheUmask) {
  std::ofstream(dir / "old.txt") << "old\r\n";
  fs::permissions(dir / "old.txt", fs::perms(0644));
  // With a umask of 0 the system takes no permission bits away, so the 0600 found below must come
  // from TextFile itself. The umask belongs to the whole process and is put back before the
  // checks.
  const mode_t before = ::umask(0);
  TextFile f(10);
  f.set_name(dir / "old.txt");
  ASSERT_EQ(f.create(), 0);
  ASSERT_EQ(f.open(), 0);
  ASSERT_EQ(f.add("new"), 0);
  ASSERT_EQ(f.close(), 0);
  ASSERT_EQ(f.copy(dir / "copy.txt"), 0);
  std::ofstream(dir / "over.txt") << "x";
  // The target exists and is open to everyone; the copy must not take over its mode, just as
  // create() must not keep the 0644 of old.txt.
  fs::permissions(dir / "over.txt", fs::perms(0666));
  ASSERT_EQ(f.copy(dir / "over.txt"), 0);
  ::umask(before);
  EXPECT_EQ(contents(dir / "old.txt"), "new\r\n");
  EXPECT_EQ(mode_of(dir / "old.txt"), 0600u);
  EXPECT_EQ(mode_of(dir / "copy.txt"), 0600u);
  EXPECT_EQ(contents(dir / "over.txt"), "new\r\n");
  EXPECT_EQ(mode_of(dir / "over.txt"), 0600u);
  // No temporary file is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

TEST_F(TextFileTest, ANewFileTakesThePathOnlyWhenClosedWhole) {
  std::ofstream(dir / "report.txt", std::ios::binary) << "old one\r\nold two\r\n";
  const std::string old = contents(dir / "report.txt");

  // A writer killed midway leaves the old file whole.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TextFile w(20);
    w.set_name(dir / "report.txt");
    // The child leaves through _exit, so it does not run the exit handlers or flush the stream
    // buffers it inherited from the test program.
    if (w.create() != 0 || w.open() != 0 || w.add("half written") != 0) ::_exit(3);
    ::raise(SIGKILL);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Both _exit paths count as a normal end, so this holds only if the child got as far as the kill
  // with its record added.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(contents(dir / "report.txt"), old);

  // Until it is closed the new file is read and measured, the old one stays at the path.
  TextFile f(20);
  f.set_name(dir / "report.txt");
  ASSERT_EQ(f.create(), 0);
  ASSERT_EQ(f.open(), 0);
  ASSERT_EQ(f.add("new"), 0);
  // Measures the new file, "new" and CR LF, and not the 18 bytes still at the path.
  EXPECT_EQ(f.bytes(), 5);
  std::string r;
  ASSERT_EQ(f.set(), 0);
  ASSERT_EQ(f.next(r), 0);
  // The record comes back padded to the width of 20, so only its start is compared.
  EXPECT_EQ(r.substr(0, 3), "new");
  EXPECT_EQ(contents(dir / "report.txt"), old);
  ASSERT_EQ(f.discard(), 0);  // dropped: the old file stays
  EXPECT_EQ(contents(dir / "report.txt"), old);

  // After a discard the same object can create the file anew; this time close() puts it in place.
  ASSERT_EQ(f.create(), 0);
  ASSERT_EQ(f.open(), 0);
  ASSERT_EQ(f.add("new"), 0);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(contents(dir / "report.txt"), "new\r\n");

  // Created and never opened: an empty file once closed (set_name closes it).
  f.set_name(dir / "empty.txt");
  ASSERT_EQ(f.create(), 0);
  EXPECT_FALSE(fs::exists(dir / "empty.txt"));
  f.set_name(dir / "other.txt");
  EXPECT_EQ(contents(dir / "empty.txt"), "");

  // A copy that cannot be made leaves nothing behind and the target as it was.
  std::ofstream(dir / "target.txt") << "kept";
  fs::create_directory(dir / "ro");
  // Mode 0500 lets the folder be listed and entered, but no file can be made in it.
  fs::permissions(dir / "ro", fs::perms(0500));
  f.set_name(dir / "report.txt");
  // Root is not held back by permission bits, so the refusal is expected only for other users.
  if (::geteuid() != 0) {
    EXPECT_EQ(f.copy(dir / "ro" / "c.txt"), klv::db::AccessDenied);
  }
  fs::permissions(dir / "ro", fs::perms(0700));
  EXPECT_TRUE(fs::is_empty(dir / "ro"));
  ASSERT_EQ(f.copy(dir / "target.txt"), 0);
  EXPECT_EQ(contents(dir / "target.txt"), "new\r\n");
}

TEST_F(TextFileTest, LinesAreNumberedWhateverTheirEnding) {
  std::ofstream(dir / "in.txt", std::ios::binary) << "crlf\r\nlf\n\r\nlong enough\nlast";
  TextFile f(6);
  f.set_name(dir / "in.txt");
  ASSERT_EQ(f.open(), 0);
  // The number is that of the line last read, so it is 0 until the first next().
  EXPECT_EQ(f.line(), 0);
  std::vector<std::pair<std::string, std::int64_t>> got;
  std::string r;
  while (f.next(r) == 0) got.emplace_back(r, f.line());
  // Lines are counted, not records: "long enough" is read as two records of width 6 and both carry
  // number 4. The empty line counts as well.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::int64_t>>{
                     {"crlf  ", 1}, {"lf    ", 2}, {"      ", 3}, {"long e", 4}, {"nough ", 4}, {"last  ", 5}}));
  // Going back to the start also resets the line number.
  ASSERT_EQ(f.set(), 0);
  EXPECT_EQ(f.line(), 0);
  ASSERT_EQ(f.next(r), 0);
  EXPECT_EQ(f.line(), 1);
}

TEST_F(TextFileTest, ALineOverTheLongestIsRefusedWithItsNumber) {
  // The width equals the limit, so a line of just that length fits into one record and is not
  // split.
  const std::size_t most = TextFile::kMaxLine;
  // The run with CR LF shows that the ending is not counted: a line of exactly the limit is
  // accepted although its CR makes it one byte longer.
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    std::ofstream(dir / "big.txt", std::ios::binary)
        << std::string(most, 'a') << end << std::string(most + 1, 'b') << end << "after" << end << std::string(most * 3, 'c');
    TextFile f(most);
    f.set_name(dir / "big.txt");
    ASSERT_EQ(f.open(), 0);
    std::string r;
    ASSERT_EQ(f.next(r), 0);
    EXPECT_EQ(r, std::string(most, 'a'));
    EXPECT_EQ(f.next(r), klv::db::InvalidFile);
    EXPECT_NE(klv::db::driver_error().find("line 2 "), std::string::npos) << klv::db::driver_error();
    ASSERT_EQ(f.next(r), 0);  // reading goes on after the refused line
    EXPECT_EQ(r.substr(0, 5), "after");
    EXPECT_EQ(f.line(), 3);
    // The last line is three times the limit and has no ending, yet it is refused once as a whole;
    // the next read is already at the end of the file.
    EXPECT_EQ(f.next(r), klv::db::InvalidFile);
    EXPECT_EQ(f.next(r), klv::db::RecordNotAvailable);
  }
}

TEST_F(TextFileTest, WholeLinesAreReadUnpaddedAndUncut) {
  std::ofstream(dir / "in.txt", std::ios::binary)
      << "longer than the width  \r\n\nab\n" << std::string(TextFile::kMaxLine + 1, 'x') << "\nlast";
  TextFile f(4);
  f.set_name(dir / "in.txt");
  ASSERT_EQ(f.open(), 0);
  std::vector<std::pair<std::string, std::int64_t>> got;
  std::string r;
  int rc;
  // A refused line does not end the loop; only the end of the file does.
  while ((rc = f.next_whole(r)) != klv::db::RecordNotAvailable) {
    // Puts a fixed marker in place of whatever the refused read left in the string.
    if (rc == klv::db::InvalidFile) r = "refused";
    got.emplace_back(r, f.line());
  }
  // The width of 4 plays no part here: the first line keeps its full length and its two trailing
  // blanks, and the short ones get no padding. The refused line still takes number 4, so the last
  // is 5.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::int64_t>>{
                     {"longer than the width  ", 1}, {"", 2}, {"ab", 3}, {"refused", 4}, {"last", 5}}));
}

TEST_F(TextFileTest, ARecordLongerThanTheWidthIsWrittenWholeWhenAsked) {
  TextFile lines(4);
  lines.set_name(dir / "long.txt");
  ASSERT_EQ(lines.create(), 0);
  ASSERT_EQ(lines.open(), 0);
  ASSERT_EQ(lines.add_whole("abcdefgh  "), 0);  // trailing blanks kept
  ASSERT_EQ(lines.add_whole("ab"), 0);
  ASSERT_EQ(lines.add("abcdefgh"), 0);  // cut, as always
  ASSERT_EQ(lines.close(), 0);
  EXPECT_EQ(contents(dir / "long.txt"), "abcdefgh  \r\nab\r\nabcd\r\n");

  TextFile fixed(4, TextFile::Records::Fixed);
  fixed.set_name(dir / "long.dat");
  ASSERT_EQ(fixed.create(), 0);
  ASSERT_EQ(fixed.open(), 0);
  ASSERT_EQ(fixed.add_whole("abcdef"), 0);
  ASSERT_EQ(fixed.add_whole("g"), 0);
  ASSERT_EQ(fixed.close(), 0);
  // add_whole still pads a fixed record shorter than the width, so "g" takes 4 bytes. The longer
  // "abcdef" is written as its 6 bytes without being filled up to 8, which makes 10 in all.
  EXPECT_EQ(contents(dir / "long.dat"), "abcdefg   ");
}

}  // namespace
