// The built-in lien waiver print run: the statutory texts, the paragraphs of the eight
// forms, and the run itself through its previewer to a PDF read with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "klvap/liens/LienTexts.hpp"
#include "klvap/liens/PrintAPLienRelease.hpp"
#include "klvap/liens/PrintLienWaiversCust.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "liens_fixture.hpp"
#include "platform/report/previewer.hpp"

namespace {

namespace fs = std::filesystem;
using klvap::LienForm;
using klvap::LienTextId;
using lientest::BoxDriver;
using lientest::Waiver;
using namespace klvdata;

TEST(LienTexts, LengthsOpeningsAndClosingsWithoutFiller) {
  struct Case {
    LienTextId id;
    std::size_t length;
    std::string opening, closing;
  };
  const std::string condRelease =
      "And when the check has been properly endorsed and has been paid by the bank on which it is drawn, this "
      "document becomes effective to release any Mechanic's Lien";
  const std::vector<Case> cases = {
      {LienTextId::ConditionalRelease, 437, condRelease, "that the undersigned has on the job site of:"},
      {LienTextId::ConditionalReleaseJob, 432, condRelease, "that the undersigned has on the job of:"},
      {LienTextId::ConditionalCoverage, 232,
       "only and does not cover any retention pending, modifications and changes or items furnished after that date.",
       "that person should verify evidence of payment to the undersigned."},
      {LienTextId::ConditionalCoverageCapital, 232, "Only and does not cover any retention pending",
       "that person should verify evidence of payment to the undersigned."},
      {LienTextId::ProgressWarranty, 336,
       "The undersigned warrants that he either has already paid or will use the monies he receives from this "
       "progress payment to promptly pay in full all of his laborers",
       "up to the date of this waiver."},
      {LienTextId::FinalWarranty, 333,
       "The undersigned warrants that he either has already paid or will use the monies he receives from this final "
       "payment to promptly pay in full all of his laborers",
       "up to the date of this waiver."},
      {LienTextId::UnconditionalProgressRelease, 261,
       "and does hereby release pro tanto any mechanic's lien, stop notice or bond right that the undersigned has on "
       "the above referenced job to the following extent.",
       "This release covers a progress payment for labor, services, equipment or materials furnished through "},
      {LienTextId::UnconditionalProgressNote, 386,
       "NOTE:  This form of release complies with the requirements of Civil Code Section 3262(d)(2).",
       "the waiver and release shall follow substantially the form set forth above."},
      {LienTextId::UnconditionalProgressRelease2, 355,
       "and does hereby release any Mechanic's Lien, any state or federal statutory bond right, any private bond right",
       "that the undersigned has on the above referenced project to the following extent."},
      {LienTextId::UnconditionalProgressWarranty, 327,
       "The undersigned warrants that he either has already paid or will use the monies he receives from this "
       "progress payment to promptly pay all of his laborers",
       "up to the date of this waiver."},
      {LienTextId::UnconditionalFinalBond, 240,
       "The undersigned also releases and waives all right of action against the Bonding Company or Bonding Companies "
       "on bonds furnished to the Owner",
       "furnished by the undersigned to or for the "},
      {LienTextId::UnconditionalFinalRelease, 329,
       "and does hereby release any Mechanic's Lien, any state or federal statutory bond right",
       "except for disputed claims for extra work in the amount of "},
      {LienTextId::UnconditionalFinalWarranty, 290,
       "The undersigned warrants that he either has already paid or will use the monies he receives from this final "
       "payment to promptly pay all of his laborers",
       "provided for or to the above referenced  project."},
  };
  ASSERT_EQ(static_cast<int>(cases.size()), klvap::kLienTextCount);
  for (const Case& c : cases) {
    const std::string t(klvap::LienText(c.id));
    SCOPED_TRACE(t);
    EXPECT_EQ(t.size(), c.length);
    EXPECT_EQ(t.rfind(c.opening, 0), 0u);
    ASSERT_GE(t.size(), c.closing.size());
    EXPECT_EQ(t.substr(t.size() - c.closing.size()), c.closing);
    // The middle is wording, not filler: no run of three blanks, no word repeated
    // straight after itself, nothing that stands in for missing text.
    const std::string middle = t.substr(c.opening.size(), t.size() - c.opening.size() - c.closing.size());
    EXPECT_EQ(t.find("   "), std::string::npos);
    EXPECT_EQ(t.find('\t'), std::string::npos);
    std::istringstream words(middle);
    std::string w, last;
    while (words >> w) {
      EXPECT_NE(w, last) << "repeated word";
      for (const char* filler : {"lorem", "ipsum", "xxx", "TODO", "placeholder", "filler", "..."})
        EXPECT_EQ(w.find(filler), std::string::npos) << w;
      last = w;
    }
  }
}

TEST(LienTexts, StateNamesLocationAndAddressLines) {
  EXPECT_EQ(klvap::LookupStateName("CA"), "California");
  EXPECT_EQ(klvap::LookupStateName("DC"), "District of Columbia");
  EXPECT_EQ(klvap::LookupStateName("YT"), "Yukon");
  EXPECT_EQ(klvap::LookupStateName("NT"), "Northwest Terr.");
  EXPECT_EQ(klvap::LookupStateName("ca"), "");
  EXPECT_EQ(klvap::LookupStateName("ZZ"), "");

  EXPECT_EQ(klvap::LienLocationPhrase("Fresno", "CA", "California"), " located in Fresno, California");
  EXPECT_EQ(klvap::LienLocationPhrase("", "CA", "California"), " located in California");
  EXPECT_EQ(klvap::LienLocationPhrase("Fresno", "", ""), " located in Fresno");
  EXPECT_EQ(klvap::LienLocationPhrase("", "", ""), "");

  struct Case {
    const char *a1, *a2, *city, *state, *zip;
    std::array<std::string, 3> lines;
  };
  for (const Case& c : std::vector<Case>{
           {"1 Main St", "Suite 4", "Fresno", "CA", "93721", {"1 Main St", "Suite 4", "Fresno, CA  93721"}},
           {"1 Main St", "", "Fresno", "CA", "93721", {"1 Main St", "Fresno, CA  93721", ""}},
           {"", "Suite 4", "Fresno", "CA", "93721", {"Suite 4", "Fresno, CA  93721", ""}},
           {"", "", "Fresno", "CA", "93721", {"Fresno, CA  93721", "", ""}},
           {"1 Main St", "", "", "CA", "93721", {"1 Main St", "", ""}},
       })
    EXPECT_EQ(klvap::CompactLienAddress(c.a1, c.a2, c.city, c.state, c.zip), c.lines) << c.a1 << c.a2 << c.city;
}

TEST(LienTexts, Paragraphs) {
  klvap::LienMerge m;
  m.payee = "Smith Supply AND First Bank";
  m.payer = "Test Builders";
  m.payer_parts = {"1 Main St", "", "Fresno", "CA", ""};
  m.amount = "$1,250.00";
  m.disputed = "$75.00";
  m.job_name = "Harbor School";
  m.job_city = "Fresno";
  m.job_state = "CA";
  m.state_name = "California";
  m.cutoff = klv::rt::date(3, 7, 2024);
  const std::string tabs = "\t\t\t\t\t";

  const auto cp1 = klvap::ComposeLienParagraphs(LienForm::ConditionalProgress1, m);
  const auto cp2 = klvap::ComposeLienParagraphs(LienForm::ConditionalProgress2, m);
  EXPECT_EQ(cp1[0], std::string(klvap::LienText(LienTextId::ConditionalRelease)) + tabs);
  EXPECT_EQ(cp2[0], std::string(klvap::LienText(LienTextId::ConditionalReleaseJob)) + tabs);
  EXPECT_EQ(cp1[1], cp2[1]);
  EXPECT_EQ(cp1[1].substr(cp1[1].size() - 21), "to Test Builders" + tabs);
  EXPECT_EQ(cp2[2].rfind("Only and does not cover", 0), 0u);
  EXPECT_EQ(cp1[3], cp2[3]);

  const auto up1 = klvap::ComposeLienParagraphs(LienForm::UnconditionalProgress1, m);
  EXPECT_EQ(up1[0], "The undersigned has been paid and has received a payment in the sum of $1,250.00 for labor, services, "
                    "equipment or material furnished to" + tabs);
  const std::string tail = "03/07/24 only and does not cover any retentions retained before or after release date or "
                           "items furnished after release date." + std::string(67, ' ') + ".";
  EXPECT_EQ(up1[1].substr(up1[1].size() - tail.size()), tail);
  EXPECT_TRUE(up1[3].empty());

  const auto up2 = klvap::ComposeLienParagraphs(LienForm::UnconditionalProgress2, m);
  EXPECT_NE(up2[1].find("to Test Builders through 03/07/2024 only and does not cover any retention pending"),
            std::string::npos);

  const auto uf1 = klvap::ComposeLienParagraphs(LienForm::UnconditionalFinal1, m);
  EXPECT_NE(uf1[0].find("described as: Harbor School located in Fresno, California and does hereby release Test "
                        "Builders, 1 Main St, Fresno, CA pro tanto"),
            std::string::npos)
      << uf1[0];
  EXPECT_NE(uf1[0].find("up to and including 07 Mar 2024 purchased by Test Builders for use in, or on the Harbor "
                        "School property.\t\t\t\t\t\t\t"),
            std::string::npos);
  EXPECT_EQ(uf1[1], std::string(klvap::LienText(LienTextId::UnconditionalFinalBond)) + "Harbor School project." + tabs);
  m.job_city = "";
  EXPECT_NE(klvap::ComposeLienParagraphs(LienForm::UnconditionalFinal1, m)[0].find("School located in California and"),
            std::string::npos);
  m.job_state = "";
  EXPECT_NE(klvap::ComposeLienParagraphs(LienForm::UnconditionalFinal1, m)[0].find("Harbor School and does hereby"),
            std::string::npos);

  const auto uf2 = klvap::ComposeLienParagraphs(LienForm::UnconditionalFinal2, m);
  EXPECT_EQ(uf2[1].substr(uf2[1].size() - 15), "of $75.00." + tabs);
  EXPECT_EQ(uf2[2], klvap::LienText(LienTextId::UnconditionalFinalWarranty));

  const auto cf2 = klvap::ComposeLienParagraphs(LienForm::ConditionalFinal2, m);
  const auto cf1 = klvap::ComposeLienParagraphs(LienForm::ConditionalFinal1, m);
  EXPECT_EQ(cf2[2], cf1[2] + tabs);
  EXPECT_NE(cf1[1].find("to Test Builders."), std::string::npos);
  // A payer whose name ends with its own full stop gets no second one.
  m.payer = "Harbor Ridge Builders, Inc.";
  const std::string end = "to Harbor Ridge Builders, Inc." + tabs;
  for (const auto form : {LienForm::ConditionalFinal1, LienForm::ConditionalFinal2}) {
    const std::string p = klvap::ComposeLienParagraphs(form, m)[1];
    EXPECT_EQ(p.substr(p.size() - std::min(p.size(), end.size())), end);
  }
}

// The PDF's text, page by page (pdftotext -layout), runs of blanks made one.
std::vector<std::string> pdf_pages(const fs::path& path) {
  std::string out;
  FILE* f = popen(("pdftotext -layout '" + path.string() + "' - 2>/dev/null").c_str(), "r");
  if (!f) return {};
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  std::vector<std::string> pages(1);
  for (char c : out) {
    if (c == '\f') {
      pages.emplace_back();
    } else if (c != ' ' || pages.back().empty() || pages.back().back() != ' ') {
      pages.back() += c;
    }
  }
  while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
  return pages;
}

class LienPrint : public lientest::LienTest {
 protected:
  fs::path pdf;
  void SetUp() override {
    LienTest::SetUp();
    klvap::Link("PrintAPLienRelease", [] { klvap::PrintAPLienRelease(); });
    COMPANYNAME = "Test Builders";
    klvap::InstallReportFrameServices();
    fs::create_directories(root / "pdf");
    fs::create_directories(root / "tmp");
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    PDFPATH = (root / "pdf").string();
    pdf = root / "pdf" / "waivers.pdf";
    GLO::PreviewZoom = 0;
    PdfRequested = 0;
    EMAILME = 0;
    SYSTEMS.clear();
    const bool found = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
    SYS.CompanyName = "Test Builders";
    SYS.Address1 = "1 Main St";
    SYS.City = "Fresno";
    SYS.State = "CA";
    ASSERT_EQ(found ? SYSTEMS.put() : SYSTEMS.add(), 0) << SYSTEMS.error();
    JCHEADER.clear();
    JCH.JobID = "J100";
    ASSERT_EQ(JCHEADER.get(JCHEADER.KeyJobID), 0);
    JCH.Address = "200 Harbor Way";
    JCH.City = "Fresno";
    JCH.State = "CA";
    JCH.Zip = "93721";
    ASSERT_EQ(JCHEADER.put(), 0);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    LienTest::TearDown();
  }
  // Runs the print with the types and the selector, writing the PDF; answers its pages.
  std::vector<std::string> print(const std::string& types, int selector, std::vector<klv::rt::ULong> ids) {
    TAGQUE.free();
    for (auto id : ids) {
      TAGQUE.buf.TAGID = static_cast<klv::rt::Long>(id);
      TAGQUE.add();
    }
    klvap::LienModule().LienTypes = types;
    DECIMALVARIABLE = selector;
    return to_pdf([] { klvap::PrintAPLienRelease(); });
  }
  template <class Fn>
  std::vector<std::string> to_pdf(Fn run) {
    fs::remove(pdf);
    BoxDriver s;
    s.press("?Preview:Button2").choose_file(pdf.string())
        .answer("&No", "Do you wish to view the PDF file when it is created?")
        .press(klv::report::preview_equates::EXIT);
    run();
    s.verify_done();
    return pdf_pages(pdf);
  }
};

bool has(const std::string& text, const std::string& want) { return text.find(want) != std::string::npos; }

TEST_F(LienPrint, EachFormToPdf) {
  Waiver w;
  w.amount = "1250.00";
  w.disputed = "75.00";
  w.cutoff = klv::rt::date(3, 7, 2024);
  const auto id = waiver(w);
  APLW.CoPayee = "First Bank";
  ASSERT_EQ(APLIEN.put(), 0);
  struct Case {
    const char* types;
    int cp, up, cf, uf;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"CP", 1, 1, 1, 1, {"CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT", "Ace Concrete AND First Bank",
                          "on the job site of:", "200 Harbor Way", "Fresno, CA 93721", "through the date of: 03/07/24",
                          "COMPANY: ____"}},
      {"CP", 2, 1, 1, 1, {"CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT", "on the job of:",
                          "Through the date of: 03/07/24", "COMPANY: Ace Concrete AND First Bank", "Only and does not"}},
      {"CF", 1, 1, 1, 1, {"CONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT", "Except for disputed claims in the amount of:",
                          "$75.00", "to Test Builders."}},
      {"CF", 1, 1, 2, 1, {"CONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT", "COMPANY: Ace Concrete AND First Bank"}},
      {"UP", 1, 1, 1, 1, {"UNCONDITIONAL WAIVER AND RELEASE UPON PAYMENT", "To: Ace Concrete AND First Bank",
                          "Civil Code Section 3262(d)(2)", "For job located at:", "1 Main St", "Fresno, CA"}},
      {"UP", 1, 2, 1, 1, {"UNCONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT", "through 03/07/2024",
                          "THIS DOCUMENT WAIVES RIGHTS UNCONDITIONALLY", "on the job site of: Harbor School"}},
      {"UF", 1, 1, 1, 1, {"FINAL AND UNCONDITIONAL RELEASE OF LABOR, SERVICES,", "EQUIPMENT AND/OR MATERIAL",
                          "located in Fresno, California", "07 Mar 2024", "(Material Vendor or Equipment Supplier)"}},
      {"UF", 1, 1, 1, 2, {"UNCONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT", "FINAL PAYMENT AMOUNT: $1,250.00",
                          "extra work in the amount of $75.00."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.types) + " " + std::to_string(c.cp) + std::to_string(c.up) + std::to_string(c.cf) +
                 std::to_string(c.uf));
    settings(c.cp, c.up, c.cf, c.uf);
    const auto pages = print(c.types, 1, {id});
    ASSERT_EQ(pages.size(), 1u);
    // pdftotext wraps the paragraphs: join the lines for the wording checks.
    std::string joined;
    for (char ch : pages[0]) joined += ch == '\n' ? ' ' : ch;
    std::string squeezed;
    for (char ch : joined)
      if (ch != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += ch;
    for (const auto& want : c.want) EXPECT_TRUE(has(squeezed, want)) << want << "\n" << pages[0];
    EXPECT_FALSE(has(squeezed, "Notary Public Acknowledgment"));
  }
  EXPECT_EQ(clip(klvap::LienModule().PayeeString), "Ace Concrete AND First Bank");
  EXPECT_EQ(clip(klvap::LienModule().PayerString), "Test Builders");
}

TEST_F(LienPrint, NotaryOnTheWaiversPageTypesInOrderAndTheRunSelector) {
  Waiver w;
  const auto a = waiver(w);
  w.vendor = 2;
  const auto b = waiver(w);
  w.run = 0;
  const auto earlier = waiver(w);
  settings(1, 1, 1, 2);
  klvap::LienModule().Notary = 1;
  auto pages = print("CPUF", 1, {a, b, earlier});
  ASSERT_EQ(pages.size(), 4u);  // the earlier run's waiver is left out
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_TRUE(has(pages[i], "Notary Public Acknowledgment")) << i;
    EXPECT_TRUE(has(pages[i], i < 2 ? "ON PROGRESS PAYMENT" : "ON FINAL PAYMENT")) << i;
    EXPECT_TRUE(has(pages[i], i % 2 == 0 ? "Ace Concrete" : "Bay Drywall")) << i;
  }
  klvap::LienModule().Notary = 0;
  // The earlier run's waiver on selector 0; a customer waiver prints with either.
  ARCUST.clear();
  ARC.CustomerID = 9;
  ARC.CustomerName = "Owner Holdings";
  ARC.Address = "9 Bay Rd";
  ARC.City = "Visalia";
  ARC.State = "CA";
  ASSERT_EQ(ARCUST.add(), 0);
  w.vendor = 0;
  w.run = 1;
  const auto customer = waiver(w);
  APLW.CustomerID = 9;
  ASSERT_EQ(APLIEN.put(), 0);
  pages = print("CP", 0, {a, earlier, customer});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(has(pages[0], "Bay Drywall"));
  EXPECT_FALSE(has(pages[0], "Notary Public"));
  EXPECT_TRUE(has(pages[1], "Owner Holdings"));
  EXPECT_TRUE(has(pages[1], "Payable to: Test Builders"));
}

