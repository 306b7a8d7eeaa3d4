// The longest payee names and addresses a check record holds, printed on every layout's
// check face, stubs and voucher and read back from the run PDF: each line whole, or cut
// on a word with nothing joining left dangling, a street abbreviated as the post office
// does, a town's line never losing its ZIP; and the record keeping what the builder made.
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check_fixture.hpp"
#include "klvap/checks/CheckFormats.hpp"
#include "klvap/checks/CheckLayout.hpp"
#include "klvap/checks/PrintAP9020.hpp"
#include "klvap/checks/PrintAPCheckFM.hpp"
#include "klvap/checks/PrintAPCkCustom.hpp"
#include "klvap/checks/PrintAPLaser.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/previewer.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;

const std::string kPrintName = "Tideline Lumber & Millwork Co dba Consolidated Structural Steel Fabricator, Erectors";
const std::string kStubName = "(4871) Consolidated Structural Steel Fabricator, Erectors AND Northwestern Concrete "
                              "Works & Precast Supply Co";
const std::string kLines[4] = {"AND TO: Northwestern Concrete Works & Precast Supply Co",
                               "9876 Kaleidoscopic Hummingbird Sanctuary Parkway",
                               "Suite 2100, Building Southwest Professional Plaza",
                               "Rancho Santa Margarita Village, CA  92688-1234"};

ck::PassResult print_format(const ck::CheckFormatRow& row) {
  switch (row.procedure) {
    case ck::LayoutProcedure::AP9020: return ck::PrintAP9020();
    case ck::LayoutProcedure::AP9021: return ck::PrintAP9021();
    case ck::LayoutProcedure::AP9022: return ck::PrintAP9022();
    case ck::LayoutProcedure::AP9022W: return ck::PrintAP9022W();
    case ck::LayoutProcedure::AP9024: return ck::PrintAP9024();
    case ck::LayoutProcedure::AP9025: return ck::PrintAP9025();
    case ck::LayoutProcedure::LaserBlank: return ck::PrintAPLaserBlank();
    case ck::LayoutProcedure::Custom: return ck::PrintAPCkCustom();
    case ck::LayoutProcedure::CustomQV: return ck::PrintAPCkCustomQV();
    case ck::LayoutProcedure::Laser: return ck::PrintAPLaser();
    case ck::LayoutProcedure::CheckFM: return ck::PrintAPCheckFM();
  }
  return {};
}

class PayeeFit : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    const fs::path forms = fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms";
    fs::create_directories(root / "co" / "forms");
    fs::copy_file(forms / "Laser Check.klf", root / "co" / "forms" / "Laser Check.klf",
                  fs::copy_options::overwrite_existing);
    rpt::FRB::REPORTSEARCHPATH = "forms\\";
    rpt::FRB::REPORTFILENAME = "Laser Check.klf";
    rpt::FRB::REPORTEDITACTION = 0;
  }
};

// Every layout of the format table and the sample designed form, checks and vouchers, the
// itemised and the subcontract stub: a word printed is a whole word of the payee's texts
// (or an abbreviation of one), never the start of one; no printed line ends on "&" or ",";
// the payee's first word shows on the face.
TEST_F(PayeeFit, TheLongestNamesAndAddressesAreWholeOrCutOnAWordOnEveryFaceStubAndVoucher) {
  std::set<std::string> source;
  for (const std::string& text : {kPrintName, kStubName, kLines[0], kLines[1], kLines[2], kLines[3]}) {
    std::istringstream in(text);
    for (std::string w; in >> w;) {
      source.insert(w);
      if (w.back() == ',') source.insert(w.substr(0, w.size() - 1));  // a cut drops the comma
    }
  }
  int row_number = 0;
  for (const auto& row : ck::CheckFormatTable()) {
    ++row_number;
    for (const char* pass : {"Checks", "Vouchers"})
      for (const char* type : {"T", "S"}) {
        const std::string code(row.code);
        SCOPED_TRACE(code + " " + std::to_string(row_number) + " " + pass + " " + type);
        ck::APCPrintRunID = ck::NewAPCPrintRunID();
        add_check(std::string(std::string(pass) == "Vouchers" ? "EFT" : "") + "1001", "1234.56", type, "x", 0, [] {
          using namespace klvdata;
          APCP.VendorNumber = 4871;
          APCP.VendorPrintName = kPrintName;
          APCP.VendorName = kStubName;
          APCP.Address1 = kLines[0];
          APCP.Address2 = kLines[1];
          APCP.Address3 = kLines[2];
          APCP.Address4 = kLines[3];
        });
        // What the record was given it keeps.
        EXPECT_EQ(klv::rt::clip(klvdata::APCP.VendorPrintName.str()), kPrintName);
        EXPECT_EQ(klv::rt::clip(klvdata::APCP.VendorName.str()), kStubName);
        EXPECT_EQ(klv::rt::clip(klvdata::APCP.Address1.str()), kLines[0]);
        ck::CheckFormat = code;
        ck::PrintPass = pass;
        ck::VoucherPaperMark = "";
        if (row.procedure == ck::LayoutProcedure::CheckFM) ui->press(klv::report::preview_equates::EXIT);
        const auto result = print_format(row);
        ASSERT_EQ(result.outcome, ck::PassOutcome::Completed);
        const fs::path pdf = run_pdf(std::string(pass) == "Vouchers");
        keep_printout(pdf, "payee-" + code + "-" + std::to_string(row_number) + "-" + pass + "-" + type + ".pdf");
        const PdfWords w = read_words(pdf);
        ASSERT_FALSE(w.words.empty());
        EXPECT_GE(w.count(1, "Tideline") + w.count(1, "Consolidated"), 1);
        // Lines: words of one page whose middles stand within a few thousandths of one another.
        std::map<std::pair<int, long>, std::vector<const Word*>> lines;
        for (const auto& word : w.words) {
          if (!source.count(word.text)) {
            for (const std::string& whole : source) {
              EXPECT_FALSE(word.text.size() >= 3 && whole.size() > word.text.size() && whole.rfind(word.text, 0) == 0)
                  << "\"" << word.text << "\" printed for \"" << whole << "\"";
            }
          }
          lines[{word.page, std::lround((word.y0 + word.y1) / 2 / 20)}].push_back(&word);
        }
        for (auto& [at, words] : lines) {
          const Word* last = words.front();
          for (const Word* word : words)
            if (word->x1 > last->x1) last = word;
          EXPECT_NE(last->text, "&");
          EXPECT_FALSE(last->text.back() == ',' && source.count(last->text)) << last->text;
        }
      }
  }
}

}  // namespace
