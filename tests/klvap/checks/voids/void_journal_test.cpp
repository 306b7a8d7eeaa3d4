// The check void journal: the rows the filter in REPORTFILTER chooses, printed on the
// report frame; a filter naming anything but the void's fields is refused with warning 36.
#include <gtest/gtest.h>

#include "../../printer_fixture.hpp"
#include "checkvoid_fixture.hpp"
#include "klvap/checks/voids/PostAPVoid.hpp"
#include "platform/report/print.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace checkvoid_test {
namespace {

namespace rpt = klv::report;

std::string PdfText(const fs::path& pdf) { return klv_test::pdf_layout_text(pdf); }

class JournalTest : public CheckVoidTest {
 protected:
  void SetUp() override {
    CheckVoidTest::SetUp();
    print.install(root);
    printer = print.printer;
    for (const klv::rt::ULong vendor : {100u, 200u}) {
      APVOID.clear();
      APVD.VendorID = vendor;
      APVD.CheckNumber = vendor == 100 ? "1001" : "2001";
      APVD.VoidMethod = "V";
      ASSERT_EQ(APVOID.add(), 0);
    }
  }
  void TearDown() override {
    print.restore();
    CheckVoidTest::TearDown();
  }
  std::shared_ptr<rpt::FilePrinter> printer;
  klv_test::PrintedToFiles print;  // the printer, PDFPATH and TMPDIR under root
};

TEST_F(JournalTest, TheFilterChoosesTheRows) {
  struct Case {
    const char* filter;
    const char* box;  // the box after the preview question, "" none
    int response;
    std::size_t jobs;
  };
  const Case cases[] = {
      {"APVD:VendorID = 100 AND APVD:Posted = 0", "", RequestCompleted, 1},
      {"", "", RequestCompleted, 1},
      {"APVD:VendorID = 999", "Nothing to Print.", RequestCancelled, 0},
      // Only the void's own fields are known to the filter.
      {"APV:VendorID = 100", "View Open Error", RequestCancelled, 0},
      {"APVD:VendorID = ", "View Open Error", RequestCancelled, 0},
  };
  std::size_t printed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    REPORTFILTER = c.filter;
    BoxDriver s;
    s.answer("&No", "Do you wish to PREVIEW this Report?");
    if (*c.box) s.answer(1, c.box);
    klvap::PostAPVoid();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, c.response);
    EXPECT_EQ(printer->jobs().size(), printed + c.jobs);
    printed = printer->jobs().size();
  }
  ASSERT_FALSE(printer->jobs().empty());
  const std::string text = PdfText(printer->jobs().front().path);
  EXPECT_NE(text.find("Run:"), std::string::npos) << text;
  EXPECT_NE(text.find("12/12/26"), std::string::npos) << text;
  EXPECT_NE(text.find("Page:"), std::string::npos) << text;
}

TEST_F(JournalTest, CancellingAtTheQuestionPrintsNothing) {
  REPORTFILTER = "";
  BoxDriver s;
  s.answer("&Cancel", "Do you wish to PREVIEW this Report?");
  klvap::PostAPVoid();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_TRUE(printer->jobs().empty());
}

}  // namespace
}  // namespace checkvoid_test
