// What a dragged-out invoice attachment carries: its file under a safe name in the
// process's own folder, and the path as the data object's text.
#include "klvap/invoices/AttachmentDragSource.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "klvdata/files/IMAGES.hpp"
#include "klvdata/globals.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_AttachmentDragSource_test {

namespace {

using namespace klvdata;
using klvap::invoice_form::AttachmentDataObject;
using klvap::invoice_form::AttachmentDragSource;
using klvap::invoice_form::SafeDragName;

TEST(SafeDragName, NoFoldersNoDotsNoLeadingDash) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Scans\\inv001.pdf", "inv001.pdf"}, {"/scans/../../etc/passwd", "passwd"},
      {"-rf.pdf", "rf.pdf"},                   {"..", "attachment"},
      {"a..b.pdf", "ab.pdf"},                  {"C:\\Scans\\", "attachment"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(SafeDragName(path), name) << path;
}

class DragFileTest : public klv_test::CompanyTest {};

TEST_F(DragFileTest, TheStoredAttachmentUnderItsNameInAPrivateFolderReplacedOnTheNextDrag) {
  const auto scan = root / "scan.pdf";
  std::ofstream(scan) << "first";
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = 10;
  IMG.FileName = scan.string();
  ASSERT_EQ(IMAGES.add(), 0);
  ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
  AttachmentDragSource source;
  const std::string path = source.GetDragFile();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(std::filesystem::path(path).filename(), "scan.pdf");
  struct stat st {};
  ASSERT_EQ(::stat(std::filesystem::path(path).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);  // nobody else may write there
  std::string text;
  std::getline(std::ifstream(path), text);
  EXPECT_EQ(text, "first");

  std::ofstream(scan) << "second";
  ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
  EXPECT_EQ(source.GetDragFile(), path);
  std::getline(std::ifstream(path), text);
  EXPECT_EQ(text, "second");
  EXPECT_TRUE(std::filesystem::exists(scan));  // the original is left alone

  IMAGES.clear();
  IMG.RecordID = 999;
  IMG.FileName = "/nowhere/lost.pdf";
  EXPECT_EQ(source.GetDragFile(), "");
}

TEST(AttachmentDataObject, OffersThePathAsText) {
  AttachmentDataObject data;
  ASSERT_EQ(data.PutFile("/tmp/x/scan.pdf"), klvap::S_OK);
  ASSERT_EQ(data.PutFile("/tmp/y/inv.pdf"), klvap::S_OK);  // earlier formats are gone
  EXPECT_EQ(data.M_NNUMFORMATS, 1u);
  klvap::FORMATETC format;
  format.cfFormat = klvap::CF_TEXT;
  klvap::STGMEDIUM medium;
  ASSERT_EQ(data.GetData(format, medium), klvap::S_OK);
  ASSERT_TRUE(medium.hGlobal);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(medium.hGlobal->data())), "/tmp/y/inv.pdf");
  EXPECT_EQ(medium.hGlobal->back(), 0);
  klvap::ReleaseStgMedium(medium);
  data.Kill();
}

}  // namespace

}  // namespace invoices_AttachmentDragSource_test
