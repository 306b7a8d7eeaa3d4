// The copies of the unposted invoice and line files that each OK of the invoice form
// refreshes, kept apart from the batch browse's dated backups.
#include <gtest/gtest.h>

#include <filesystem>

#include "invoice_form_fixture.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/database.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_invoice_copies_test {

namespace {

using namespace invtest;

class InvoiceCopiesTest : public InvoiceFormTest {};

TEST_F(InvoiceCopiesTest, EachOkRefreshesTheCopiesAndLeavesTheDatedBackupsAlone) {
  namespace fs = std::filesystem;
  const fs::path backups = fs::path(DATAPATH.c_str()) / "backups";
  ASSERT_EQ(klv::db::backup_files_generation({&APINVB, &APDETB}, backups, "APInvBBak", 5), 0);
  const auto generations = klv::db::backup_generations(backups, "APInvBBak");
  const auto first = add_invoice(7, "A-1", {{"10.00"}, {"20.00"}});
  const auto second = add_invoice(8, "B-1", {{"5.00"}});
  EXPECT_EQ(klv::db::copy_table_rows(klvap::invoices::InvoiceCopyName), -1);  // none before an OK
  for (const auto id : {first, second}) {
    ASSERT_TRUE(read_invoice(id));
    batch_in_buffer();
    BoxDriver script;
    script.press("?OK");
    ASSERT_TRUE(read_invoice(id));
    EXPECT_EQ(run_form(ChangeRecord), RequestCompleted);
    script.verify_done();
    EXPECT_EQ(klv::db::copy_table_rows(klvap::invoices::InvoiceCopyName), 2);
    EXPECT_EQ(klv::db::copy_table_rows(klvap::invoices::LineCopyName), 3);
  }
  // A line removed after the last OK is still in the copy until the next one.
  APDETB.clear();
  APDB.InvoiceID = second;
  ASSERT_EQ(APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID), 0);
  ASSERT_EQ(APDETB.next(), 0);
  ASSERT_EQ(APDETB.remove(), 0);
  EXPECT_EQ(klv::db::copy_table_rows(klvap::invoices::LineCopyName), 3);
  EXPECT_EQ(klv::db::backup_generations(backups, "APInvBBak"), generations);
}

// A copy that cannot be made is told after the OK, in words; the invoice stays saved. (The
// trade form said nothing, unlike the other invoice forms.)
TEST_F(InvoiceCopiesTest, ACopyThatFailsIsToldAndTheInvoiceStaysSaved) {
  const auto id = add_invoice(7, "A-1", {{"10.00"}});
  // Something not a table where the copy's table of changed rows belongs: the copy fails.
  klv::db::Connection& c = klv::db::connection();
  c.exec("CREATE VIEW " + c.dialect().quote(std::string("_klv_copy_") + klvap::invoices::InvoiceCopyName + "_changed") +
         " AS SELECT 1 AS " + c.dialect().quote("pos"));
  ASSERT_TRUE(read_invoice(id));
  batch_in_buffer();
  BoxDriver script;
  // Told in words after the save: no code, no file name.
  script.press("?OK").answer("OK",
                             "The invoice was saved, but this station could not bring the safety copy of the unposted "
                             "invoices up to date.");
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(run_form(ChangeRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(klv::db::copy_table_rows(klvap::invoices::InvoiceCopyName), -1);
  ASSERT_TRUE(read_invoice(id));
}

}  // namespace

}  // namespace invoices_invoice_copies_test
