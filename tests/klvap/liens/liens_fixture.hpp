#pragma once
// The lien waiver tests: a company of their own with two users (ADM and CLK), vendors,
// jobs and waivers added as each test needs them, the "Lien Waivers" settings row, and
// recording stand-ins for the print runs the window hands over to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIENP.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace lientest {

using namespace klvdata;
using klv::rt::clip;

struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

struct Waiver {
  klv::rt::ULong vendor = 1;
  std::string check = "1001";
  std::string job = "J100";
  std::string amount = "500.00";
  klv::rt::Long check_date = 0, cutoff = 0, sent = 0, signed_on = 0;
  int run = 1;
  std::string disputed = "0";
  std::string comments = {};
};

// What a print run was handed: the types, the run selector, the tags and the form path.
struct PrintCall {
  std::string procedure, types;
  std::string selector;
  std::vector<klv::rt::Long> tags;
  std::string form_file, form_folder;
  int notary = 0, replace_date = 0;
};

class LienTest : public klv_test::CompanyTest {
 protected:
  LienTest() : klv_test::CompanyTest("klvlien") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    user("ADM", "Pat Jones");
    user("CLK", "Chris Clerk");
    USERID = "ADM";
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    GLOBALREPORTLIMIT = 0;
    GLO::PrintPreview = 1;
    GLO::RecordCounts = 1;
    TAGQUE.free();
    klvap::ClearLienModule();
    vendor(1, "Ace Concrete");
    vendor(2, "Bay Drywall");
    job("J100", "Harbor School");
    for (const char* p : kStandIns) {
      saved_links_.emplace_back(p, klvap::Linked(p));
      klvap::Link(p, [this, p] { record(p); });
    }
  }
  // The windows linked before the stand-ins come back (the library's own runs), so that
  // tests run after this one in the same process find them.
  void TearDown() override {
    for (const auto& [name, procedure] : saved_links_) klvap::Link(name, procedure);
    saved_links_.clear();
    TAGQUE.free();
    GLOBALREPORTLIMIT = 0;
    klv_test::CompanyTest::TearDown();
  }

  void record(const char* procedure) {
    PrintCall c;
    c.procedure = procedure;
    c.types = clip(klvap::LienModule().LienTypes);
    c.selector = DECIMALVARIABLE.to_string();
    for (const TagRow& t : TAGQUE) c.tags.push_back(t.TAGID);
    c.form_file = clip(klvap::LienModule().FormFileName);
    c.form_folder = clip(klvap::LienModule().FormSearchPath);
    c.notary = klvap::LienModule().Notary;
    c.replace_date = klvap::LienModule().ReplaceAPLienDate;
    calls.push_back(c);
  }

  static void user(const char* id, const char* name) {
    USERFILE.clear();
    USR.UserID = id;
    const bool exists = USERFILE.get(USERFILE.KeyUserID) == 0;
    USR.UserName = name;
    USR.MayPrintLienWaivers = 1;
    ASSERT_EQ(exists ? USERFILE.put() : USERFILE.add(), 0) << USERFILE.error();
  }
  static void vendor(klv::rt::ULong id, const char* name) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  }
  static void job(const char* id, const char* name) {
    JCHEADER.clear();
    JCH.JobID = id;
    JCH.JobName = name;
    JCH.Active = 1;
    ASSERT_EQ(JCHEADER.add(), 0) << JCHEADER.error();
  }
  // Adds the waiver; answers its id.
  static klv::rt::ULong waiver(const Waiver& w) {
    APLIEN.clear();
    APLW.VendorID = w.vendor;
    APLW.CheckNumber = w.check;
    APLW.JobID = w.job;
    APLW.Amount = std::string_view(w.amount);
    APLW.CheckDate = w.check_date ? w.check_date : klv::rt::date(6, 1, 2026);
    APLW.CutoffDate = w.cutoff ? w.cutoff : klv::rt::date(5, 28, 2026);
    APLW.DateSent = w.sent;
    APLW.DateSigned = w.signed_on;
    APLW.CurrentRun = static_cast<klv::rt::Byte>(w.run);
    APLW.Disputed = std::string_view(w.disputed);
    APLW.Comments = w.comments;
    EXPECT_EQ(APLIEN.add(), 0) << APLIEN.error();
    return APLW.RecordID;
  }
  static bool read(klv::rt::ULong id) {
    APLIEN.clear();
    APLW.RecordID = id;
    return APLIEN.get(APLIEN.KeyRecordID) == 0;
  }
  // The "Lien Waivers" row with these styles (CP, UP, CF, UF) and form files.
  static void settings(int cp, int up, int cf, int uf, const std::string& cp_file = {}, const std::string& uf_file = {}) {
    klvap::ReadLienSettings(true);
    APL.PayStatusOpen = static_cast<klv::rt::Byte>(cp);
    APL.PayStatusReady = static_cast<klv::rt::Byte>(up);
    APL.PayStatusPaid = static_cast<klv::rt::Byte>(cf);
    APL.PayStatusAsOf = static_cast<klv::rt::Byte>(uf);
    APL.LienCPFilename = cp_file;
    APL.LienUFFilename = uf_file;
    ASSERT_EQ(APLIMITS.put(), 0) << APLIMITS.error();
  }
  // The user's print queue: the waiver ids, in row order.
  static std::vector<klv::rt::ULong> queue_of(const char* user) {
    std::vector<klv::rt::ULong> ids;
    APLIENP.clear();
    for (APLIENP.set(APLIENP.KeyRowNumber); APLIENP.next() == 0;)
      if (clip(APLP.UserID) == user) ids.push_back(APLP.LienRecordID);
    return ids;
  }

  std::vector<PrintCall> calls;

 private:
  static constexpr const char* kStandIns[] = {"PrintAPLienRelease", "PrintAPLienReleaseFM", "LimitLienDelete",
                                              "LookupAPLien"};
  std::vector<std::pair<const char*, klvap::LinkedProcedure>> saved_links_;
};

}  // namespace lientest
