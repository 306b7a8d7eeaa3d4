// File paths split into their four parts, and setters that check their part and keep the
// old one when they refuse.
#include <gtest/gtest.h>

#include "klvap/pdf/FileNameParts.hpp"

using klvap::FileNameParts;

TEST(FileNameParts, SplitsPathsIntoTheirParts) {
  struct Case {
    const char* path;
    bool asFolder;
    const char *drive, *dir, *name, *ext;
    // The sum of one bit for each part found: 16 drive, 8 folder, 4 name, 2 extension, and 1 when
    // the path holds a wildcard. "C:/PDF/rep.pdf" gives 16 + 8 + 4 + 2 = 30, and "/tmp/x*.pdf"
    // gives 8 + 4 + 2 + 1 = 15.
    int flags;
  } cases[] = {
      {"C:/PDF/rep.pdf", false, "C:", "/PDF/", "rep", ".pdf", 30},
      {"C:/PDF", true, "C:", "/PDF/", "", "", 24},
      {"C:/PDF", false, "C:", "/", "PDF", "", 28},
      {"  /out/a.b.pdf  ", false, "", "/out/", "a.b", ".pdf", 14},
      {"report", false, "", "", "report", "", 4},
      {"./a", false, "", "./", "a", "", 12},
      {"/tmp/x*.pdf", false, "", "/tmp/", "x*", ".pdf", 15},
      {"", true, "", "", "", "", 0},
  };
  for (const auto& c : cases) {
    FileNameParts p;
    EXPECT_EQ(p.Split(c.path, c.asFolder), c.flags) << c.path;
    EXPECT_EQ(p.GetDrive(), c.drive) << c.path;
    EXPECT_EQ(p.GetDir(), c.dir) << c.path;
    EXPECT_EQ(p.GetName(), c.name) << c.path;
    EXPECT_EQ(p.GetExt(), c.ext) << c.path;
  }
}

TEST(FileNameParts, SettersCheckTheirPartAndKeepTheOldOneWhenRefused) {
  FileNameParts p;
  p.Split("/out/rep.txt");
  // A setter answers 255 when it refuses and 0 when it accepts. An extension needs its leading
  // dot, while an empty one is accepted and clears the EXTENSION bit.
  EXPECT_EQ(p.SetExt("pdf"), 255);
  EXPECT_EQ(p.GetExt(), ".txt");
  EXPECT_EQ(p.SetExt(".pdf"), 0);
  EXPECT_EQ(p.GetPath(), "/out/rep.pdf");
  EXPECT_EQ(p.SetExt(""), 0);
  EXPECT_FALSE(p.HasExt());
  EXPECT_EQ(p.FLAGS & FileNameParts::EXTENSION, 0);

  EXPECT_EQ(p.SetDir("reports/"), 255);
  EXPECT_EQ(p.GetDir(), "/out/");
  EXPECT_EQ(p.SetDir(" ./out/ "), 0);
  EXPECT_EQ(p.GetDir(), "./out/");
  EXPECT_EQ(p.SetDir("/x"), 255);  // must end with the separator

  EXPECT_EQ(p.SetDrive("1:"), 255);
  EXPECT_EQ(p.SetDrive("C"), 255);
  EXPECT_EQ(p.SetDrive("D:"), 0);
  EXPECT_NE(p.FLAGS & FileNameParts::DRIVE_BIT, 0);
  p.SetName("  rep_1 ");
  // The blanks around the name are trimmed, and the path is the parts set above in order: "D:" +
  // "./out/" + "rep_1".
  EXPECT_EQ(p.GetPath(), "D:./out/rep_1");
}
