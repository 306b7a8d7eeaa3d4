// A check run printed, answered "No", printed again and posted, on each layout family and
// the sample designed form, read back from the stored check images, the posted payments and
// the words of the posting: each check and voucher number is one vendor's, once; every
// continuation sheet and stub note goes with the number its check was finally printed with;
// the vouchers printed again never take the numbers of those kept; the count told is the
// count posted. Also what such a reprint meets: co-payees, hand payments posted with the
// run, the voucher e-mail list, and "Undo Check Run" after a reprint.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "klvap/checks/PrintAPCheckFM.hpp"
#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/previewer.hpp"
#include "run_options_fixture.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace run_options_test {
namespace {

using klv::rt::clip;

// The text of a PDF, page after page (pdftotext's own reading order).
std::string PdfText(const fs::path& pdf) {
  std::string out;
  if (FILE* p = ::popen(("pdftotext -q '" + pdf.string() + "' - 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

long Occurrences(const std::string& text, const std::string& what) {
  long n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Vendors 100 to 600 and their invoices of 10.00 each paid whole: 100, 300, 400 and 600 with
// 20 invoices (more than any stub holds), 200 and 500 with one. 100 to 300 are paid by
// check, 400 to 600 electronically (a voucher each).
constexpr klv::rt::ULong kLong[] = {100, 300, 400, 600};
bool LongVendor(klv::rt::ULong v) { return v == 100 || v == 300 || v == 400 || v == 600; }
bool VoucherVendor(klv::rt::ULong v) { return v >= 400; }

void AddRunVendorsAndPayments() {
  for (klv::rt::ULong v : {400u, 500u, 600u}) {
    APVENDOR.clear();
    APV.VendorID = v;
    APV.VendorName = "Vendor " + std::to_string(v);
    APV.Type = "T";
    APV.Email = "ap" + std::to_string(v) + "@example.com";
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  AddBatch(2);
  klv::rt::ULong id = 10;
  std::vector<std::pair<klv::rt::ULong, klv::rt::ULong>> invoices;  // id, vendor
  for (klv::rt::ULong v : {100u, 300u, 400u, 500u, 600u}) {
    const int count = v == 500 ? 1 : (v == 400 || v == 600 ? 20 : 19);  // 100 and 300 have one already
    for (int i = 1; i <= count; ++i) {
      ++id;
      AddInvoice(2, {.id = id, .vendor = v, .number = "V" + std::to_string(v) + "-" + std::to_string(i),
                     .date = klv::rt::date(11, 1, 2026) + i, .lines = {{.amount = 1000}}});
      invoices.emplace_back(id, v);
    }
  }
  ASSERT_EQ(Post({2}), 99);
  for (const auto& [invoice, vendor] : invoices)
    PendingPayment(static_cast<klv::rt::Long>(invoice), 1000, VoucherVendor(vendor) ? 3 : 0);
}

// The company's copy of the sample designed form made to show `lines` stub lines in each
// stub: the fields of the lines past them left out, or those of its last line (10) repeated
// one line lower each up to `lines`.
void DesignedFormLines(int lines) {
  const std::string path = klv::report::native_path("forms\\Laser Check.klf", DATAPATH.clipped());
  std::ifstream in(path);
  std::string out, line;
  const std::regex slot("^(\\s*field \\d+ )(\\d+)( .*\"APCP:[A-Za-z]+)(\\d+)(\".*)$");
  while (std::getline(in, line)) {
    std::smatch m;
    const bool is_slot = std::regex_match(line, m, slot);
    const int n = is_slot ? std::stoi(m[4]) : 0;
    if (!is_slot || n <= lines) out += line + "\n";
    if (is_slot && n == 10)
      for (int k = 11; k <= lines; ++k)
        out += m[1].str() + std::to_string(std::stoi(m[2]) + 220 * (k - 10)) + m[3].str() + std::to_string(k) +
               m[5].str() + "\n";
  }
  in.close();
  std::ofstream(path, std::ios::trunc) << out;
  ASSERT_EQ(ck::CheckFormFileStubLines("forms\\Laser Check.klf"), lines);
}

// How the clerk answers the reprint window.
enum class Reprint {
  CheckRange,    // the checks after 1001 again, from 1010
  VoucherRange,  // the vouchers after EFT5001 again
  Individual,    // vendor 300's check (from 1010) and vendor 600's voucher
};

struct Case {
  const char* name;
  const char* format;
  Reprint reprint;
  std::function<void()> more = {};  // a change of the company before the run
  int hand = 0;                     // hand payments posted with the run
};

// The numbers the run should post: vendor -> its final number.
std::map<klv::rt::ULong, std::string> FinalNumbers(Reprint r) {
  switch (r) {
    case Reprint::CheckRange:
      return {{100, "1001"}, {200, "1010"}, {300, "1011"}, {400, "EFT5001"}, {500, "EFT5002"}, {600, "EFT5003"}};
    case Reprint::VoucherRange:
      return {{100, "1001"}, {200, "1002"}, {300, "1003"}, {400, "EFT5001"}, {500, "EFT5004"}, {600, "EFT5005"}};
    case Reprint::Individual:
      return {{100, "1001"}, {200, "1002"}, {300, "1010"}, {400, "EFT5001"}, {500, "EFT5002"}, {600, "EFT5004"}};
  }
  return {};
}

// The numbers that printed and were spoiled.
std::vector<std::string> Spoiled(Reprint r) {
  switch (r) {
    case Reprint::CheckRange: return {"1002", "1003"};
    case Reprint::VoucherRange: return {"EFT5002", "EFT5003"};
    case Reprint::Individual: return {"1003", "EFT5003"};
  }
  return {};
}

class CheckRunReprintTest : public RunOptionsTest {
 protected:
  void SetUp() override {
    RunOptionsTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(AddRunVendorsAndPayments());
    fs::create_directories(root / "co" / "forms");
    fs::copy_file(fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms" / "Laser Check.klf",
                  root / "co" / "forms" / "Laser Check.klf", fs::copy_options::overwrite_existing);
  }

  void UseFormat(const std::string& format) {
    designed = format == "FormMaker";
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.CheckFormat = format;
    SYS.CheckFormFile = format == "FormMaker" ? "forms\\Laser Check.klf" : "";
    SYS.FormStubLines = 17;
    ASSERT_EQ(SYSTEMS.put(), 0);
  }

  bool designed = false;  // the designed form shows each pass in its previewer, then prints

  void Pass(ScriptDriver& s) const {
    if (designed) s.expect_window("Laser Check - Check on Top").press(klv::report::preview_equates::EXIT);
  }
  // The vouchers pass of a printing: on blank paper, numbered as the window offers.
  void BlankPaperVouchers(ScriptDriver& s) const {
    s.expect_window("Electronic Funds Transfer Vouchers").choose("?VoucherPaper", "Print on Blank Paper").press("?Continue");
    Pass(s);
  }

  // The reprint window answered as `r` says.
  void AnswerReprint(ScriptDriver& s, Reprint r) const {
    s.expect_window("Reprint Checks");
    switch (r) {
      case Reprint::CheckRange:
        s.type("?LastGoodCheck", "1001").type("?NextBlankCheck", "1010").press("?ReprintNow");
        Pass(s);
        break;
      case Reprint::VoucherRange:
        s.type("?LastGoodCheck", "5001").type("?NextBlankCheck", "1010").press("?ReprintNow");
        BlankPaperVouchers(s);
        break;
      case Reprint::Individual:
        s.choose("?ReprintType", "&Individual Checks")
            .select_row("?PrintedList", "Vendor 300")
            .press("?Add")
            .select_row("?PrintedList", "Vendor 600")
            .press("?Add")
            .type("?NextBlankCheck:2", "1010")
            .press("?ReprintNow");
        Pass(s);
        BlankPaperVouchers(s);
        break;
    }
  }

  // The run: check stock, checks and vouchers (on blank paper) printed, "No", printed again,
  // "Yes", plain paper, posted; answers what the posting said.
  std::string PrintReprintAndPost(Reprint r) {
    ScriptDriver s;
    s.press("?PrintChecks").expect_window("Switch to Check Stock!").press("?Continue");
    Pass(s);
    BlankPaperVouchers(s);
    s.answer("&No", "Did all checks print properly?");
    AnswerReprint(s, r);
    s.answer("&Yes", "Did all checks print properly?")
        .expect_window("Switch to Plain Paper!")
        .press("?Continue")
        .expect_window("Check Continuation Sheets")  // previewed, then printed
        .press(klv::report::preview_equates::EXIT)
        .answer("&OK", "Posted ");
    klvap::CheckOptions();
    s.verify_done();
    for (const auto& m : s.messages())
      if (m.text.rfind("Posted ", 0) == 0) return m.text;
    return {};
  }
};

// Each layout family (one format of each layout procedure, and the sample designed form),
// and each way of printing again.
const Case kCases[] = {
    {"Magnetic, the checks after 1001", "Magnetic", Reprint::CheckRange},
    {"Magnetic, the vouchers after EFT5001", "Magnetic", Reprint::VoucherRange},
    {"Magnetic, one check and one voucher", "Magnetic", Reprint::Individual},
    {"9085(b), the checks after 1001", "9085(b)", Reprint::CheckRange},
    {"9085(b), the vouchers after EFT5001", "9085(b)", Reprint::VoucherRange},
    {"9020, the checks after 1001", "9020", Reprint::CheckRange},
    {"9020, one check and one voucher", "9020", Reprint::Individual},
    {"9021", "9021", Reprint::Individual},
    {"9022", "9022", Reprint::Individual},
    {"9022W", "9022W", Reprint::Individual},
    {"9024", "9024", Reprint::Individual},
    {"9025", "9025", Reprint::Individual},
    {"Custom", "Custom", Reprint::Individual},
    {"9039", "9039", Reprint::CheckRange},
    {"sample designed form, the checks after 1001", "FormMaker", Reprint::CheckRange},
    {"sample designed form, the vouchers after EFT5001", "FormMaker", Reprint::VoucherRange},
    {"sample designed form, one check and one voucher", "FormMaker", Reprint::Individual},
    {"designed form of five stub lines", "FormMaker", Reprint::Individual, [] { DesignedFormLines(5); }},
    {"designed form of seventeen stub lines", "FormMaker", Reprint::CheckRange, [] { DesignedFormLines(17); }},
    {"co-payee on the check printed again", "Magnetic", Reprint::CheckRange,
     [] {
       // Vendor 300's payments go to vendor 300 and vendor 100 together.
       APINVPMT.clear();
       ASSERT_EQ(APINVPMT.set(), 0);
       std::vector<klv::rt::Long> ids;
       while (APINVPMT.next() == 0)
         if (APIP.VendorID == 300) ids.push_back(APIP.RecordID);
       for (const auto id : ids) {
         APINVPMT.clear();
         APIP.RecordID = id;
         ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
         APIP.CoPayee = 100;
         ASSERT_EQ(APINVPMT.put(), 0);
       }
     }},
    {"hand payments posted with the run", "9085(b)", Reprint::Individual,
     [] {
       AddBatch(3);
       AddInvoice(3, {.id = 200, .vendor = 200, .lines = {{.amount = 5000}}});
       AddInvoice(3, {.id = 201, .vendor = 300, .lines = {{.amount = 6000}}});
       ASSERT_EQ(Post({3}), 99);
       PendingPayment(200, 5000, 1, "777");
       PendingPayment(201, 6000, 1, "778");
     },
     2},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class LayoutReprint : public CheckRunReprintTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LayoutReprint, EveryNumberIsOneVendorsOnceWithItsOwnSheetsAndImage) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseFormat(c.format));
  if (c.more) {
    ASSERT_NO_FATAL_FAILURE(c.more());
  }
  const std::string posted = PrintReprintAndPost(c.reprint);
  const auto final_numbers = FinalNumbers(c.reprint);

  // The posted payments: each printed number is one vendor's, each vendor's one number.
  std::map<std::string, std::set<klv::rt::ULong>> vendors_of;
  std::map<klv::rt::ULong, std::set<std::string>> numbers_of;
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0) {
    if (APIP.HandCheck != 0 && APIP.HandCheck != 3) continue;
    EXPECT_EQ(APIP.Posted, 1) << APIP.RecordID;
    vendors_of[APIP.CheckNo.clipped()].insert(static_cast<klv::rt::ULong>(APIP.VendorID));
    numbers_of[static_cast<klv::rt::ULong>(APIP.VendorID)].insert(APIP.CheckNo.clipped());
  }
  for (const auto& [number, vendors] : vendors_of) EXPECT_EQ(vendors.size(), 1u) << number;
  std::map<klv::rt::ULong, std::string> posted_numbers;
  for (const auto& [vendor, numbers] : numbers_of) {
    EXPECT_EQ(numbers.size(), 1u) << vendor;
    posted_numbers[vendor] = *numbers.begin();
  }
  EXPECT_EQ(posted_numbers, final_numbers);

  // The account's next numbers go past the last check and the last voucher, each its own.
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  long last_check = 0, last_voucher = 0;
  for (const auto& [vendor, number] : final_numbers)
    (VoucherVendor(vendor) ? last_voucher : last_check) =
        std::max(VoucherVendor(vendor) ? last_voucher : last_check, std::stol(number.substr(VoucherVendor(vendor) ? 3 : 0)));
  EXPECT_EQ(klv::rt::Dec(GLM.NextCheckNo).to_int64(), last_check + 1);
  EXPECT_EQ(klv::rt::Dec(GLM.NextVoucherNumber).to_int64(), last_voucher + 1);

  // The count told is the count posted.
  std::set<std::string> checks, vouchers;
  for (const auto& [vendor, number] : final_numbers) (VoucherVendor(vendor) ? vouchers : checks).insert(number);
  const auto range = [](const std::set<std::string>& n) { return *n.begin() + " to " + *n.rbegin(); };
  EXPECT_EQ(posted.substr(0, posted.find(" from account")),
            "Posted 3 checks (" + range(checks) + ")" + (c.hand ? ", " : " and ") + "3 vouchers (" + range(vouchers) + ")" +
                (c.hand ? " and " + std::to_string(c.hand) + " hand payments" : std::string()))
      << posted;

  // The stored images: one per number, under its number, holding its own check and, for
  // a check whose stub lines go on, its sheets under its number and the stub's note as the
  // kept check's stub has it.
  std::map<std::string, std::string> image_of;  // number -> text of the stored copy
  IMAGES.clear();
  ASSERT_EQ(IMAGES.set(), 0);
  while (IMAGES.next() == 0) {
    if (clip(IMG.Type.str()) != "GLTrans") continue;
    const fs::path file(clip(IMG.FileName.str()));
    const std::string caption = clip(IMG.Caption.str());
    const std::string number = caption.substr(caption.find('#') + 1, caption.find(',') - caption.find('#') - 1);
    image_of[number] = PdfText(fs::path(klvmisc::AttachmentFolder(IMG.RecordID)) / file.filename());
  }
  std::map<std::string, long> notes;  // number -> "Continued ..." notes on its pages
  for (const auto& [vendor, number] : final_numbers) {
    SCOPED_TRACE(number);
    ASSERT_TRUE(image_of.count(number));
    const std::string& text = image_of[number];
    EXPECT_NE(text.find("Vendor " + std::to_string(vendor)), std::string::npos);
    const std::string heading = std::string(VoucherVendor(vendor) ? "Voucher " : "Check ") + number +
                                " Stub Continuation Sheet";
    EXPECT_EQ(Occurrences(text, "Stub Continuation Sheet") - Occurrences(text, "on the Stub Continuation Sheet"),
              LongVendor(vendor) ? 1 : 0);
    EXPECT_EQ(Occurrences(text, heading), LongVendor(vendor) ? 1 : 0);
    // The sheet carries the vendor's last invoice, which no stub holds.
    EXPECT_EQ(Occurrences(text, "V" + std::to_string(vendor) + "-" + (vendor == 100 || vendor == 300 ? "19" : "20")),
              LongVendor(vendor) ? 1 : 0);
    notes[number] = Occurrences(text, "Continued on the Stub Continuation Sheet.");
    if (!LongVendor(vendor)) {
      EXPECT_EQ(notes[number], 0);
    }
  }
  // Each continuing check's stubs say so, whole, as often as the first check's (kept) stubs
  // do, whichever page of its printing it was.
  for (const klv::rt::ULong v : kLong)
    EXPECT_EQ(notes[final_numbers.at(v)], notes[final_numbers.at(100)]) << final_numbers.at(v);
  for (const auto& spoiled : Spoiled(c.reprint)) {
    EXPECT_EQ(image_of.count(spoiled), 0u) << spoiled;
    for (const auto& [number, text] : image_of)
      EXPECT_EQ(Occurrences(text, " " + spoiled + " Stub Continuation Sheet"), 0) << spoiled << " in " << number;
  }
  EXPECT_EQ(image_of.size(), final_numbers.size());

  // Each voucher vendor on the e-mail list once, with its own voucher.
  std::map<klv::rt::ULong, std::string> mailed;
  for (const auto& row : ck::VoucherEmailQueue) mailed[row.EQVendorID] = fs::path(clip(row.EQPDFFileName.str())).filename();
  std::map<klv::rt::ULong, std::string> own;
  for (const auto& [vendor, number] : final_numbers)
    if (VoucherVendor(vendor)) own[vendor] = "Voucher #" + number + ".pdf";
  EXPECT_EQ(mailed, own);
  EXPECT_EQ(ck::VoucherEmailQueue.records(), 3);
  ExpectBooksAgree();
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutReprint, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = "Format_";
                           for (const char ch : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// "Undo Check Run" after a reprint (a second "No"): every table as before the run, no file
// of the run left, the numbers from the account again.
TEST_F(CheckRunReprintTest, UndoAfterAReprintLeavesEveryTableAsBefore) {
  ASSERT_NO_FATAL_FAILURE(UseFormat("Magnetic"));
  const std::string before = Snapshot();
  ScriptDriver s;
  s.press("?PrintChecks").expect_window("Switch to Check Stock!").press("?Continue");
  Pass(s);
  BlankPaperVouchers(s);
  s.answer("&No", "Did all checks print properly?");
  AnswerReprint(s, Reprint::Individual);
  s.answer("&No", "Did all checks print properly?")
      .expect_window("Reprint Checks")
      .press("?UndoRun")
      .then([&](Window& w) {
        EXPECT_EQ(w.title, "Check Printing");
        EXPECT_EQ(klv::rt::Dec(ck::FirstCheck).to_int64(), 1001);
        EXPECT_EQ(klv::rt::Dec(ck::VoucherNumber).to_int64(), 5001);
        EXPECT_EQ(ck::ContinuationQueue.records(), 0);
        // Nothing held but the numbers the open window announces for its next run.
        for (const auto& r : klv::db::reservations())
          if (r.reservation.table != "_check window numbers")
            ADD_FAILURE() << r.reservation.table << " " << r.reservation.number;
        ExpectNoPrintRunLeft();
      })
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  // The window closed gives its announced numbers back too.
  for (const auto& r : klv::db::reservations()) ADD_FAILURE() << r.reservation.table << " " << r.reservation.number;
  EXPECT_EQ(WithoutPayments(Snapshot()), WithoutPayments(before));
  EXPECT_EQ(States().pending, 82);
  EXPECT_EQ(States().posted + States().printed + States().marked, 0);
  for (const auto& e : fs::directory_iterator(ck::RunPdfFolder())) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(name.rfind("Check", 0) == 0 || name.rfind("Voucher", 0) == 0 || name.rfind("Cont", 0) == 0) << name;
  }
}

// A voucher number typed on blank paper that a kept voucher carries (after "No", the
// vouchers after EFT5001 printed again from 5001) or a posted one (the next run, from 5005)
// is refused in words; the window stays open on the number, and the number typed next
// prints and posts (before: the window closed on 5001 and the vouchers printed from EFT5001
// again).
TEST_F(CheckRunReprintTest, AVoucherNumberTypedThatAKeptOrPostedVoucherCarriesIsRefused) {
  ASSERT_NO_FATAL_FAILURE(UseFormat("Magnetic"));
  const auto refused = [this](ScriptDriver& s, const std::string& typed, const std::string& words,
                              const std::string& next) {
    s.expect_window("Electronic Funds Transfer Vouchers")
        .choose("?VoucherPaper", "Print on Blank Paper")
        .type("?VoucherNumber", typed)
        .press("?Continue")
        .answer("&OK", words)
        .then([](Window& w) {
          EXPECT_EQ(w.title, "Electronic Funds Transfer Vouchers");
          ASSERT_NE(w.focus(), nullptr);
          EXPECT_EQ(w.focus()->equate(), "?VoucherNumber");
        })
        .type("?VoucherNumber", next)
        .press("?Continue");
    Pass(s);
  };
  {
    ScriptDriver s;
    s.press("?PrintChecks").expect_window("Switch to Check Stock!").press("?Continue");
    Pass(s);
    BlankPaperVouchers(s);
    s.answer("&No", "Did all checks print properly?")
        .expect_window("Reprint Checks")
        .type("?LastGoodCheck", "5001")
        .type("?NextBlankCheck", "1010")
        .press("?ReprintNow");
    Pass(s);
    refused(s, "5001",
            "Voucher EFT5001 of this check run printed properly and is kept, so these vouchers would print its number "
            "a second time.",
            "5004");
    s.answer("&Yes", "Did all checks print properly?")
        .expect_window("Switch to Plain Paper!")
        .press("?Continue")
        .expect_window("Check Continuation Sheets")
        .press(klv::report::preview_equates::EXIT)
        .answer("&OK", "Posted 3 checks (1001 to 1003) and 3 vouchers (EFT5001 to EFT5005)");
    klvap::CheckOptions();
    s.verify_done();
  }
  AddBatch(4);
  AddInvoice(4, {.id = 300, .vendor = 400, .lines = {{.amount = 5000}}});
  ASSERT_EQ(Post({4}), 99);
  PendingPayment(300, 5000, 3);
  {
    ScriptDriver s;
    s.press("?PrintChecks");
    refused(s, "5005",
            "Voucher number EFT5005 has already been used on account 1000, so these vouchers would print it a second "
            "time.",
            "5006");
    s.answer("&Yes", "Did all checks print properly?")
        .expect_window("Switch to Plain Paper!")
        .press("?Continue")
        .answer("&OK", "Posted 1 voucher (EFT5006)");
    klvap::CheckOptions();
    s.verify_done();
  }
  std::map<std::string, std::set<klv::rt::ULong>> vendors_of;
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0)
    if (APIP.HandCheck == 3) {
      EXPECT_EQ(APIP.Posted, 1) << APIP.RecordID;
      vendors_of[APIP.CheckNo.clipped()].insert(static_cast<klv::rt::ULong>(APIP.VendorID));
    }
  EXPECT_EQ(vendors_of, (std::map<std::string, std::set<klv::rt::ULong>>{
                            {"EFT5001", {400}}, {"EFT5004", {500}}, {"EFT5005", {600}}, {"EFT5006", {400}}}));
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  EXPECT_EQ(klv::rt::Dec(GLM.NextVoucherNumber).to_int64(), 5007);
  ExpectBooksAgree();
}

// A second run in the same program after one with continuation sheets: none of the first
// run's lines goes on its sheets (it has none to send, so no sheet prints at all).
TEST_F(CheckRunReprintTest, ASecondRunPrintsNoSheetOfTheFirst) {
  ASSERT_NO_FATAL_FAILURE(UseFormat("Magnetic"));
  ASSERT_NE(PrintReprintAndPost(Reprint::CheckRange), "");
  AddBatch(4);
  AddInvoice(4, {.id = 300, .vendor = 200, .lines = {{.amount = 5000}}});
  ASSERT_EQ(Post({4}), 99);
  PendingPayment(300, 5000);
  ScriptDriver s;
  PrintAndConfirm(s, "Posted 1 check (1012) from account 1000,");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(ck::ContinuationQueue.records(), 0);
}

}  // namespace
}  // namespace run_options_test