TEST_F(LienPrint, DispatchPrintsTheOneWaiverOfTheCustomerOrOfTheLatestRun) {
  settings(1, 1, 1, 1);
  ARCUST.clear();
  ARC.CustomerID = 9;
  ARC.CustomerName = "Owner Holdings";
  ASSERT_EQ(ARCUST.add(), 0);
  Waiver w;
  w.vendor = 0;
  w.run = 0;
  const auto customer = waiver(w);
  APLW.CustomerID = 9;
  ASSERT_EQ(APLIEN.put(), 0);
  w.vendor = 1;
  const auto earlier = waiver(w);
  REPORTFILTER = "01001";
  GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(customer);
  DECIMALVARIABLE = 9;
  const auto pages = to_pdf([] { klvap::PrintLienWaiversCust(); });
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(has(pages[0], "CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT"));
  EXPECT_TRUE(has(pages[0], "Payable to: Test Builders"));
  EXPECT_TRUE(has(pages[0], "Owner Holdings"));
  EXPECT_TRUE(has(pages[0], "Notary Public Acknowledgment"));
  // A vendor waiver of an earlier run: the dispatch's selector 1 leaves it out.
  REPORTFILTER = "10000";
  GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(earlier);
  BoxDriver s;
  s.answer("&Ok", "Your Limits have excluded both records!");
  klvap::PrintLienWaiversCust();
  s.verify_done();
}

TEST_F(LienPrint, NothingToPrintCountsTheWaivers) {
  settings(1, 1, 1, 3);
  struct Case {
    int records;
    std::string text;
  };
  int have = 0;
  for (const Case& c : std::vector<Case>{{0, "The primary file has no records!"},
                                         {1, "Your Limits have excluded the one record!"},
                                         {2, "Your Limits have excluded both records!"},
                                         {57, "Your Limits have excluded all 57 records!"}}) {
    for (; have < c.records; ++have) waiver(Waiver{});
    TAGQUE.free();
    klvap::LienModule().LienTypes = "UF";  // style 3: nothing on the built-in forms
    if (c.records > 0) {
      TAGQUE.buf.TAGID = 1;
      TAGQUE.add();
    }
    DECIMALVARIABLE = 1;
    BoxDriver s;
    s.answer("&Ok", c.text);
    klvap::PrintAPLienRelease();
    s.verify_done();
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].title, "Nothing to Print...");
  }
  // Printing directly: the plain notice.
  GLO::PrintPreview = 0;
  BoxDriver s;
  s.answer("&Ok", "Nothing to Print.");
  klvap::PrintAPLienRelease();
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].title, "NOTE...");
}

}  // namespace
