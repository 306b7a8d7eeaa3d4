// Relation managers: cascading, restricted and clearing deletes and updates.
#include "abc_schema.hpp"

namespace abctest {
namespace {

using klv::abc::Level;
namespace Msg = klv::abc::Msg;

// Lines of an invoice.
std::int64_t lines_of(Long invoice) {
  std::int64_t n = 0;
  // The search starts from the key values in the buffer, so the clear and the invoice number must
  // both come before set(). Each next() then overwrites that buffer, and the loop stops at the
  // first line of another invoice or when next() fails. An invoice without lines gives 0.
  FLINE.clear();
  FL.InvoiceID = invoice;
  FLINE.set(FLINE.KeyLine, FLINE.KeyLine);
  while (FLINE.next() == 0 && FL.InvoiceID == invoice) ++n;
  return n;
}

// Loads the vendor into the shared FV buffer, where Relate's Delete and Update look for the record
// to work on. False means that it was not fetched.
bool fetch_vendor(ULong id) {
  FVENDOR.clear();
  FV.VendorID = id;
  return Access::FVENDOR.TryFetch(FVENDOR.KeyVendorID) == Level::Benign;
}

TEST_F(AbcTest, DeleteCascadesThroughTwoLevelsInOneGo) {
  const auto acme = vendor("Acme", "ACME");
  vendor("Bolt", "BOLT");
  const Long i1 = invoice("ACME", 2);
  const Long i2 = invoice("ACME", 3);
  const Long other = invoice("BOLT", 1);
  ASSERT_TRUE(fetch_vendor(acme));
  // Changed in the buffer only. It must survive the delete, even though the cascade works through
  // the related files.
  FV.VendorName = "kept in the buffer";

  // False skips the confirming question.
  EXPECT_EQ(Relate::FVENDOR.Delete(false), Level::Benign);
  EXPECT_TRUE(errors.log().empty());
  EXPECT_EQ(FV.VendorName, "kept in the buffer");
  EXPECT_EQ(rows(FVENDOR), 1);
  // Both ACME invoices go, with their 2 and 3 lines; the BOLT invoice and its single line stay.
  EXPECT_EQ(rows(FINV), 1);
  EXPECT_EQ(lines_of(i1), 0);
  EXPECT_EQ(lines_of(i2), 0);
  EXPECT_EQ(lines_of(other), 1);
  EXPECT_FALSE(klv::db::in_transaction());
}

TEST_F(AbcTest, RestrictedDeleteChangesNothingAndNamesTheFile) {
  const auto acme = vendor("Acme", "ACME");
  invoice("ACME", 2);
  // This note is what blocks the delete; the invoices alone would have cascaded.
  note("ACME", "call first");
  ASSERT_TRUE(fetch_vendor(acme));
  EXPECT_EQ(Relate::FVENDOR.Delete(false), Level::Notify);
  ASSERT_EQ(errors.log().size(), 1u);
  EXPECT_EQ(errors.log()[0].id, Msg::RestrictDelete);
  EXPECT_EQ(errors.log()[0].text,
            "This record is referenced from the file FNOTE.  This record cannot be deleted while these references exist.");
  // Nothing was deleted, not even the cascading invoices.
  EXPECT_EQ(rows(FVENDOR), 1);
  EXPECT_EQ(rows(FINV), 1);
  EXPECT_EQ(rows(FLINE), 2);
}

TEST_F(AbcTest, DeleteAsksFirstWhenToldTo) {
  const auto acme = vendor("Acme", "ACME");
  ASSERT_TRUE(fetch_vendor(acme));
  // Silent: the question's default is Cancel.
  EXPECT_EQ(Relate::FVENDOR.Delete(true), Level::Cancel);
  EXPECT_EQ(rows(FVENDOR), 1);
  EXPECT_EQ(errors.log().back().title, "Confirm Delete");
}

TEST_F(AbcTest, ChangedLinkingFieldsCascadeOrClear) {
  const auto acme = vendor("Acme", "ACME");
  const Long i1 = invoice("ACME", 1);
  invoice("BOLT", 1);
  note("ACME", "n");
  ASSERT_TRUE(fetch_vendor(acme));
  // Taken before Code changes, so it still holds ACME, the value by which the related records are
  // found.
  klv::abc::RecordCopy loaded(FVENDOR);
  FV.Code = "ACME2";
  EXPECT_EQ(Relate::FVENDOR.Update(&loaded), Level::Benign);
  // Invoices follow the new code; the note's link is cleared.
  FINV.clear();
  FI.InvoiceID = i1;
  ASSERT_EQ(FINV.get(FINV.KeyInvoiceID), 0);
  EXPECT_EQ(FI.VendorCode, "ACME2");
  FNOTE.clear();
  // Starts at the beginning of the key's order, so next() reads the only note there is.
  ASSERT_EQ(FNOTE.set(FNOTE.KeyNoteID), 0);
  ASSERT_EQ(FNOTE.next(), 0);
  EXPECT_EQ(FN.VendorCode, "");
  // Without the copy as loaded, the old values are read back from the file.
  ASSERT_TRUE(fetch_vendor(acme));
  FV.Code = "ACME3";
  // The file holds ACME2 by now, so that is the old value whose invoices move on to ACME3.
  EXPECT_EQ(Relate::FVENDOR.Update(), Level::Benign);
  FINV.clear();
  FI.InvoiceID = i1;
  ASSERT_EQ(FINV.get(FINV.KeyInvoiceID), 0);
  EXPECT_EQ(FI.VendorCode, "ACME3");
  EXPECT_TRUE(errors.log().empty());
}

TEST_F(AbcTest, AFailedCascadingUpdateIsUndoneAndCanBeTriedAgain) {
  const auto acme = vendor("Acme", "ACME");
  vendor("Bolt", "BOLT");
  const Long i1 = invoice("ACME", 1);
  ASSERT_TRUE(fetch_vendor(acme));
  klv::abc::RecordCopy loaded(FVENDOR);
  FV.Code = "BOLT";  // a duplicate code
  // Bolt already has this code, so the write is refused and the transaction is ended.
  EXPECT_EQ(Relate::FVENDOR.Update(&loaded), Level::Notify);
  EXPECT_EQ(errors.log().back().title, "Duplicate Key Error");
  EXPECT_FALSE(klv::db::in_transaction());
  FV.Code = "ACME2";
  // The same copy serves again: after the undo the file still holds ACME, just as the copy does.
  EXPECT_EQ(Relate::FVENDOR.Update(&loaded), Level::Benign);
  FINV.clear();
  FI.InvoiceID = i1;
  ASSERT_EQ(FINV.get(FINV.KeyInvoiceID), 0);
  EXPECT_EQ(FI.VendorCode, "ACME2");
}

TEST_F(AbcTest, RestrictedUpdatePutsTheLinkingFieldsBack) {
  // A relation of this test only: notes refuse an invoice moved to another vendor code.
  const Long id = invoice("ACME", 2);
  // The relation stays registered beyond this call, so the test takes it out again at its end.
  klv::abc::add_relation(FINV, FNOTE, FNOTE.KeyVendorCode, {{"VendorCode", "VendorCode"}}, klv::abc::RI::Restrict,
                         klv::abc::RI::None);
  note("ACME", "n");
  FINV.clear();
  FI.InvoiceID = id;
  ASSERT_EQ(Access::FINV.Fetch(FINV.KeyInvoiceID), Level::Benign);
  FI.VendorCode = "OTHER";
  FI.InvoiceNo = "kept";
  // The old code, ACME, is read back from the file, and the note that refers to it refuses the
  // change.
  EXPECT_EQ(Relate::FINV.Update(), Level::Notify);
  EXPECT_EQ(FI.VendorCode, "ACME") << "the linking field is reset to its original value";
  // Only the linking field is put back; other edits stay in the buffer for the user. The read
  // below shows that the file never got them.
  EXPECT_EQ(FI.InvoiceNo, "kept");
  ASSERT_EQ(errors.log().size(), 1u);
  EXPECT_EQ(errors.log()[0].title, "Referential Integrity Update Error");
  FINV.clear();
  FI.InvoiceID = id;
  ASSERT_EQ(FINV.get(FINV.KeyInvoiceID), 0);
  EXPECT_EQ(FI.InvoiceNo, "") << "nothing was written";
  klv::abc::remove_relation(FINV, FNOTE);
}

TEST_F(AbcTest, OpenAndCloseTakeTheRelatedFilesAlong) {
  EXPECT_EQ(Relate::FINV.Open(), Level::Benign);
  EXPECT_TRUE(FINV.is_open());
  EXPECT_TRUE(FLINE.is_open()) << "a child";
  EXPECT_TRUE(FVENDOR.is_open()) << "a parent";
  // Notes do hang on vendors, but Open does not go on from the parent to the parent's other files.
  EXPECT_FALSE(FNOTE.is_open()) << "not related to invoices";
  EXPECT_EQ(Relate::FINV.Close(), Level::Benign);
  EXPECT_FALSE(FINV.is_open());
  EXPECT_FALSE(FLINE.is_open());
  EXPECT_FALSE(FVENDOR.is_open());
}

TEST_F(AbcTest, ACascadeInsideTheCallersTransactionLeavesItOpen) {
  const auto acme = vendor("Acme", "ACME");
  invoice("ACME", 1);
  // The caller's own transaction, started before the delete and naming the three files it touches.
  ASSERT_EQ(klv::db::logout(1, FVENDOR, FINV, FLINE), 0);
  ASSERT_TRUE(fetch_vendor(acme));
  EXPECT_EQ(Relate::FVENDOR.Delete(false), Level::Benign);
  EXPECT_TRUE(klv::db::in_transaction());
  // The rollback brings back vendor, invoice and line, which shows that Delete had committed
  // nothing itself.
  ASSERT_EQ(klv::db::rollback(), 0);
  EXPECT_EQ(rows(FVENDOR), 1);
  EXPECT_EQ(rows(FINV), 1);
  EXPECT_EQ(rows(FLINE), 1);
}

}  // namespace
}  // namespace abctest
