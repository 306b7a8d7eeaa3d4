// The vendor file's relations (a vendor with history cannot be deleted, what only
// describes it goes with it) and the clean-up of adds that died with their process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PHONE.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/access_all.hpp"
#include "platform/abc/relation_manager.hpp"
#include "platform/db/reservation.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

using namespace klvdata;
using klv::abc::Level;
namespace fs = std::filesystem;

class VendorIntegrity : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvintegXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    create_company(root / "co", NewCompany{"Test Builders"});
    klv::abc::GlobalErrors().Silent = false;
  }
  void TearDown() override {
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static void vendor(unsigned long id) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(id);
    APV.VendorName = "Vendor " + std::to_string(id);
    ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  }
  static bool vendor_on_file(unsigned long id) {
    APVENDORALIAS.clear();
    APVA.VendorID = static_cast<klv::rt::ULong>(id);
    return APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0;
  }
  fs::path root;
};

// A child file of the vendor: how a row of it names its vendor.
struct Child {
  klv::db::File* file;
  const char* vendor_field;
  const char* type = nullptr;  // the attachments' owner type
};

// A row of the child file under the vendor.
void child_row(const Child& c, unsigned long vendor) {
  c.file->clear();
  c.file->field(c.vendor_field).set(klv::rt::Value(static_cast<std::int64_t>(vendor)));
  if (c.type) c.file->field("Type").set(klv::rt::Value(c.type));
  ASSERT_EQ(c.file->add(), 0) << c.file->label() << ": " << c.file->error();
}

// The child's rows under the vendor.
int child_rows(const Child& c, unsigned long vendor) {
  int n = 0;
  c.file->set();
  while (c.file->next() == 0)
    if (c.file->field(c.vendor_field).get().as_int() == static_cast<std::int64_t>(vendor) &&
        (!c.type || klv::rt::clip(c.file->field("Type").get().as_text()) == c.type))
      ++n;
  return n;
}

// A vendor with history is not deleted, and the box says in a clerk's words what holds it
// and where to look (it named a file: "This record is referenced from the file APINVB.").
TEST_F(VendorIntegrity, AVendorWithHistoryIsNotDeleted) {
  using Fields = std::vector<std::pair<const char*, klv::rt::Value>>;
  struct Case {
    Child child;
    std::vector<Fields> rows;  // each row's own fields besides its vendor
    std::string words;         // after "Vendor <id> (Acme Supply) cannot be deleted: "
  };
  const std::string kept = "|A vendor with history is kept for it; clear the vendor's Active box to stop using it.";
  const Case cases[] = {
      {{&APINVB, "VendorID"},
       {{{"InvoiceNo", klv::rt::Value("A-12")}, {"BatchNo", klv::rt::Value("6")}}},
       "invoice A-12 in batch 6 is not posted yet.|Post or delete it in Accounts Payable Invoices first."},
      {{&APINVB, "VendorID"},
       {{{"InvoiceNo", klv::rt::Value("A-12")}, {"BatchNo", klv::rt::Value("8")}},
        {{"InvoiceNo", klv::rt::Value("A-13")}, {"BatchNo", klv::rt::Value("6")}},
        {{"InvoiceNo", klv::rt::Value("A-14")}, {"BatchNo", klv::rt::Value("8")}}},
       "it has 3 unposted invoices in batches 8 and 6.|Post or delete them in Accounts Payable Invoices first."},
      {{&APINV, "VendorID"}, {{{"InvoiceNo", klv::rt::Value("INV-1001")}}}, "it has a posted invoice, INV-1001." + kept},
      {{&APINVPMT, "VendorID"},
       {{{"CheckNo", klv::rt::Value("10612")}}, {{"CheckNo", klv::rt::Value("10615")}}},
       "it has 2 payments on file, checks 10612 and 10615." + kept},
      {{&POMASTER, "VendorID"},
       {{{"PONumber", klv::rt::Value("PO-77")}}},
       "it has a purchase order, PO-77.|Delete it in Purchase Orders first, or clear the vendor's Active box to stop "
       "using it."},
      {{&APLIEN, "VendorID"}, {{{"CheckNumber", klv::rt::Value("10612")}}}, "it has a lien waiver on file, for check 10612." + kept},
      {{&APHIST, "VendorID"}, {{{"Year", klv::rt::Value(2025)}}}, "it has 1099 history (the amounts paid in 2025)." + kept},
  };
  // Rows that would go with the vendor stay too: nothing is deleted.
  const Child phone{&PHONE, "VendorID"};
  unsigned long id = 0;
  for (const Case& c : cases) {
    const std::string label = c.child.file->label();
    SCOPED_TRACE(label);
    vendor(++id);
    APV.VendorName = "Acme Supply";
    ASSERT_EQ(APVENDOR.put(), 0);
    for (const Fields& row : c.rows) {
      c.child.file->clear();
      c.child.file->field(c.child.vendor_field).set(klv::rt::Value(static_cast<std::int64_t>(id)));
      for (const auto& [field, value] : row) c.child.file->field(field).set(value);
      ASSERT_EQ(c.child.file->add(), 0) << c.child.file->error();
    }
    child_row(phone, id);
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(id);
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    klv::ui::ScriptDriver script;
    script.answer("&OK", "Vendor " + std::to_string(id) + " (Acme Supply) cannot be deleted: " + c.words);
    EXPECT_EQ(Relate::APVENDOR.Delete(false), Level::Notify);
    script.verify_done();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages().at(0).title, "Referential Integrity Delete Error");
    EXPECT_EQ(script.messages().at(0).text, "Vendor " + std::to_string(id) + " (Acme Supply) cannot be deleted: " + c.words);
    EXPECT_TRUE(vendor_on_file(id));
    EXPECT_EQ(child_rows(c.child, id), static_cast<int>(c.rows.size()));
    EXPECT_EQ(child_rows(phone, id), 1);
  }
}

