// The desktop mail program's argument vector, and attachments stored, extracted, removed.
#include <fstream>

#include "klvdata/files/IMAGES.hpp"
#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"
#include "siblings/klvmisc/REMOVEIMAGEFILE.hpp"
#include "siblings/klvmisc/SENDVIAEMAILCLIENT.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;

// No mail program is started: the replacement starter records each argument vector and answers
// with starts. It holds a pointer to the fixture, so TearDown has to unset it before the fixture
// goes.
struct MailClient : ::testing::Test {
  std::vector<std::vector<std::string>> started;
  bool starts = true;
  void SetUp() override {
    klvmisc::SetMailClientStarter([this](const std::vector<std::string>& args) {
      started.push_back(args);
      return starts;
    });
  }
  void TearDown() override { klvmisc::SetMailClientStarter({}); }
};

TEST_F(MailClient, TheAddressIsOneEncodedArgument) {
  BoxDriver s;
  EXPECT_TRUE(klvmisc::SENDVIAEMAILCLIENT("ap@acme.com   ", "Pat Lee"));
  // Characters that would begin header fields or split the argument are percent-encoded, "?cc="
  // becoming "%3Fcc%3D", while "@" stays as it is.
  EXPECT_TRUE(klvmisc::SENDVIAEMAILCLIENT("a@b.com?cc=x@evil.com&body=hi; rm -rf ~", ""));
  // With "mailto:" in front, the leading dashes cannot be read as an option of xdg-email.
  EXPECT_TRUE(klvmisc::SENDVIAEMAILCLIENT("--utf8 a@b.com", ""));
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-email", "mailto:ap@acme.com"}));
  EXPECT_EQ(started[1], (std::vector<std::string>{"xdg-email", "mailto:a@b.com%3Fcc%3Dx@evil.com%26body%3Dhi%3B%20rm%20-rf%20%7E"}));
  EXPECT_EQ(started[2], (std::vector<std::string>{"xdg-email", "mailto:--utf8%20a@b.com"}));
  EXPECT_TRUE(s.boxes.empty());
}

TEST_F(MailClient, AProgramThatCannotStartIsExplained) {
  starts = false;
  BoxDriver s;
  s.answer("&OK", "The desktop's mail program could not be started.");
  EXPECT_FALSE(klvmisc::SENDVIAEMAILCLIENT("ap@acme.com", ""));
  s.verify_done();
}

class Attachments : public CompanyTest {};

TEST_F(Attachments, StoredExtractedAndRemoved) {
  const fs::path source = root / "quote.pdf";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is stored.
  std::ofstream(source) << "%PDF quote";
  klvdata::IMAGES.clear();
  // Storing works from the IMG buffer: RecordID picks the folder and FileName names the source.
  klvdata::IMG.RecordID = 12;
  klvdata::IMG.FileName = source.string();
  ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
  const fs::path stored = fs::path(klvmisc::AttachmentFolder(12)) / "quote.pdf";
  EXPECT_TRUE(fs::exists(stored));
  EXPECT_EQ(stored.parent_path().parent_path(), root / "co" / "attachments");

  fs::remove(source);  // the stored copy serves when the original is gone
  klvmisc::EXTRACTIMAGEFILE();
  const std::string extracted = klv::rt::clip(klvdata::PDFFILENAME.str());
  ASSERT_FALSE(extracted.empty());
  EXPECT_EQ(fs::path(extracted).filename(), "quote.pdf");
  std::ifstream in(extracted);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "%PDF quote");
  // The extracted copy lies outside the record's folder, so the test clears it away itself, folder
  // included.
  fs::remove_all(fs::path(extracted).parent_path());

  klvmisc::REMOVEIMAGEFILE();
  // Removal takes the record's whole folder, after which extracting leaves PDFFILENAME blank.
  EXPECT_FALSE(fs::exists(stored.parent_path()));
  klvmisc::EXTRACTIMAGEFILE();
  EXPECT_EQ(klvdata::PDFFILENAME, "");
}

TEST_F(Attachments, AMissingFileOrANameThatClimbsOutIsNotStored) {
  klvdata::IMAGES.clear();
  klvdata::IMG.RecordID = 13;
  klvdata::IMG.FileName = (root / "missing.pdf").string();
  EXPECT_FALSE(klvmisc::STOREIMAGEFILE());
  // Joined to the record's folder, ".." would point at the folder above it.
  klvdata::IMG.FileName = "..";
  EXPECT_FALSE(klvmisc::STOREIMAGEFILE());
  // A refused store must not leave an empty folder behind.
  EXPECT_FALSE(fs::exists(klvmisc::AttachmentFolder(13)));
}

}  // namespace
