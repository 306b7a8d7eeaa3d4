// The duplicate-number look-ups the invoice forms and the import share, on the company's
// own database (run again on the test server): the rule (blanks at either end and letter
// case do not count; another vendor's number is not a duplicate) for posted and batch
// invoices, rows written by any means (the engine keeps the folded key's index), and a
// company whose tables were made before the key: brought up to date, it finds its numbers.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/database.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_InvoiceNumberLookup_test {
namespace {

using namespace klvdata;
namespace inv = klvap::invoices;

class InvoiceNumberLookupTest : public klv_test::CompanyTest {
 protected:
  InvoiceNumberLookupTest() : CompanyTest("klvnumkey") {}

  static void Posted(klv::rt::Long id, klv::rt::Long vendor, const char* number) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendor;
    API.InvoiceNo = number;
    ASSERT_EQ(APINV.add(), 0) << APINV.error();
  }
  static void Batched(klv::rt::ULong id, klv::rt::ULong vendor, const char* number, const char* batch) {
    APINVB.clear();
    APIB.InvoiceID = id;
    APIB.VendorID = vendor;
    APIB.InvoiceNo = number;
    APIB.BatchNo = batch;
    ASSERT_EQ(APINVB.add(), 0) << APINVB.error();
  }
  // A row written past the data layer, as another program or an older one writes it.
  static void Raw(const char* table, std::int64_t id, std::int64_t vendor, const char* number, const char* batch) {
    klv::db::Connection& c = klv::db::connection();
    const klv::db::Dialect& d = c.dialect();
    std::string sql = "INSERT INTO " + d.quote(table) + " (" + d.quote("InvoiceID") + ", " + d.quote("VendorID") + ", " +
                      d.quote("InvoiceNo") + (batch ? ", " + d.quote("BatchNo") : std::string()) +
                      ") VALUES (?1, ?2, ?3" + (batch ? ", ?4" : "") + ")";
    klv::db::Statement& s = c.prepare(sql);
    s.bind_int(1, id);
    s.bind_int(2, vendor);
    s.bind_text(3, number);
    if (batch) s.bind_text(4, batch);
    s.step();
    s.reset();
  }

  // Vendor 7: posted "INV-7" and " inv-12 " (written raw), batch "Inv-9" (batch 3) and
  // "  b-4" (written raw, batch 4); vendor 8: posted "INV-8", batch "INV-9".
  void Invoices() {
    Posted(500, 7, "INV-7");
    Raw("APINV", 501, 7, " inv-12 ", nullptr);
    Posted(502, 8, "INV-8");
    Batched(600, 7, "Inv-9", "3");
    Raw("APINVB", 601, 7, "  b-4", "4");
    Batched(602, 8, "INV-9", "5");
  }

  struct Case {
    klv::rt::ULong vendor;
    const char* typed;
    klv::rt::Long posted;     // the posted invoice found, or 0
    klv::rt::ULong batched;   // the batch invoice found, or 0
  };
  static std::vector<Case> Cases() {
    return {
        {7, "inv-7", 500, 0},  {7, "  INV-7 ", 500, 0}, {7, "INV-12", 501, 0}, {7, " Inv-12", 501, 0},
        {7, "INV-9", 0, 600},  {7, " inv-9  ", 0, 600}, {7, "B-4", 0, 601},    {7, "b-4 ", 0, 601},
        {7, "INV-70", 0, 0},   {7, "INV-8", 0, 0},      {8, "inv-7", 0, 0},    {8, "inv-9", 0, 602},
        {8, " inv-8", 502, 0}, {7, "   ", 0, 0},        {7, "INV 7", 0, 0},    {7, "-7", 0, 0},
    };
  }