TEST_F(VendorIntegrity, WhatOnlyDescribesAVendorGoesWithIt) {
  const Child described[] = {{&CONTACT, "VendorID"},  {&PHONE, "VendorID"},  {&EXPIRE, "VendorID"},
                             {&NOTES, "VendorID"},    {&ARSHIPTO, "VendorID"}, {&PRDDEP, "VendorID"},
                             {&IMAGES, "NumericID", "APVendor"}};
  vendor(7);
  vendor(8);
  for (const Child& c : described) {
    child_row(c, 7);
    child_row(c, 8);
  }
  // An attachment of another owner with the same number stays.
  const Child job_image{&IMAGES, "NumericID", "JCHeader"};
  child_row(job_image, 7);
  ASSERT_TRUE(vendor_on_file(7));
  APV = APVA;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  klv::ui::ScriptDriver script;
  EXPECT_EQ(Relate::APVENDOR.Delete(false), Level::Benign);
  script.verify_done();
  EXPECT_FALSE(vendor_on_file(7));
  for (const Child& c : described) {
    EXPECT_EQ(child_rows(c, 7), 0) << c.file->label();
    EXPECT_EQ(child_rows(c, 8), 1) << c.file->label();
  }
  EXPECT_EQ(child_rows(job_image, 7), 1);
  // The next new vendor takes the number and inherits nothing.
  APVENDOR.clear();
  ASSERT_EQ(Access::APVENDOR.PrimeRecord(), Level::Benign);
  EXPECT_EQ(APV.VendorID, 9u);
}

TEST_F(VendorIntegrity, AnAddKilledWithItsProcessIsCleanedAtTheNextOpening) {
  vendor(1);
  child_row({&PHONE, "VendorID"}, 1);
  const fs::path folder = root / "co";
  close_company();
  // Another process primes a new vendor, adds its phone and contact, and is killed.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    try {
      open_company(folder);
      APVENDOR.clear();
      if (klv::abc::access(APVENDOR).TryPrimeRecord() != Level::Benign || APV.VendorID != 2) ::_exit(2);
      PHONE.clear();
      PHO.VendorID = APV.VendorID;
      CONTACT.clear();
      CON.VendorID = APV.VendorID;
      if (PHONE.add() != 0 || CONTACT.add() != 0) ::_exit(3);
    } catch (...) {
      ::_exit(4);
    }
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
  open_company(folder);
  EXPECT_TRUE(klv::db::reservations().empty());
  EXPECT_EQ(child_rows({&PHONE, "VendorID"}, 2), 0);
  EXPECT_EQ(child_rows({&CONTACT, "VendorID"}, 2), 0);
  EXPECT_EQ(child_rows({&PHONE, "VendorID"}, 1), 1) << "a saved vendor's rows stay";
  // The number is free for the next new vendor, which starts with nothing under it.
  APVENDOR.clear();
  ASSERT_EQ(Access::APVENDOR.PrimeRecord(), Level::Benign);
  EXPECT_EQ(APV.VendorID, 2u);
}

}  // namespace

namespace {

// Two or three 1099 history rows of one vendor and year (an earlier desk's Add) are one row
// after the next opening: the amount and the boxes summed into the row of the lowest id, a
// text box taken where it is filled; other vendors and years stay as they were.
TEST_F(VendorIntegrity, DuplicateHistoryRowsAreSummedAtTheNextOpening) {
  auto row = [](klv::rt::ULong vendor, int year, const char* amount, const char* box1, const char* state = "") {
    APHIST.clear();
    APH.VendorID = vendor;
    APH.Year = static_cast<klv::rt::Short>(year);
    APH.Amount = std::string_view(amount);
    APH.Box1 = std::string_view(box1);
    APH.Box17a = state;
    EXPECT_EQ(APHIST.add(), 0);
    return APH.RecordID;
  };
  const auto first = row(12, 2025, "700.00", "700.00");
  row(12, 2025, "300.00", "100.00", "CO 1234");
  row(12, 2025, "5.00", "0");
  row(12, 2024, "80.00", "80.00");
  row(13, 2025, "60.00", "60.00");
  close_company();
  open_company(root / "co");
  std::vector<std::string> rows;
  APHIST.clear();
  ASSERT_EQ(APHIST.set(APHIST.KeyVendorYear), 0);
  while (APHIST.next() == 0)
    rows.push_back(std::to_string(APH.RecordID == first) + " " + std::to_string(APH.VendorID) + "/" +
                   std::to_string(APH.Year) + " " + klv::rt::Dec(APH.Amount).to_string() + " " +
                   klv::rt::Dec(APH.Box1).to_string() + " " + klv::rt::clip(APH.Box17a.str()));
  EXPECT_EQ(rows, (std::vector<std::string>{"0 12/2024 80 80 ", "1 12/2025 1005 800 CO 1234", "0 13/2025 60 60 "}));
}

}  // namespace
