// The retention payment invoice form's entry wizard (its own switch "APRetInvEntryWizard")
// and its job search by name, both shared with the subcontract invoice form.
#include <gtest/gtest.h>

#include <string>

#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/window.hpp"
#include "sub_invoice_fixture.hpp"

namespace {

using namespace subtest;
using klv::ui::Window;

class RetentionWizardTest : public SubInvoiceTest {
 protected:
  void SetUp() override {
    SubInvoiceTest::SetUp();
    add_job("121000", "North Ridge School");
    add_job("122000", "Ridgeview Lofts");
    add_cost_line("122000", "100100S", 7, "5000", "0");
    JOBSEARCHQ.free();  // filled again from these jobs
    edit_systems([](SYSTEMS_Record& s) { s.WarnMissingInvoiceNo = 1; });
  }
  void TearDown() override {
    JOBSEARCHQ.free();
    SubInvoiceTest::TearDown();
  }
  static std::string setting(const char* entry) {
    return klv::rt::getini("Brintacor Kelvora", entry, "", klvdata::ini_file(klvdata::SetupIniName));
  }
  static int run(int request) {
    GLOBALREQUEST = request;
    klvap::UpdateAPRetInvoice();
    return GLOBALRESPONSE;
  }
};

// Only the step's area is open; a refusal on Finish shows the step it names; turning the
// wizard off opens every area and is kept under the form's own switch.
TEST_F(RetentionWizardTest, StepsThroughTheFormAndARefusalShowsItsStep) {
  klv::rt::putini("Brintacor Kelvora", "APRetInvEntryWizard", "1", klvdata::ini_file(klvdata::SetupIniName));
  klv::rt::putini("Brintacor Kelvora", "APSubInvEntryWizard", "1", klvdata::ini_file(klvdata::SetupIniName));
  batch_in_buffer();
  auto open = [](Window& w, const char* area) { return !w.control(area).disabled; };
  BoxDriver script;
  script
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?OK").text, "&Finish");
        EXPECT_TRUE(w.control("?OK").disabled);
        EXPECT_FALSE(w.control("?NEXT").hidden);
        EXPECT_FALSE(w.control("?REQUIREDFIELD4").hidden);
        EXPECT_TRUE(open(w, "?VENDORGROUP"));
        EXPECT_FALSE(open(w, "?HEADERGROUP") || open(w, "?SHEET1") || open(w, "?TOTALGROUP"));
        EXPECT_EQ(w.control("?VENDORGROUP").font_weight, 700);
      })
      .type("?APIB:JOBID", "ridgeview")  // one job's name holds it: taken without a pick list
      .then([](Window&) { EXPECT_EQ(clip(APIB.JobID), "122000"); })
      .type("?APIB:COSTCODE", "100100")
      .press("?NEXT")
      .press("?NEXT")
      .then([&](Window& w) {
        EXPECT_TRUE(open(w, "?SHEET1"));
        EXPECT_FALSE(open(w, "?HEADERGROUP"));
        EXPECT_FALSE(w.control("?BACK").disabled);
      })
      .press("?NEXT")
      .then([&](Window& w) {
        EXPECT_TRUE(open(w, "?TOTALGROUP"));
        EXPECT_TRUE(w.control("?NEXT").disabled);
        EXPECT_FALSE(w.control("?OK").disabled);
      })
      .press("?OK")
      .answer("&Yes", "No invoice number has been entered.")
      .then([&](Window& w) {
        EXPECT_TRUE(open(w, "?HEADERGROUP"));
        EXPECT_FALSE(open(w, "?TOTALGROUP"));
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APIB:INVOICENO");
      })
      .tick("?ENTRYWIZARD", false)
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?OK").text, "&OK");
        EXPECT_TRUE(w.control("?NEXT").hidden);
        EXPECT_TRUE(open(w, "?VENDORGROUP") && open(w, "?SHEET1") && open(w, "?TOTALGROUP"));
        EXPECT_EQ(w.control("?HEADERGROUP").font_weight, 400);
      })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(setting("APRetInvEntryWizard"), "0");
  EXPECT_EQ(setting("APSubInvEntryWizard"), "1");
}

// Text found in more than one job's id or name offers the jobs to pick from, beside the
// entry; the pick list left without a choice leaves the job to be entered again. The
// backcharge job is searched the same way.
TEST_F(RetentionWizardTest, AJobTypedByPartOfItsNameIsPickedFromTheMatches) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "ridge")
      .expect_window("Select a Job")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?List").row_count(), 2);
        EXPECT_GT(w.place.x, 0);
        EXPECT_GT(w.place.y, 0);
      })
      .select_row("?List", "122000 - Ridgeview Lofts")
      .press("?Select")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.JobID), "122000");
        EXPECT_EQ(clip(w.control("?JCH:JOBNAME").shown()), "Ridgeview Lofts");
      })
      .choose("?SHEET1", "&Backcharges")
      .choose("?APIB:BACKCHARGEACCOUNTTYPE", "Job")
      .type("?BACKCHARGEJOB", "north")  // the backcharge job is searched the same way
      .then([](Window&) { EXPECT_EQ(clip(APIB.BackChargeAccount).substr(0, 6), "121000"); })
      .type("?APIB:JOBID", "12")  // the ids beginning with it come first
      .expect_window("Select a Job")
      .then([](Window& w) { EXPECT_EQ(w.control("?List").row_count(), 3); })
      .key("?List", klv::ui::Key::Esc)
      .then([](Window& w) {
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APIB:JOBID");
      })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
}

}  // namespace