  // Every case through the forms' look-ups, and all of them at once through the import's.
  static void ExpectCases() {
    std::set<inv::VendorNumber> asked;
    for (const Case& c : Cases()) {
      SCOPED_TRACE(std::to_string(c.vendor) + " '" + c.typed + "'");
      const auto posted = inv::PostedInvoiceNumbered(c.vendor, c.typed);
      EXPECT_EQ(posted ? posted->InvoiceID : 0, c.posted);
      const auto batched = inv::UnpostedInvoiceNumbered(c.vendor, c.typed, 0);
      EXPECT_EQ(batched ? batched->InvoiceID : 0u, c.batched);
      asked.insert({static_cast<std::uint32_t>(c.vendor), inv::InvoiceNumberKey(c.typed)});
    }
    const auto taken = inv::NumbersTaken(asked);
    std::map<inv::VendorNumber, std::optional<std::string>> got, want;
    for (const auto& [n, t] : taken) got[n] = t.batch;
    const std::map<klv::rt::ULong, std::string> batch_of{{600, "3"}, {601, "4"}, {602, "5"}};
    for (const Case& c : Cases()) {
      const inv::VendorNumber n{static_cast<std::uint32_t>(c.vendor), inv::InvoiceNumberKey(c.typed)};
      if (c.batched) want[n] = batch_of.at(c.batched);
      else if (c.posted) want[n] = std::nullopt;
    }
    EXPECT_EQ(got, want);
  }
};

TEST_F(InvoiceNumberLookupTest, NumbersAreFoundWithoutTheirBlanksOrLetterCaseAndOnlyForTheirVendor) {
  Invoices();
  ExpectCases();
  // The invoice being entered is not its own duplicate, nor a posted one left out.
  EXPECT_FALSE(inv::UnpostedInvoiceNumbered(7, "inv-9", 600));
  EXPECT_FALSE(inv::PostedInvoiceNumbered(7, "inv-7", 500));
  Posted(503, 7, "inv-7 ");
  const auto second = inv::PostedInvoiceNumbered(7, "INV-7", 500);
  EXPECT_EQ(second ? second->InvoiceID : 0, 503);
  // A number changed by a put is found by its new number only.
  APINVB.clear();
  APIB.InvoiceID = 600;
  ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
  APIB.InvoiceNo = "Z-1";
  ASSERT_EQ(APINVB.put(), 0);
  EXPECT_FALSE(inv::UnpostedInvoiceNumbered(7, "inv-9", 0));
  const auto changed = inv::UnpostedInvoiceNumbered(7, " z-1", 0);
  EXPECT_EQ(changed ? changed->InvoiceID : 0u, 600u);
}

// The rule's key and the folded key the indexes hold are one and the same, whatever the
// characters (letters past z are left as they are by both).
TEST_F(InvoiceNumberLookupTest, TheRulesKeyIsTheFoldedKeyOfTheIndex) {
  for (const char* n : {"", "  ", "a", " inv-7 ", "Ab C", "\xc3\xa9t\xc3\xa9-1", "x\t", "`{az}@[AZ]", "  \xe4 q"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(inv::InvoiceNumberKey(n), klv::db::fold_key(n));
  }
  // And the engine folds as they do: a number with accented letters (UTF-8 in the
  // database, the buffers' code page in the look-ups) is found with those letters as stored.
  Raw("APINV", 700, 9, "\xc3\xa9t\xc3\xa9-a", nullptr);
  EXPECT_TRUE(inv::PostedInvoiceNumbered(9, " \xe9T\xe9-A"));
  EXPECT_FALSE(inv::PostedInvoiceNumbered(9, "\xc9T\xc9-A"));
}

// Tables made before the key: the definition recorded is an older one and the folded keys'
// indexes are missing. Brought up to date (what --upgrade does on a server; a file is
// brought up to date as it is opened), the look-ups find the numbers written before.
TEST_F(InvoiceNumberLookupTest, ACompanyMadeBeforeTheKeyFindsItsNumbersOnceBroughtUpToDate) {
  {
    klv::db::Connection& c = klv::db::connection();
    const klv::db::Dialect& d = c.dialect();
    for (const char* table : {"APINV", "APINVB"}) {
      c.exec("DROP INDEX " + d.quote(std::string(table) + "_KeyVendorNumber"));
      klv::db::Statement& s = c.prepare("UPDATE " + d.quote("_klv_schema") + " SET " + d.quote("signature") +
                                        " = 'older' WHERE " + d.quote("name") + " = ?1");
      s.bind_text(1, table);
      s.step();
      s.reset();
    }
  }
  Invoices();
  close_company();
  upgrade_company(root / "co");
  EXPECT_EQ(APINV.check_keys(), 0);
  EXPECT_EQ(APINVB.check_keys(), 0);
  ExpectCases();
}

}  // namespace
}  // namespace invoices_InvoiceNumberLookup_test
