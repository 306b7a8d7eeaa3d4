// The limit of a user's reports to the jobs the user manages, as the proof listing and the
// tax report apply it: rows missing from USERFILE, PREMP or JCMANAGER keep their meaning
// (no limit, or a job left out), and a read that fails prints nothing and says why.
#include <gtest/gtest.h>

#include <string>

#include "klvap/reports/TaxReport.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "platform/db/database.hpp"
#include "proof_fixture.hpp"

namespace {

using namespace proof_test;

class ManagedJobsTest : public ProofTest {
 protected:
  void SetUp() override {
    ProofTest::SetUp();
    PREMP.clear();
    PRE.EmployeeID = 5;
    PRE.EmployeeName = "Pat Manager";
    PRE.ManagerFlag1 = 1;
    ASSERT_EQ(PREMP.add(), 0);
    JCMANAGER.clear();
    JCM.JobID = "000150";
    JCM.EmployeeID = 5;
    ASSERT_EQ(JCMANAGER.add(), 0);
    user(5, "11111111111011111111");
  }
  static void user(long employee, const char* flags) {
    USERFILE.clear();
    USR.UserID = "TST";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.EmployeeID = static_cast<klv::rt::Long>(employee);
    USR.AccessFlags = flags;
    ASSERT_EQ(USERFILE.put(), 0);
  }
  // Three invoices in the proof's batch and three paid with tax, on job 000150, job 000300
  // and no job.
  void invoices() {
    const char* jobs[] = {"000150", "000300", ""};
    for (int i = 0; i < 3; ++i) {
      invoice(static_cast<klv::rt::ULong>(41 + i), 1, 100, "10.00");
      APIB.JobID = jobs[i];
      add();
      APINV.clear();
      API.InvoiceID = static_cast<klv::rt::ULong>(61 + i);
      API.VendorID = 100;
      API.InvoiceNo = "S-" + std::to_string(61 + i);
      API.Type = "T";
      API.PayStatusFlag = "P";
      API.PaidDate = date(3, 15, 2025);
      API.JobID = jobs[i];
      API.ApprovedAmount = std::string_view("10.00");
      API.Tax = std::string_view("1.00");
      ASSERT_EQ(APINV.add(), 0);
    }
  }
  static void tax_format() {
    APLIMITS.clear();
    APL.Report = "Tax Report";
    APL.ReportTitle = "Quarter";
    APL.UserID = "TST";
    APL.LabelFormat = "All States";
    APL.PrintOrder = "d";
    APL.ReportFormat = "S";
    APL.InvoiceType = "A";
  }
  // The format in the buffer printed by `printout`, answering `boxes` message boxes "&Ok"
  // (their texts in the transcript).
  Printed run(void (*printout)(), int boxes, std::string* transcript) {
    save_format();
    REPORTFILTER = std::to_string(APL.LimitID);
    const auto before = printer->jobs().size();
    klv::ui::ScriptDriver s;
    for (int i = 0; i < boxes; ++i) s.answer("&Ok");
    printout();
    s.verify_done();
    *transcript = s.transcript_text();
    Printed p;
    if (printer->jobs().size() > before) p.text = pdf_text(printer->jobs().back().path);
    return p;
  }
};

// What each case sets up, and which of the three jobs print (job 000150, 000300, none);
// `error` is the end of the message when a read fails and nothing prints.
struct LimitCase {
  const char* what;
  long employee;
  const char* flags;
  const char* broken;  // the table that cannot be read ("" none)
  bool managerFlag;
  bool missingUser;
  bool prints150, prints300, printsNone;
  const char* error;
};

TEST_F(ManagedJobsTest, NotOnFileKeepsItsRulesAndAReadErrorPrintsNothing) {
  invoices();
  const LimitCase cases[] = {
      {"user not on file", 5, "11111111111011111111", "", true, true, true, true, true, ""},
      {"no employee link", 0, "11111111111011111111", "", true, false, true, true, true, ""},
      {"not limited by the flags", 5, "11111111111111111111", "", true, false, true, true, true, ""},
      {"employee not on file", 9, "11111111111011111111", "", true, false, true, true, true, ""},
      {"employee manages no jobs", 5, "11111111111011111111", "", false, false, true, true, true, ""},
      {"manager: only the managed job", 5, "11111111111011111111", "", true, false, true, false, false, ""},
      {"user row unreadable", 5, "11111111111011111111", "USERFILE", true, false, false, false, false,
       " Reading USERFILE"},
      {"employee row unreadable", 5, "11111111111011111111", "PREMP", true, false, false, false, false,
       " Reading PREmp"},
      {"job manager rows unreadable", 5, "11111111111011111111", "JCMANAGER", true, false, false, false, false,
       " Reading JCManager"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    user(c.employee, c.flags);
    PREMP.clear();
    PRE.EmployeeID = 5;
    ASSERT_EQ(PREMP.get(PREMP.KeyEmployeeID), 0);
    PRE.ManagerFlag1 = c.managerFlag ? 1 : 0;
    ASSERT_EQ(PREMP.put(), 0);
    if (c.missingUser) {
      USERFILE.clear();
      USR.UserID = "TST";
      ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
      ASSERT_EQ(USERFILE.remove(), 0);
    }
    const std::string broken = c.broken;
    const std::string column = broken == "USERFILE" ? "AccessFlags" : broken == "PREMP" ? "ManagerFlag1" : "JobID";
    if (!broken.empty()) klv::db::connection().exec("ALTER TABLE " + broken + " RENAME COLUMN " + column + " TO Lost");
    const bool error = *c.error != 0;
    for (bool tax : {false, true}) {
      SCOPED_TRACE(tax ? "tax report" : "proof listing");
      if (tax) tax_format();
      else format();
      std::string transcript;
      // A read error: its message, then the notice that nothing printed.
      const auto p = run(tax ? klvap::PrintAPTaxReport : klvap::PrintAPProof, error ? 2 : 0, &transcript);
      if (error) {
        EXPECT_TRUE(p.text.empty()) << p.text;
        EXPECT_NE(transcript.find(std::string(c.error)), std::string::npos) << transcript;
        continue;
      }
      const char* prefix = tax ? "S-" : "INV-";
      const int first = tax ? 61 : 41;
      EXPECT_EQ(p.has(prefix + std::to_string(first)), c.prints150) << p.text;
      EXPECT_EQ(p.has(prefix + std::to_string(first + 1)), c.prints300);
      EXPECT_EQ(p.has(prefix + std::to_string(first + 2)), c.printsNone);
    }
    if (!broken.empty()) klv::db::connection().exec("ALTER TABLE " + broken + " RENAME COLUMN Lost TO " + column);
    if (c.missingUser) {
      USERFILE.clear();
      USR.UserID = "TST";
      ASSERT_EQ(USERFILE.add(), 0);
    }
  }
}

}  // namespace
