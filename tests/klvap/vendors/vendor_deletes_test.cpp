// The vendor side's deletes, each followed by a reading of the whole company for rows whose
// owner is gone: a vendor deleted from the vendor list with every row that describes it
// (contacts, phones, insurance expirations, remit-to addresses, notes, attachments with
// their stored copies, payroll deductions), or kept with all of them when its 1099 history
// or a lien waiver holds it; and one row deleted on the vendor form (a year's amount paid,
// a note, an attachment with its stored copy), which takes nothing else. Counted against
// the raw rows; the ledger's invariants hold. On the database server too (klvap_vendor_writes).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "../posting/posting_fixture.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PHONE.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "support/orphans.hpp"
#include "support/own_connection.hpp"

namespace vendors_deletes_test {
namespace {

using namespace posting_test;
using klv::ui::ScriptDriver;

constexpr klv::rt::ULong kVendor = 400;

// The rows of `table` that name vendor 400 in `column`, as another station reads them.
std::int64_t rows_of_vendor(const char* table, const char* column = "VendorID") {
  return klv_test::OwnConnectionNumber(std::string("SELECT count(*) FROM \"") + table + "\" WHERE \"" + column +
                                           "\" = ?1",
                                       static_cast<std::int64_t>(kVendor));
}

bool read_vendor() {
  APVENDOR.clear();
  APV.VendorID = kVendor;
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

class VendorDeletesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvvendordelXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
    USERFILE.clear();
    USR.UserID = "ADM";
    must(USERFILE.get(USERFILE.KeyUserID), "user");
    USR.MayChangeVendors = 1;
    must(USERFILE.put(), "user");
    GLO::LogUserActivity = 0;
    APVENDOR.clear();
    APV.VendorID = kVendor;
    APV.VendorName = "Idle Supply";
    APV.Active = 1;
    APV.Type = "V";
    must(APVENDOR.add(), "vendor");
  }
  void TearDown() override {
    ExpectBooksAgree();
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // One attachment of the vendor with its stored copy; answers the copy's folder.
  static std::string attach() {
    IMAGES.clear();
    IMG.Type = "APVendor";
    IMG.NumericID = kVendor;
    IMG.ImageType = "PDF";
    IMG.FileName = "w9.pdf";
    must(IMAGES.add(), "attachment");
    const std::string folder = klvmisc::AttachmentFolder(IMG.RecordID);
    fs::create_directories(folder);
    std::ofstream(fs::path(folder) / "w9.pdf") << "%PDF-1.4\n";
    return folder;
  }
  // Everything that describes vendor 400, one row of each, and its attachment's folder.
  static std::string describe() {
    CONTACT.clear();
    CON.VendorID = kVendor;
    CON.FirstName = "Ann";
    must(CONTACT.add(), "contact");
    PHONE.clear();
    PHO.VendorID = kVendor;
    PHO.Type = "Cell";
    must(PHONE.add(), "phone");
    EXPIRE.clear();
    EXP.VendorID = static_cast<klv::rt::Long>(kVendor);
    must(EXPIRE.add(), "expiration");
    ARSHIPTO.clear();
    ARS.VendorID = kVendor;
    ARS.Name = "Idle Supply, lockbox";
    must(ARSHIPTO.add(), "remit-to");
    NOTES.clear();
    NOTE.VendorID = kVendor;
    NOTE.FileName = "APVendor";
    NOTE.Heading = "Terms";
    must(NOTES.add(), "note");
    PRDDEP.clear();
    PRDD.VendorID = kVendor;
    PRDD.BankName = "First Bank";
    must(PRDDEP.add(), "deduction");
    return attach();
  }
  fs::path root;
};

const char* const kDescribing[] = {"CONTACT", "PHONE", "EXPIRE", "ARSHIPTO", "NOTES", "PRDDEP"};

// The vendor list's Delete, both questions answered: with nothing but describing rows the
// vendor goes and every one of them with it, the attachment's stored copy too; its 1099
// history or a lien waiver keeps it, and all that describes it stays.
TEST_F(VendorDeletesTest, AVendorDeletedFromTheListTakesWhatDescribesItOrKeepsItAll) {
  struct Case {
    const char* name;
    const char* holder;  // the file of a row that keeps the vendor, or none
  };
  const Case cases[] = {{"describing rows only", nullptr}, {"1099 history", "APHIST"}, {"lien waiver", "APLIEN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!read_vendor()) {
      APVENDOR.clear();
      APV.VendorID = kVendor;
      APV.VendorName = "Idle Supply";
      APV.Active = 1;
      must(APVENDOR.add(), "vendor");
    }
    const std::string stored = describe();
    if (c.holder && c.holder == std::string_view("APHIST")) {
      APHIST.clear();
      APH.VendorID = kVendor;
      APH.Year = 2025;
      APH.Amount = "1200.00";
      must(APHIST.add(), "history");
    } else if (c.holder) {
      APLIEN.clear();
      APLW.VendorID = kVendor;
      APLW.CheckNumber = "1001";
      APLW.Amount = "500.00";
      must(APLIEN.add(), "waiver");
    }
    const std::string images_sql =
        "SELECT count(*) FROM \"IMAGES\" WHERE TRIM(\"Type\") = 'APVendor' AND \"NumericID\" = ?1";
    const std::int64_t images = klv_test::OwnConnectionNumber(images_sql, kVendor);
    std::int64_t before[std::size(kDescribing)];
    for (std::size_t i = 0; i < std::size(kDescribing); ++i) before[i] = rows_of_vendor(kDescribing[i]);
    ScriptDriver script;
    script.select_row("?BROWSE:1", "Idle Supply")
        .press("?DELETE:2")
        .answer("&Yes", "Are you sure you want to delete the highlighted vendor?");
    if (c.holder) script.answer("OK");  // the refusal
    script.press("?CLOSE");
    klvap::BrowseAPVendor();
    script.verify_done();
    EXPECT_EQ(rows_of_vendor("APVENDOR"), c.holder ? 1 : 0);
    for (std::size_t i = 0; i < std::size(kDescribing); ++i)
      EXPECT_EQ(rows_of_vendor(kDescribing[i]), c.holder ? before[i] : 0) << kDescribing[i];
    EXPECT_EQ(klv_test::OwnConnectionNumber(images_sql, kVendor), c.holder ? images : 0);
    EXPECT_EQ(fs::exists(stored), c.holder != nullptr);
    klv_test::expect_no_orphans(std::string("after deleting the vendor (") + c.name + ")");
  }
}

// One row deleted on the vendor form goes alone (an attachment's stored copy with it), and
// the vendor and the rest stay.
TEST_F(VendorDeletesTest, ARowDeletedOnTheVendorFormTakesNothingElse) {
  const std::string stored = describe();
  const std::string other = attach();
  APHIST.clear();
  APH.VendorID = kVendor;
  APH.Year = 2025;
  APH.Amount = "1200.00";
  must(APHIST.add(), "history");
  ASSERT_TRUE(read_vendor());
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .select_row("?LIST:6", 1)
      .press("?DELETE:7")
      .answer("&Yes", "the highlighted record?")
      .choose("?CURRENTTAB", 10)
      .select_row("?LIST:4", 1)
      .press("?DELETE:4")
      .answer("&OK", "Press OK to confirm deletion of this record.")
      .choose("?CURRENTTAB", 9)
      .select_row("?IMAGELIST", 1)
      .press("?DELETEIMAGE")
      .answer("&Yes", "Are you sure you want to delete the highlighted attachment?")
      .press("?OK");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  EXPECT_EQ(rows_of_vendor("APVENDOR"), 1);
  EXPECT_EQ(rows_of_vendor("APHIST"), 0);
  EXPECT_EQ(rows_of_vendor("NOTES"), 0);
  EXPECT_EQ(klv_test::OwnConnectionNumber("SELECT count(*) FROM \"IMAGES\" WHERE TRIM(\"Type\") = 'APVendor'"), 1);
  EXPECT_NE(fs::exists(stored), fs::exists(other));  // one stored copy went with its row
  for (const char* table : {"CONTACT", "PHONE", "EXPIRE", "ARSHIPTO", "PRDDEP"}) EXPECT_EQ(rows_of_vendor(table), 1) << table;
  klv_test::expect_no_orphans("after the vendor form's deletes");
}

}  // namespace
}  // namespace vendors_deletes_test
