// The invoice form's save on the database server cut off at each of its steps (the batch
// read again under its lock, the invoice's own insert, the commit), by a restart of the
// server (the insert, the commit) and by pg_terminate_backend of each session of the
// station (all three): one box in a sentence with a
// title saying what was not saved; the form still open with what the clerk typed; no
// invoice row written; and the same save, pressed again, saves it whole. The same on a
// server whose every connection is taken when the save must connect again, for a new
// invoice and a change of one on file.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <regex>
#include <thread>

#include "invoice_form_fixture.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/error_class.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/database.hpp"
#include "siblings/klvmisc/posting_claim.hpp"
#include "platform/db/process_lock.hpp"
#include "support/held_station.hpp"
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

// Types an invoice numbered `number` on the form (vendor 7, two lines of 150.00 and 25.50,
// "Rebar and ties"); `id` gets its id once the form has given it one.
void TypeInvoice(klv::ui::ScriptDriver& script, const std::string& number, klv::rt::ULong& id) {
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", number)
      .then([&id](Window&) {
        id = APIB.InvoiceID;
        add_line(id, {"150.00"});
        add_line(id, {"25.50"});
        MOD::RecalcPending = 1;  // as the line form leaves it
      })
      .focus("?APIB:DESCRIPTION")
      .type("?APIB:DESCRIPTION", "Rebar and ties");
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
  TypeInvoice(script, "CUT-1", id);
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

// After a restart of the server the station's connection is gone; nothing of its work was
// under way. A vendor number typed on the open invoice form is found (read on a new
// connection), not taken for a vendor not on file: no vendor list opens and no box.
TEST_F(InvoiceSaveCut, AVendorTypedOnTheFormAfterARestartIsFound) {
  batch_in_buffer();
  klv_test::KeepBoxes script;
  script.then([&](Window&) { ASSERT_TRUE(own.restart()); })
      .type("?ENTEREDVENDOR", "7")
      .then([&](Window& w) {
        EXPECT_EQ(APIB.VendorID, 7u);
        EXPECT_EQ(clip(w.control("?LOCALVENDORNAME").shown()), "Acme Supply");
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
  EXPECT_EQ(klv_test::Boxes(script.boxes), "");
}

// The station slept through a restart (its locks not taken again meanwhile) while another
// station signed in and took its sign-in for an ended one's. Its posting then says the
// connection was lost, that the sign-in went with it and that the posting goes on, not that
// "another station removed it". (Before: "Record No Longer on File: This station looked for
// the user's sign-in record ... another station removed it, or it was never written.")
TEST_F(InvoiceSaveCut, APostingAfterARestartThatTookTheSignInSaysTheConnectionWasMadeAgain) {
  constexpr const char* kPassword = "restart-1";
  ASSERT_EQ(klvdata::set_password("ADM", kPassword), 0);
  klvdata::close_company();
  klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this](const klv_test::StationPipes& p) {
    klvdata::open_company(root / "co");
    Settings();
    p.Say('r');
    p.WaitGo();
    // Its first read after the restart finds the loss; the sign-in connects again.
    APVENDOR.clear();
    APV.VendorID = 7;
    (void)APVENDOR.get(APVENDOR.KeyVendorID);
    if (!klvdata::sign_in("ADM", kPassword).ok) return 2;
    p.Say('s');
    klvdata::close_company();
    return 0;
  });
  ASSERT_EQ(b.Next(), 'r');
  klvdata::open_company(root / "co");
  Settings();
  ASSERT_TRUE(klvdata::sign_in("ADM", kPassword).ok);
  klv::db::pause_process_lock_keeping(true);
  ASSERT_TRUE(own.restart());
  b.Go();
  EXPECT_EQ(b.Next(), 's');
  EXPECT_EQ(b.End(), 0);
  klv::db::pause_process_lock_keeping(false);
  klv_test::KeepBoxes script;
  EXPECT_TRUE(klvmisc::ClaimPostingOrTell("posting A/P Invoices", "You may post when they are finished."));
  script.verify_done();
  ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
  const auto& box = script.boxes.front();
  EXPECT_EQ(box.title, "Connection to the Database Server Renewed");
  EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(script.boxes);
  EXPECT_NE(box.text.find(own.dir()), std::string::npos) << klv_test::Boxes(script.boxes);
  EXPECT_NE(box.text.find("posting A/P Invoices goes on."), std::string::npos) << klv_test::Boxes(script.boxes);
  klvmisc::ReleasePosting();
}

// A server of the test's own with few connections (the shared one is not filled under the
// other tests).
class InvoiceSaveFull : public InvoiceFormTest {
 protected:
  void SetUp() override {
    if (klv_test::test_server().empty()) GTEST_SKIP() << "a connection limit is the database server's";
    ASSERT_TRUE(own.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
    InvoiceFormTest::SetUp();
    klv::abc::InstallDataLayerWords();
  }
  klv_test::OwnTestServer own{12};
  klv_test::OwnTestServer::Serving serving{own};
};

// The save must connect again (the station's sessions ended, and the loss found) while the
// server's every connection is taken by other clients: one box naming the server, that its
// limit of connections is reached and what to do; the form still open with what was typed
// and nothing of the invoice on file; once connections are free, the same save saves it.
TEST_F(InvoiceSaveFull, AtTheLimitOfConnectionsOneBoxTheFormKeepsWhatWasTypedAndTheSameSaveThenSaves) {
  const std::string database = company_database_path(root / "co");
  const std::string invoices = "SELECT count(*) FROM \"APINVB\" WHERE rtrim(\"InvoiceNo\") = $1";
  const std::string lines = "SELECT count(*) FROM \"APDETB\" WHERE \"InvoiceID\" = $1::bigint";
  batch_in_buffer();
  klv_test::KeepBoxes script;
  klv::rt::ULong id = 0;
  std::unique_ptr<klv_test::OtherClients> others;
  TypeInvoice(script, "FULL-1", id);
  script.then([&](Window&) {
        klv_test::EndStationSessions(database);
        // The loss found by the station's work before the save (a restart a while ago):
        // its next statement connects again.
        EXPECT_THROW(klv::db::connection().exec("SELECT 1"), klv::db::DbError);
        others = std::make_unique<klv_test::OtherClients>(database);
        EXPECT_NE(others->refusal().find("too many clients"), std::string::npos) << others->refusal();
      })
      .press("?OK")
      .then([&](Window& w) {
        ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
        const auto& box = script.boxes.front();
        EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(script.boxes);
        EXPECT_EQ(box.title, "Database Server Full");
        EXPECT_NE(box.text.find(own.dir()), std::string::npos) << klv_test::Boxes(script.boxes);
        EXPECT_NE(box.text.find("limit of connections"), std::string::npos) << klv_test::Boxes(script.boxes);
        EXPECT_NE(box.text.find("Try again"), std::string::npos) << klv_test::Boxes(script.boxes);
        EXPECT_NE(box.text.find("|The change was not saved; nothing of it was written."), std::string::npos)
            << klv_test::Boxes(script.boxes);
        script.boxes.clear();
        // The form is still open with what was typed; nothing of the invoice on file but
        // its lines (the line form's).
        EXPECT_EQ(w.control("?ENTEREDVENDOR").shown().find('7') != std::string::npos, true)
            << w.control("?ENTEREDVENDOR").shown();
        EXPECT_EQ(clip(w.control("?APIB:INVOICENO").shown()), "FULL-1");
        EXPECT_EQ(clip(w.control("?APIB:DESCRIPTION").shown()), "Rebar and ties");
        EXPECT_EQ(others->value(invoices, "FULL-1"), "0");
        EXPECT_EQ(others->value(lines, std::to_string(id)), "2");
        others->free();  // the other clients close
      })
      .press("?OK");  // the same save, connections free
  EXPECT_EQ(run_form(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(klv_test::Boxes(script.boxes), "");
  // The raw rows (amounts in cents): the invoice once, whole, with its two lines; no line
  // without its invoice and no invoice id twice.
  klv_test::OtherClients counts(database);
  EXPECT_EQ(counts.value(invoices, "FULL-1"), "1");
  EXPECT_EQ(counts.value("SELECT concat_ws('|', \"InvoiceID\", \"VendorID\", rtrim(\"Description\"), \"ApprovedAmount\") "
                         "FROM \"APINVB\" WHERE rtrim(\"InvoiceNo\") = $1",
                         "FULL-1"),
            std::to_string(id) + "|7|Rebar and ties|17550");
  EXPECT_EQ(counts.value(lines, std::to_string(id)), "2");
  EXPECT_EQ(counts.value("SELECT count(*) FROM \"APDETB\" d WHERE NOT EXISTS (SELECT 1 FROM \"APINVB\" i WHERE "
                         "i.\"InvoiceID\" = d.\"InvoiceID\") AND NOT EXISTS (SELECT 1 FROM \"APINV\" p WHERE "
                         "p.\"InvoiceID\" = d.\"InvoiceID\")"),
            "0");
  EXPECT_EQ(counts.value("SELECT count(*) - count(DISTINCT \"InvoiceID\") FROM (SELECT \"InvoiceID\" FROM \"APINVB\" "
                         "UNION ALL SELECT \"InvoiceID\" FROM \"APINV\") i"),
            "0");
}

// A change of an invoice on file, refused the same way: once connections are free the next
// OK writes it (the form's record not taken for one deleted at another station).
// A posting asked for at the limit of connections (the station's sessions ended, every
// connection taken by other clients): one box titled "Database Server Full" naming the
// limit and saying nothing was posted, not "Record No Longer on File" of this station's
// sign-in row; the row is not marked as posting.
TEST_F(InvoiceSaveFull, APostingAskedForAtTheLimitOfConnectionsIsToldAsTheServerFull) {
  const std::string database = company_database_path(root / "co");
  klv_test::KeepBoxes script;
  klv_test::EndStationSessions(database);
  EXPECT_THROW(klv::db::connection().exec("SELECT 1"), klv::db::DbError);
  klv_test::OtherClients others(database);
  EXPECT_NE(others.refusal().find("too many clients"), std::string::npos) << others.refusal();
  EXPECT_FALSE(klvmisc::ClaimPostingOrTell("posting A/P Invoices", "You may post when they are finished."));
  ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
  const auto& box = script.boxes.front();
  EXPECT_EQ(box.title, "Database Server Full");
  EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(script.boxes);
  EXPECT_NE(box.text.find("limit of connections"), std::string::npos) << klv_test::Boxes(script.boxes);
  EXPECT_NE(box.text.find("Nothing was posted."), std::string::npos) << klv_test::Boxes(script.boxes);
  EXPECT_EQ(box.text.find("NetUser"), std::string::npos) << klv_test::Boxes(script.boxes);
  EXPECT_EQ(others.value("SELECT count(*) FROM \"NETUSER\" WHERE rtrim(\"Activity\") <> ''"), "0");
}

TEST_F(InvoiceSaveFull, AChangeRefusedAtTheLimitOfConnectionsIsWrittenByTheNextOK) {
  const std::string database = company_database_path(root / "co");
  const klv::rt::ULong id = add_invoice(7, "CH-1", {{"10.00"}});
  const std::string description = "SELECT rtrim(\"Description\") FROM \"APINVB\" WHERE \"InvoiceID\" = $1::bigint";
  ASSERT_TRUE(read_invoice(id));
  klv_test::KeepBoxes script;
  std::unique_ptr<klv_test::OtherClients> others;
  script.type("?APIB:DESCRIPTION", "Changed at the limit")
      .then([&](Window&) {
        klv_test::EndStationSessions(database);
        EXPECT_THROW(klv::db::connection().exec("SELECT 1"), klv::db::DbError);
        others = std::make_unique<klv_test::OtherClients>(database);
        EXPECT_NE(others->refusal().find("too many clients"), std::string::npos) << others->refusal();
      })
      .press("?OK")
      .then([&](Window&) {
        ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
        EXPECT_EQ(script.boxes.front().title, "Database Server Full");
        script.boxes.clear();
        EXPECT_NE(others->value(description, std::to_string(id)), "Changed at the limit");
        others->free();
      })
      .press("?OK");
  EXPECT_EQ(run_form(ChangeRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(klv_test::Boxes(script.boxes), "");
  klv_test::OtherClients counts(database);
  EXPECT_EQ(counts.value(description, std::to_string(id)), "Changed at the limit");
  EXPECT_EQ(counts.value("SELECT count(*) FROM \"APINVB\" WHERE rtrim(\"InvoiceNo\") = 'CH-1'"), "1");
}

}  // namespace

}  // namespace invoices_save_cut_test
