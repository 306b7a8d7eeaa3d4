// The demo's check run printed at every laser height, page by page, as the clerk gets it
// from the printer: every check of the run is placed alike (its amount and its MICR line
// where the first check has them, each height lower than "Highest" by its filler lines);
// at the default height the MICR characters lie in the clear band of the check (3/16 to
// 7/16 inch above its bottom edge, the stock's first perforation at a third of the page);
// and the on-us symbol closing the account stands in position 14 from the check's right
// edge, the transit field in positions 33 to 43.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "check_fixture.hpp"
#include "demo/demo_history.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/LaserLayout.hpp"
#include "klvap/checks/run/CheckOptions.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/report/text.hpp"

namespace laser_pages_test {

using namespace checks_test;
namespace ck = klvap::checks;
using klv::ui::ScriptDriver;

constexpr double kLeft = 250, kTop = 194;
constexpr double kPaperRight = 8500, kCheckBottom = 11000.0 / 3;  // the top check of three-part stock
constexpr double kMicrBandTop = 2761;                              // in the "Magnetic" check band

double filler_height() {
  rpt::TextMeasure m;
  rpt::Font f;
  f.face = "Arial";
  f.size = 10;
  return m.line_height(f);
}

class DemoRunPages : public ::testing::Test {
 protected:
  void SetUp() override {
    root = klv_test::make_temp_folder("klvckpages");
    klv::ui::ScriptDriver quiet;
    klvdata::demo::DemoOptions o;
    o.vendors = 12;
    o.invoices = 200;
    o.seed = 1;
    o.as_of = klv::rt::date(6, 25, 2026);
    o.admin_password = "demo-pass";
    o.clerk_password = "clerk-pass";
    o.password_iterations = 1000;
    klvap::create_demo_company_with_history(root / "co", o);
    klv::rt::fix_clock(klv::rt::date(6, 26, 2026), 1);
    using namespace klvdata;
    USERID = "ADM";
    klvap::InstallReportFrameServices();
    for (const char* f : {"appdata", "ini", "control"}) fs::create_directories(root / f);
    print.install(root);
    APPDATAFOLDER = (root / "appdata").string();
    INIPATH = (root / "ini").string();
    CONTROLPATH = (root / "control").string();
    PREVIEWCHECKS = 0;
    USERFILE.clear();
    USR.UserID = USERID;
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.BackupBeforePosting = 0;
    USR.ViewBankBalance = 0;
    ASSERT_EQ(USERFILE.put(), 0);
  }
  void TearDown() override {
    print.restore();
    if (klvdata::company_is_open()) klvdata::close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
  klv_test::PrintedToFiles print;
};

struct PagePlace {
  double amount_y = -1;  // top of the check's amount
  MicrRead micr;
};

TEST_F(DemoRunPages, EveryCheckOfARunIsPlacedAlikeAtEveryHeight) {
  const char* heights[] = {"Highest", "Higher", "Normal", "Lower", "Lowest"};
  // Each run printed and undone: nothing posted, the next run prints the same checks.
  ScriptDriver s;
  for (const char* h : heights) {
    s.choose("?PrintHeight", h)
        .press("?PrintChecks")
        .answer("&OK", "Some invoices which were selected for payment will not be paid")
        .expect_window("Switch to Check Stock!")
        .press("?Continue")
        .answer("&No", "Did all checks print properly?")
        .expect_window("Reprint Checks")
        .press("?UndoRun");
  }
  s.press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  ASSERT_EQ(print.printer->jobs().size(), 5u) << "the checks of five runs";
  // With KLV_KEEP_PICTURES set, each run's printout is kept there to look at.
  if (const char* keep = std::getenv("KLV_KEEP_PICTURES"); keep && *keep) {
    std::error_code made;
    fs::create_directories(keep, made);
    for (int run = 0; run < 5; ++run)
      fs::copy_file(print.printer->jobs()[static_cast<std::size_t>(run)].path,
                    fs::path(keep) / (std::string("check-run-") + heights[run] + ".pdf"),
                    fs::copy_options::overwrite_existing, made);
  }

  const double filler = filler_height();
  rpt::Font micr_font;
  micr_font.face = rpt::MICR_FACE;
  micr_font.size = 12;
  double highest_amount = -1;
  std::size_t pages_of_run = 0;
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(heights[run]);
    const fs::path pdf = print.printer->jobs()[static_cast<std::size_t>(run)].path;
    const PdfWords w = read_words(pdf);
    ASSERT_GE(w.pages.size(), 5u);
    if (run == 0) pages_of_run = w.pages.size();
    EXPECT_EQ(w.pages.size(), pages_of_run) << "one page a check at every height";
    const int fillers = ck::PrintHeightFillers(heights[run]);
    // At the higher heights the top face moves down until its bank block (188 above the
    // band) prints.
    const double band_top = kTop + fillers * filler + std::max(0.0, 188 - fillers * filler);
    const double micr_y = band_top + kMicrBandTop + rpt::micr_top(micr_font);
    std::vector<PagePlace> places;
    for (int page = 1; page <= static_cast<int>(w.pages.size()); ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      PagePlace place;
      // The check's amount: right-aligned at the amount box's right edge, above the stubs.
      for (const auto& wd : w.words)
        if (wd.page == page && std::abs(wd.x1 - (kLeft + 5760 + 1636)) < 60 && wd.y0 < 3000 && wd.text[0] == '$')
          place.amount_y = wd.y0;
      EXPECT_GE(place.amount_y, 0) << "the check's amount";
      const Bitmap strip = rasterise(pdf, page, root, static_cast<int>(micr_y * 0.6) - 20, 120);
      ASSERT_GT(strip.width, 0);
      place.micr = read_micr(strip, 1687, micr_y, 40);
      places.push_back(place);
    }
    for (std::size_t p = 0; p < places.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const PagePlace& place = places[p];
      EXPECT_NEAR(place.amount_y, places[0].amount_y, 2) << "the amount where the first check has it";
      std::string micr = place.micr.text;
      while (!micr.empty() && micr.back() == ' ') micr.pop_back();
      ASSERT_GE(micr.size(), 30u) << place.micr.text;
      EXPECT_EQ(micr.front(), 'C') << micr;
      EXPECT_EQ(micr.back(), 'C') << micr;
      EXPECT_LE(std::abs(place.micr.dx), 2) << micr;
      EXPECT_LE(std::abs(place.micr.dy), 2) << micr;
      EXPECT_LT(place.micr.errors, 100L * 40) << micr;
      // Positions from the check's right edge: the first 5/16 inch from it, one every 1/8 inch.
      auto position = [&](std::size_t cell) {
        const double right = 1687 + place.micr.dx / 0.6 + (static_cast<double>(cell) + 1) * 125;
        return (kPaperRight - 5000.0 / 16 - right) / 125 + 1;
      };
      EXPECT_NEAR(position(micr.size() - 1), 14, 0.2) << "the on-us symbol after the account: " << micr;
      const std::size_t transit_close = micr.rfind('A');
      ASSERT_NE(transit_close, std::string::npos) << micr;
      EXPECT_NEAR(position(transit_close), 33, 0.2) << micr;
      EXPECT_NEAR(position(micr.rfind('A', transit_close - 1)), 43, 0.2) << micr;
      if (std::string(heights[run]) == "Normal") {
        // The characters, 0.117 inch high, between 3/16 and 7/16 inch above the check's edge.
        const double top = micr_y + place.micr.dy / 0.6, bottom = top + rpt::MICR_HEIGHT;
        EXPECT_GE(kCheckBottom - bottom, 187.5 - 2) << top;
        EXPECT_LE(kCheckBottom - top, 437.5 + 2) << top;
      }
    }
    // Each filler line moves the whole run down by its height (the face less what it was
    // moved down to print its bank block at "Highest").
    if (run == 0) highest_amount = places[0].amount_y - 188;
    EXPECT_NEAR(places[0].amount_y - highest_amount, fillers * filler + std::max(0.0, 188 - fillers * filler), 3);
  }
}


// The y of the MICR line in a check band of the laser layout.
double micr_control_y(const char* band) {
  for (const auto& c : ck::LaserLayout().band(band).controls)
    if (c.name == "APCP:MICRLine") return static_cast<double>(c.y);
  return -1;
}

// Each check of the three-part stock (3 2/3 in a part) on its own sheet kind: the top
// check of "Magnetic", the middle one of "Magnetic-C", the bottom one of "Magnetic-B". At
// the default height every page's MICR characters lie between 3/16 and 7/16 inch above
// the bottom edge of the check they are printed on. (The demo's checks carry the invoice
// stub; FacesWordsMicrLinePagesAndPaper takes the subcontract stub's pages too.)
TEST_F(DemoRunPages, EveryCheckOfEverySheetKindHasItsMicrLineInTheClearBand) {
  struct Kind {
    const char* format;
    const char* band;
    int part;  // 0 top, 1 middle, 2 bottom
  };
  const Kind kinds[] = {{"Magnetic", "CHECK9085", 0}, {"Magnetic-C", "CHECK9039", 1}, {"Magnetic-B", "CHECK9099", 2}};
  const double filler = filler_height();
  rpt::Font micr_font;
  micr_font.face = rpt::MICR_FACE;
  micr_font.size = 12;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.format);
    using namespace klvdata;
    GLBANK.clear();
    GLBK.Account = "1010";
    ASSERT_EQ(GLBANK.get(GLBANK.KeyAccount), 0);
    GLBK.CheckFormat = k.format;
    ASSERT_EQ(GLBANK.put(), 0);
    const std::size_t job = print.printer->jobs().size();
    ScriptDriver s;
    s.choose("?PrintHeight", "Normal")
        .press("?PrintChecks")
        .answer("&OK", "Some invoices which were selected for payment will not be paid")
        .expect_window("Switch to Check Stock!")
        .press("?Continue")
        .answer("&No", "Did all checks print properly?")
        .expect_window("Reprint Checks")
        .press("?UndoRun")
        .press("?Cancel");
    klvap::CheckOptions();
    s.verify_done();
    ASSERT_EQ(print.printer->jobs().size(), job + 1);
    const fs::path pdf = print.printer->jobs()[job].path;
    const PdfWords w = read_words(pdf);
    ASSERT_GE(w.pages.size(), 5u);
    const double edge = (k.part + 1) * 11000.0 / 3;
    for (int page = 1; page <= static_cast<int>(w.pages.size()); ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      const bool summary = w.count(page, "Summary") > 0;  // "Payment Summary for:"
      const double stub = summary ? 3083 : 3104;
      const double band_top = kTop + ck::PrintHeightFillers("Normal") * filler + (k.part == 0 ? 0 : stub) +
                              (k.part == 2 ? stub + 500 : 0);
      const double y = band_top + micr_control_y(k.band) + rpt::micr_top(micr_font);
      const Bitmap strip = rasterise(pdf, page, root, static_cast<int>(y * 0.6) - 20, 120);
      ASSERT_GT(strip.width, 0);
      const MicrRead read = read_micr(strip, 1687, y, 39);
      EXPECT_EQ(read.text.front(), 'C') << read.text;
      EXPECT_LT(read.errors, 100L * 39) << read.text;
      const double top = y + read.dy / 0.6, bottom = top + rpt::MICR_HEIGHT;
      EXPECT_GE(edge - bottom, 187.5 - 2) << "characters " << (edge - bottom) << " to " << (edge - top);
      EXPECT_LE(edge - top, 437.5 + 2) << "characters " << (edge - bottom) << " to " << (edge - top);
    }
  }
}

}  // namespace laser_pages_test
