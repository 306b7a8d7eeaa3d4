// The invoice form's save beside another station's write (a process with a host name of
// its own, its transaction open): the save waits as long as its window says, the company's
// wait of 10 seconds, and goes on by itself when that station has finished; past it the
// clerk keeps waiting or stops, and what the form says was written is what is on file,
// checked against the invoice's row as another station reads it. On the database server
// too (klvap_invoices_processes).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "invoice_form_fixture.hpp"
#include "platform/db/database.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvdata/server_silence.hpp"
#include "support/held_station.hpp"
#include "support/own_connection.hpp"

namespace invoices_wait_stations_test {
namespace {

using namespace invtest;
using Clock = std::chrono::steady_clock;

class InvoiceWaitStationsTest : public InvoiceFormTest {
 protected:
  klv::rt::ULong id = 0;
  void SetUp() override {
    InvoiceFormTest::SetUp();
    id = add_invoice(7, "A-17", {{"120.00"}});
  }
  void TearDown() override {
    klvdata_lib::InstallServerSilenceQuestion(false);
    posting_test::ExpectBooksAgree();
    InvoiceFormTest::TearDown();
  }
  void Reopen() const {
    klvdata::open_company(root / "co");
    Settings();
  }
  // The invoice's number as a connection of the test's own reads it.
  std::string RawNumber() const {
    const std::unique_ptr<klv::db::Connection> c = klv_test::OwnConnection();
    if (!c) return "(no connection)";
    klv::db::Statement& st = c->prepare("SELECT \"InvoiceNo\" FROM \"APINVB\" WHERE \"InvoiceID\" = ?");
    st.bind_int(1, static_cast<std::int64_t>(id));
    std::string number = st.step() ? clip(std::string(st.column_text(0))) : "(not on file)";
    st.reset();
    return number;
  }
};

// Invoice A-17's number changed on its form, OK, while station B holds its write on the
// invoice (then rolled back) for 6 or 12 seconds. Within the wait the save goes on by itself once B
// has finished; past it the clerk keeps waiting (saved when B finishes) or stops (the form
// keeps the number typed, nothing written, and nothing written later either). No box says
// "not saved" of a change that is then on file. (Before, on a company file: "Records in
// Use at Another Station ... The change was not saved; nothing of it was written." at 5
// seconds, and the number on file once B had finished.)
TEST_F(InvoiceWaitStationsTest, AnInvoicesChangeSavedWhileAnotherStationWritesWaitsAsItsWindowSays) {
  struct Case {
    int hold_ms;
    const char* answer;  // past the wait: the clerk's answer ("" when the wait ends first)
    std::string typed;
  };
  for (const Case& c : {Case{6000, "", "A-17-6"}, Case{12000, "&Keep Waiting", "A-17-K"},
                        Case{12000, "&Stop Waiting", "A-17-S"}}) {
    SCOPED_TRACE(std::to_string(c.hold_ms) + " ms " + c.answer);
    const std::string before = RawNumber();
    klvdata::close_company();
    const klv::rt::ULong invoice = id;
    klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this, invoice](const klv_test::StationPipes& p) {
      Reopen();
      p.Say('r');
      p.WaitGo();
      klv::db::Transaction tx;
      if (tx.begin_all(30) != 0) return 2;
      if (!read_invoice(invoice)) return 3;
      APIB.Description = "Held at station B";
      if (APINVB.put() != 0) return 4;
      p.Say('w');  // its write held
      p.WaitGo();
      tx.rollback();
      klvdata::close_company();
      return 0;
    });
    Reopen();
    ASSERT_EQ(b.Next(), 'r');
    klvdata_lib::InstallServerSilenceQuestion(true);
    klv_test::LaterGo go;
    Clock::time_point pressed{};
    std::vector<int> windows_at;  // ms after OK at which "Waiting for Another Station" showed
    std::string kept, raw_while_open;
    const auto look = [&](klv::ui::Window&) {
      windows_at.push_back(
          static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed).count()));
    };
    batch_in_buffer();
    ASSERT_TRUE(read_invoice(id));
    BoxDriver s;
    s.type("?APIB:INVOICENO", c.typed)
        .then([&](klv::ui::Window&) {
          b.Go();
          ASSERT_EQ(b.Next(), 'w');
          go.After(b, c.hold_ms);
          pressed = Clock::now();
        })
        .press("?OK")
        .expect_window("Waiting for Another Station")
        .then(look);
    if (*c.answer != 0) {
      s.answer(c.answer, "has waited 10 seconds");
      if (std::string(c.answer) == "&Keep Waiting") {
        s.expect_window("Waiting for Another Station").then(look);
      } else {
        s.then([&](klv::ui::Window& w) {
           kept = w.control("?APIB:INVOICENO").shown();
           raw_while_open = RawNumber();
         })
            .press("?CANCEL");
      }
    }
    run_form(ChangeRecord);
    const int ended_ms =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed).count());
    go.Join();
    klvdata_lib::InstallServerSilenceQuestion(false);
    s.verify_done();
    EXPECT_EQ(b.End(), 0);
    const std::string seen = s.transcript_text();
    for (const klv::ui::MessageBox& m : s.boxes)
      EXPECT_EQ(m.title, "Waiting for Another Station") << m.text << "\n" << seen;
    ASSERT_FALSE(windows_at.empty()) << seen;
    EXPECT_GE(windows_at.front(), 1900) << seen;
    if (*c.answer == 0) {
      EXPECT_EQ(windows_at.size(), 1u) << seen;
      EXPECT_GE(ended_ms, c.hold_ms - 100) << "saved once the other station had finished";
      EXPECT_EQ(RawNumber(), c.typed);
    } else if (std::string(c.answer) == "&Keep Waiting") {
      ASSERT_EQ(windows_at.size(), 2u) << seen;
      EXPECT_GE(windows_at.back(), 9500) << "asked once the company's wait of 10 seconds had passed";
      EXPECT_GE(ended_ms, c.hold_ms - 100);
      EXPECT_EQ(RawNumber(), c.typed);
    } else {
      EXPECT_EQ(kept, c.typed) << "the form keeps what was typed";
      EXPECT_EQ(raw_while_open, before) << "nothing written while the form stayed open";
      EXPECT_EQ(RawNumber(), before) << "nor once the other station had finished";
    }
    klvdata::close_company();
    Reopen();
  }
}

}  // namespace
}  // namespace invoices_wait_stations_test
