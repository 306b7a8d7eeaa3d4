// The missing invoice number question the invoice forms share: asked only for an invoice
// without a number while the company wants the warning; "&Don't Ask" turns the warning off
// in the company's settings row.
#include <gtest/gtest.h>

#include <thread>

#include "invoice_form_fixture.hpp"
#include "klvap/invoices/MissingInvoiceNumber.hpp"
#include "platform/db/database.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_MissingInvoiceNumber_test {
using namespace ::invtest;

namespace invtest {
namespace {

class MissingInvoiceNumberTest : public InvoiceFormTest {
 protected:
  // The settings row as a form reads it before asking.
  static void read_systems() {
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
  }
  static int stored_warning() {
    read_systems();
    return SYS.WarnMissingInvoiceNo;
  }
};

TEST_F(MissingInvoiceNumberTest, AskedOnlyWithoutANumberWhileWarnedAndDontAskTurnsTheWarningOff) {
  struct Case {
    const char* number;
    int warn;
    const char* answer;  // nullptr: nothing is asked
    bool wants;
    int warn_after;
  };
  const Case cases[] = {
      {"A-100", 1, nullptr, false, 1},     // a number: nothing to ask
      {"", 0, nullptr, false, 0},          // the company asked not to be warned
      {"", 1, "&Yes", true, 1},            // the user enters a number
      {"", 1, "&No", false, 1},            // goes on, warned again next time
      {"", 1, "&Don't Ask", false, 0},     // goes on, never warned again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " " + (c.answer ? c.answer : "-"));
    edit_systems([&](SYSTEMS_Record& s) { s.WarnMissingInvoiceNo = static_cast<klv::rt::Byte>(c.warn); });
    read_systems();
    APINVB.clear();
    APIB.InvoiceNo = c.number;
    BoxDriver script;
    if (c.answer) script.answer(c.answer, "Do you wish to enter one?");
    EXPECT_EQ(klvap::invoices::WantsMissingInvoiceNumber("No invoice number has been entered.|Do you wish to enter one?"),
              c.wants);
    script.verify_done();
    ASSERT_EQ(script.boxes.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(script.boxes[0].title, "Missing Invoice Number");
    }
    EXPECT_EQ(stored_warning(), c.warn_after);
  }
}

// Another station takes a purchase order number and a journal number while the question is
// open: the switch is written alone and both numbers stay.
TEST_F(MissingInvoiceNumberTest, DontAskKeepsTheNumbersAnotherStationTookMeanwhile) {
  edit_systems([](SYSTEMS_Record& s) {
    s.WarnMissingInvoiceNo = 1;
    s.NextPONumber = 1005;
    s.LastJournalNo = 40;
  });
  read_systems();
  APINVB.clear();
  // The other station, on a connection of its own, after this form read the settings.
  std::thread station([] {
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.NextPONumber = 1007;
    SYS.LastJournalNo = 41;
    EXPECT_EQ(SYSTEMS.put(), 0);
    klv::db::release_thread();
  });
  station.join();
  BoxDriver script;
  script.answer("&Don't Ask", "Do you wish to enter one?");
  EXPECT_FALSE(klvap::invoices::WantsMissingInvoiceNumber("No invoice number has been entered.|Do you wish to enter one?"));
  script.verify_done();
  EXPECT_EQ(script.boxes.size(), 1u) << "no failure reported";
  read_systems();
  EXPECT_EQ(SYS.WarnMissingInvoiceNo, 0);
  EXPECT_EQ(SYS.NextPONumber, 1007u);
  EXPECT_EQ(SYS.LastJournalNo, 41);
}

}  // namespace
}  // namespace invtest

}  // namespace invoices_MissingInvoiceNumber_test
