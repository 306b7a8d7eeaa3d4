// Links planted in the company's attachments folder: nothing is written or read through
// them, and the person is told which link stands in the way.
#include <fstream>

#include "klvdata/files/IMAGES.hpp"
#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;

std::string read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

class AttachmentLinks : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    outside = root / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "not for the attachments";
    std::ofstream(root / "quote.pdf") << "%PDF quote";
    klvdata::IMAGES.clear();
    klvdata::IMG.RecordID = 21;
    klvdata::IMG.FileName = (root / "quote.pdf").string();
    folder = klvmisc::AttachmentFolder(21);
  }
  // Plants a link in the attachments folder: the record's folder, or its stored file.
  void plant(bool whole_folder, const fs::path& to) {
    if (whole_folder) {
      fs::create_directories(folder.parent_path());
      fs::create_directory_symlink(to, folder);
    } else {
      fs::create_directories(folder);
      fs::create_symlink(to, folder / "quote.pdf");
    }
  }
  fs::path outside, folder;
};

TEST_F(AttachmentLinks, StoringRefusesToWriteThroughALink) {
  for (const bool whole_folder : {false, true}) {
    fs::remove_all(folder);
    plant(whole_folder, whole_folder ? outside : outside / "secret.txt");
    BoxDriver s;
    s.answer("&OK", "is a link");
    EXPECT_FALSE(klvmisc::STOREIMAGEFILE()) << whole_folder;
    s.verify_done();
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_NE(s.boxes[0].text.find(whole_folder ? folder.string() : (folder / "quote.pdf").string()), std::string::npos)
        << s.boxes[0].text;
    EXPECT_EQ(read(outside / "secret.txt"), "not for the attachments");
    EXPECT_FALSE(fs::exists(outside / "quote.pdf")) << whole_folder;
    EXPECT_TRUE(fs::is_symlink(whole_folder ? folder : folder / "quote.pdf"));
  }
}

TEST_F(AttachmentLinks, ExtractingRefusesToReadThroughALink) {
  std::ofstream(outside / "quote.pdf") << "planted elsewhere";
  for (const bool whole_folder : {false, true}) {
    fs::remove_all(folder);
    plant(whole_folder, whole_folder ? outside : outside / "secret.txt");
    BoxDriver s;
    s.answer("&OK", "is a link");
    klvmisc::EXTRACTIMAGEFILE();
    s.verify_done();
    EXPECT_EQ(klvdata::PDFFILENAME, "") << whole_folder;
    // The preview asks quietly: no picture and no box.
    BoxDriver quiet;
    klvmisc::EXTRACTIMAGEFILE(false);
    EXPECT_EQ(klvdata::PDFFILENAME, "");
    EXPECT_TRUE(quiet.boxes.empty());
  }
}

TEST_F(AttachmentLinks, AStoredCopyIsANewFileNeverAHardLinkWrittenThrough) {
  // A second name of an outside file in the record's folder is replaced, not written into.
  fs::create_directories(folder);
  fs::create_hard_link(outside / "secret.txt", folder / "quote.pdf");
  BoxDriver s;
  ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
  EXPECT_EQ(read(folder / "quote.pdf"), "%PDF quote");
  EXPECT_EQ(read(outside / "secret.txt"), "not for the attachments");
  EXPECT_TRUE(s.boxes.empty());
  // Stored again from its own copy: nothing to do.
  klvdata::IMG.FileName = (folder / "quote.pdf").string();
  EXPECT_TRUE(klvmisc::STOREIMAGEFILE());
  EXPECT_EQ(read(folder / "quote.pdf"), "%PDF quote");
}

}  // namespace
