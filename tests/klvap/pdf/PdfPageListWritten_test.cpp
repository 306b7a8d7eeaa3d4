// A part file its writer lists with the pages it put there, without reading it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "klvap/pdf/PdfPageList.hpp"
#include "pdf_fixture.hpp"

using namespace pdftest;

TEST(PdfPageList, AWrittenFileIsListedWithTheCountItsWriterGives) {
  TempDir dir;
  klvap::PdfPageList list;
  std::ofstream(dir.file("part.pdf")) << "%PDF-1.5";
  EXPECT_EQ(list.AddWrittenFile(dir.file("part.pdf"), 2), -1);  // not begun
  list.Begin(false);
  EXPECT_EQ(list.AddWrittenFile(dir.file("missing.pdf"), 2), -1);
  EXPECT_EQ(list.AddWrittenFile(dir.file("part.pdf"), 0), -1);
  EXPECT_EQ(list.AddWrittenFile(" ", 1), -1);
  ASSERT_EQ(list.AddWrittenFile(dir.file("part.pdf"), 2), 0);
  ASSERT_EQ(list.FNQ.size(), 1u);
  EXPECT_EQ(list.FNQ[0].PDFPAGECOUNT, 2);
  EXPECT_TRUE(list.FNQ[0].PDFBOOKMARK.empty());
  list.End(true);
  EXPECT_FALSE(fs::exists(dir.file("part.pdf")));
}
