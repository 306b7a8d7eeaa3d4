// The invoice form's save on the database server cut off at each of its steps (the batch
// read again under its lock, the invoice's own insert, the commit), by a restart of the
// server (the insert, the commit) and by pg_terminate_backend of each session of the
// station (all three): one box in a sentence with a
// title saying what was not saved; the form still open with what the clerk typed; no
// invoice row written; and the same save, pressed again, saves it whole.
#include <gtest/gtest.h>

#include <regex>

#include "invoice_form_fixture.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/error_class.hpp"
#include "support/server_cut.hpp"

namespace invoices_save_cut_test {

namespace {

using namespace invtest;
using klv::ui::Window;
using klv_test::CutAt;
using klv_test::CutBy;
using klv_test::CutStep;
namespace MOD = klvap::invoices::MOD;

// The company on a server of the test's own (which may be restarted), in a run on the test
// server; the fixture's company otherwise, and the test skipped.
class InvoiceSaveCut : public InvoiceFormTest {
 protected:
  void SetUp() override {
    if (klv_test::test_server().empty()) GTEST_SKIP() << "a lost connection is the database server's";
    ASSERT_TRUE(own.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
    InvoiceFormTest::SetUp();
    klv::abc::InstallDataLayerWords();
  }
  klv_test::OwnTestServer own;
  klv_test::OwnTestServer::Serving serving{own};
};

std::vector<APINVB_Record> InvoicesNumbered(const std::string& number) {
  std::vector<APINVB_Record> found;
  APINVB.clear();
  APINVB.set(APINVB.KeyInvoiceID);
  while (APINVB.next() == 0)
    if (clip(APIB.InvoiceNo) == number) found.push_back(APIB);
  return found;
}

TEST_F(InvoiceSaveCut, AtEachStepOneBoxTheFormKeepsWhatWasTypedAndTheSameSaveThenSaves) {
  const CutStep steps[] = {
      {"the batch read again", "APBATCH", "", "", CutAt::Read},
      {"the invoice's insert", "APINVB", "INSERT", "", CutAt::Write},
      {"the commit", "APINVB", "INSERT OR UPDATE", "", CutAt::Commit},
  };
  const std::string database = company_database_path(root / "co");
  klv_test::ServerCut termination(database, CutBy::Termination), restart(database, CutBy::Restart, [&] {
    return own.restart();
  });
  batch_in_buffer();
  klv_test::KeepBoxes script;
  klv::rt::ULong id = 0;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "CUT-1")
      .then([&](Window&) {
        id = APIB.InvoiceID;
        add_line(id, {"150.00"});
        add_line(id, {"25.50"});
        MOD::RecalcPending = 1;  // as the line form leaves it
      })
      .focus("?APIB:DESCRIPTION")
      .type("?APIB:DESCRIPTION", "Rebar and ties");
  for (klv_test::ServerCut* cut : {&termination, &restart}) {
    for (const CutStep& step : steps) {
      if (step.at == CutAt::Read && cut == &restart) continue;
      script.then([&, cut, step](Window&) { cut->arm(step); })
          .press("?OK")
          .then([&, cut, step](Window& w) {
            SCOPED_TRACE(std::string(step.name) + ", by " + (cut == &termination ? "pg_terminate_backend" : "a restart"));
            EXPECT_TRUE(cut->cut());
            cut->disarm();
            ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
            const auto& box = script.boxes.front();
            EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(script.boxes);
            EXPECT_NE(box.text.find(own.dir()), std::string::npos) << klv_test::Boxes(script.boxes);
            // What was kept: the invoice, the record or the changes not saved (added).
            EXPECT_TRUE(std::regex_search(box.text, std::regex(R"(was not (saved|added)\.|were not saved\.)")))
                << klv_test::Boxes(script.boxes);
            script.boxes.clear();
            // The form is still open with what was typed; nothing of the invoice on file.
            EXPECT_EQ(clip(w.control("?APIB:INVOICENO").shown()), "CUT-1");
            EXPECT_EQ(clip(w.control("?APIB:DESCRIPTION").shown()), "Rebar and ties");
            const klv::abc::BufferGuard keep(APIB);
            EXPECT_TRUE(InvoicesNumbered("CUT-1").empty());
            EXPECT_EQ(lines_of(id).size(), 2u);
          });
    }
  }
  script.press("?OK");  // the same save, the server left alone
  EXPECT_EQ(run_form(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(klv_test::Boxes(script.boxes), "");
  const auto saved = InvoicesNumbered("CUT-1");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].InvoiceID, id);
  EXPECT_EQ(saved[0].VendorID, 7u);
  EXPECT_EQ(clip(saved[0].Description), "Rebar and ties");
  EXPECT_EQ(money(saved[0].ApprovedAmount), "175.50");
  EXPECT_EQ(lines_of(id).size(), 2u);
}

}  // namespace

}  // namespace invoices_save_cut_test
