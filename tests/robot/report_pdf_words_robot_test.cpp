// A designed report's preview offers one PDF button, the report's own "Generate PDF File"
// (the previewer's "Save as PDF" beside it was a second), and a PDF file named in a folder
// that does not exist is said not to be written (the run ended without a word).
#include <fstream>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_report_pdf_words_robot_test {

namespace {

using namespace robot_test;

class ReportPdfWords : public DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
};

TEST_F(ReportPdfWords, TheAgingPreviewOffersOnePdfButtonAndAMissingFolderIsSaid) {
  const fs::path file = root / "pdf.robot";
  const fs::path pdf = root / "no such folder" / "Robot Aged.pdf";
  std::ofstream(file) << "set GLO:PrintPreview 1\n"
                         "set REPORTFILTER \"28\"\n"
                         "window \"Aged Open Payables Report\"\n"
                         "show ?Preview:SavePdf\n"
                         "press ?Preview:Button2\n"
                         "file \"" + pdf.string() + "\"\n"
                         "answer \"&No\" \"view the PDF file when it is created\"\n"
                         "answer \"OK\" \"does not exist\"\n"
                         "press ?Preview:Exit\n";
  const Outcome o = robot({"--run", "PrintAPAged", file.string()});
  EXPECT_EQ(o.status, 0) << o.err << o.out;
  const auto shown = o.out.find("?Preview:SavePdf");
  ASSERT_NE(shown, std::string::npos) << o.out;
  EXPECT_NE(o.out.substr(shown, o.out.find('\n', shown) - shown).find("hidden"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("was not written:|the folder"), std::string::npos) << o.out;
  EXPECT_FALSE(fs::exists(root / "no such folder"));
}

}  // namespace

}  // namespace robot_report_pdf_words_robot_test
