// A key that presses a button (F10 for OK, Enter for the default button) takes what was
// just typed into the entry holding the focus, as a click does: on each window below the
// robot types into an entry without leaving it (`keys`), presses the key at once, and the
// saved row is read back from the company file.
#include <fstream>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_keys_press_buttons_robot_test {

namespace {

using namespace robot_test;

class KeysPressButtons : public Demo20RobotTest {
 protected:
  // Runs `procedure` under `text` written as a script file; the robot's outcome.
  Outcome run(const std::string& procedure, const std::vector<std::string>& args, const std::string& text) {
    const fs::path file = root / "keys.robot";
    std::ofstream(file) << text;
    std::vector<std::string> all = {"--run", procedure};
    for (const auto& a : args) all.insert(all.end(), {"--arg", a});
    all.push_back(file.string());
    return robot(all);
  }
  fs::path db() const { return root / "demo" / "company.db"; }
};

// The commitment's line form: the amount typed and F10 at once, then the invoice saved with
// F10 from its number typed just before. Its links hold the amount typed. (Enter in the line
// form moves to the next field, as the form's keyboard navigator has it.)
TEST_F(KeysPressButtons, TheCommitmentLineFormKeepsTheAmountTypedBeforeItsKey) {
  for (const char* key : {"F10"}) {
    const std::string number = std::string("KEYS-") + key;
    const Outcome o = run("BrowseAPBatch", {},
                          "window \"Accounts Payable Invoices\"\n"
                          "select ?BROWSEAPBATCH \"Invoices week of 06/01\"\n"
                          "press ?INSERT\n"
                          "press ?SUBCONTRACT\n"
                          "answer \"&Yes\" \"Subcontract Commitment\"\n"
                          "type ?APIB:PURCHASEORDERID \"SC-CASE-01\"\n"
                          "answer \"&Yes\" \"currently being reconciled\"\n"
                          "answer \"&No\" \"Performance Bond is non-compliant\"\n"
                          "select ?PODLIST \"Closeout and punch list\"\n"
                          "press ?CHANGELINE\n"
                          "window \"Changing a Commitment Detail\"\n"
                          "keys ?POD:TOTALTHISINVOICE \"1234.56\"\n"
                          "key " + std::string(key) + "\n"
                          "window \"Adding a Subcontract Invoice in Batch (1) Invoices week of 06/01\"\n"
                          "expect text ?THISINVOICEAMOUNT \"15,734.56\"\n"
                          "keys ?APIB:INVOICENO \"" + number + "\"\n"
                          "key F10\n"
                          "answer \"OK\" \"signed contract form\"\n"
                          "window \"Accounts Payable Invoices\"\n"
                          "press ?CLOSE\n");
    EXPECT_EQ(o.status, 0) << o.err << o.out;
    EXPECT_EQ(rows(db(),
                   "SELECT POR.TotalThisInvoice FROM POREC POR JOIN APINVB I ON I.InvoiceID = POR.InvoiceID "
                   "WHERE I.InvoiceNo = ?1 ORDER BY POR.TotalThisInvoice",
                   number),
              (std::vector<std::string>{"123456", "550000", "900000"}))
        << o.out;
  }
}

// The vendor form (F10 alerted on the window), an invoice's distribution line form (F10
// alerted) and the payment selection limits (OK's own key F10, and Enter for the default OK).
TEST_F(KeysPressButtons, FormsSaveTheEntryTypedBeforeF10OrEnter) {
  {
    const Outcome o = run("UpdateAPVendor", {},
                          "set GLOBALREQUEST 1\n"
                          "keys ?APV:VENDORNAME \"Keyed Supply\"\n"
                          "key F10\n"
                          "answer \"&No\" \"Federal ID\"\n"
                          "press ?Cancel\n");  // the next new vendor's form
    EXPECT_EQ(o.status, 0) << o.err << o.out;
    EXPECT_EQ(rows(db(), "SELECT COUNT(*) FROM APVENDOR WHERE VendorName = 'Keyed Supply'"),
              std::vector<std::string>{"1"})
        << o.out;
  }
  {
    // The invoice's distribution line form (F10 alerted, OK pressed by the form): the
    // amount typed last.
    const std::string invoice = rows(db(), "SELECT MIN(InvoiceID) FROM APINVB").at(0);
    const Outcome o = run("UpdateAPDetail", {invoice},
                          "set GLOBALREQUEST 1\n"
                          "window \"Adding Invoice Detail\"\n"
                          "choose ?APDB:DETAILTYPE \"G/L Account\"\n"
                          "type ?APDB:ControlAccount \"6200\"\n"
                          "keys ?APDB:AMOUNT \"321.09\"\n"
                          "key F10\n");
    EXPECT_EQ(o.status, 0) << o.err << o.out;
    EXPECT_EQ(rows(db(), "SELECT COUNT(*) FROM APDETB WHERE InvoiceID = ?1 AND Amount = 32109", invoice),
              std::vector<std::string>{"1"})
        << o.out;
  }
  for (const char* key : {"F10", "Enter"}) {
    SCOPED_TRACE(key);
    const std::string date = std::string(key) == "F10" ? "03/15/2026" : "04/20/2026";
    const Outcome o = run("UpdateAPPaymentLimits", {},
                          "window \"Payment Selection Limits\"\n"
                          "keys ?APL:DateTo \"" + date + "\"\n"
                          "key " + std::string(key) + "\n");
    EXPECT_EQ(o.status, 0) << o.err << o.out;
    const long day = klv::rt::date(std::stoi(date.substr(0, 2)), std::stoi(date.substr(3, 2)), 2026);
    EXPECT_EQ(rows(db(), "SELECT COUNT(*) FROM APLIMITS WHERE DateTo = ?1", std::to_string(day)),
              std::vector<std::string>{"1"})
        << o.out;
  }
}

}  // namespace

}  // namespace robot_keys_press_buttons_robot_test
