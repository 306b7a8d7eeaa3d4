// The notes printout and the envelope on the report frame: previewed, made a PDF.
#include <cstdio>
#include <filesystem>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/report/previewer.hpp"
#include "platform/rt/date.hpp"
#include "siblings/klvmisc/BROWSEENVELOPE.hpp"
#include "siblings/klvmisc/LIMITPRINTNOTES.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;
namespace peq = klv::report::preview_equates;

// Runs pdftotext and gathers what it prints; the quotes around the path keep a name with spaces,
// such as "acme notes.pdf", in one piece. If the pipe does not open or the tool prints nothing,
// the result is empty and the text checks of the caller fail.
std::string pdf_text(const fs::path& path) {
  std::string out;
  FILE* f = popen(("pdftotext -layout '" + path.string() + "' - 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

// Files one vendor and points PDFPATH at the test's own folder, so that printouts stay inside it.
class FramePrintouts : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    APVENDOR.clear();
    APV.VendorID = 1042;
    APV.VendorName = "Acme Supply";
    APV.Address = "12 Main St";
    APV.City = "Denver";
    APV.State = "CO";
    APV.Zip = "80202";
    ASSERT_EQ(APVENDOR.add(), 0);
    PDFPATH = root.string();
    GLO::PrintPreview = 0;  // both preview whatever the setting
  }
  void TearDown() override {
    // The tags are kept in a global queue that outlives the test; freeing it stops a tagged note
    // from reaching the next printout.
    TAGQUE2.free();
    CompanyTest::TearDown();
  }
};

TEST_F(FramePrintouts, TaggedNotesPreviewAndMakeThePdfChosen) {
  NOTES.clear();
  NOTE.VendorID = 1042;
  NOTE.Date = klv::rt::date(3, 4, 2026);
  NOTE.Heading = "Call";
  NOTE.Note = "Asked for a W-9";
  ASSERT_EQ(NOTES.add(), 0);
  // The tag needs the note's RecordID, so the record has to be added first.
  ToggleTag(TAGQUE2, NOTE.RecordID);
  // Here the kind of owner and its id travel in two globals, JOBFIELD and REPORTFILTER, unlike the
  // envelope, which takes both in REPORTFILTER.
  JOBFIELD = "Vendor";
  REPORTFILTER = "1042";
  const fs::path out = root / "acme notes.pdf";
  // The script follows the order of the windows: the preview opens, its PDF button asks for a
  // file, the offer to view the result is declined, and only then is the preview left.
  BoxDriver s;
  s.expect_window("Vendor Notes")
      .then([](klv::ui::Window& w) { EXPECT_EQ(w.control(peq::PAGE_TEXT).text, "Page 1 of 1"); })
      .press("?Preview:Button2")
      .choose_file(out.string())
      .answer("&No", "Do you wish to view the PDF file when it is created?")
      .press(peq::EXIT);
  klvmisc::LIMITPRINTNOTES();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 1);
  // The PDF is read back as text, which proves that the heading carries the vendor's name and that
  // the tagged note was printed.
  const std::string text = pdf_text(out);
  EXPECT_NE(text.find("Notes for Acme Supply"), std::string::npos) << text;
  EXPECT_NE(text.find("Asked for a W-9"), std::string::npos) << text;
}

TEST_F(FramePrintouts, TheEnvelopePreviewsOnTheFrame) {
  REPORTFILTER = "APVendor  1042";
  // Two windows are nested: the options window opens the preview, and after the preview is left
  // the options window is still there and has to be closed.
  BoxDriver s;
  s.expect_window("Envelopes and Labels")
      .press("?Preview")
      .expect_window("Envelope")
      .then([](klv::ui::Window& w) { EXPECT_EQ(w.control(peq::PAGE_TEXT).text, "Page 1 of 1"); })
      .press(peq::EXIT)
      .press("?Close");
  klvmisc::BROWSEENVELOPE();
  s.verify_done();
}

}  // namespace
