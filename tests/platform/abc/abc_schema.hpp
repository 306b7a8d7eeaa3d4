/*
 * Binds four record layouts to database files and gives tests a fixture that opens them in a new
 * temporary directory. Each file object reaches its data through a lambda returning a thread-local
 * buffer, so a test fills the buffer, calls the file and reads the result from that same buffer.
 * SetUp opens the database, declares the relations and clears the buffers; the helpers that add
 * rows need it to have run.
 */
#pragma once
// A small schema for the class library's tests: vendors, their invoices, the invoices'
// lines and the vendors' notes. Relations: vendor -> invoices (cascade update, cascade
// delete), invoice -> lines (cascade, cascade), vendor -> notes (clear on update,
// restrict delete).
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/abc/access.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/file.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"

namespace abctest {

using namespace klv::rt;

struct FVENDOR_Record {
  ULong VendorID{};
  Text<30> VendorName{};
  Text<10> Code{};
  Byte Active{};
  Decimal<11, 2> CreditLimit{};
};
struct FVENDOR_File : klv::db::FileOf<FVENDOR_Record> {
  using FileOf::FileOf;
  // The key numbers VendorID during add, so vendor() can leave the id unset and read it from FV
  // afterwards.
  klv::db::Key KeyVendorID{this, "KeyVendorID", {"+VendorID"}, klv::db::Unique | klv::db::Primary | klv::db::AutoNumber};
  klv::db::Key KeyCode{this, "KeyCode", {"+Code"}, klv::db::Unique | klv::db::ExcludeEmpty};
};

struct FINV_Record {
  Long InvoiceID{};
  Text<10> VendorCode{};
  Text<15> InvoiceNo{};
  Decimal<11, 2> Amount{};
};
struct FINV_File : klv::db::FileOf<FINV_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyInvoiceID{this, "KeyInvoiceID", {"+InvoiceID"}, klv::db::Unique | klv::db::Primary | klv::db::AutoNumber};
  // InvoiceID follows the code because one vendor has many invoices; the relation from FVENDOR
  // links on the leading VendorCode alone.
  klv::db::Key KeyVendorCode{this, "KeyVendorCode", {"+VendorCode", "+InvoiceID"}};
};

struct FLINE_Record {
  Long InvoiceID{};
  Long LineNo{};
  Decimal<11, 2> Amount{};
};
struct FLINE_File : klv::db::FileOf<FLINE_Record> {
  using FileOf::FileOf;
  // invoice() sets only InvoiceID and leaves LineNo to this key. Without the numbering, a second
  // line would repeat the pair (id, 0) and break uniqueness.
  klv::db::Key KeyLine{this, "KeyLine", {"+InvoiceID", "+LineNo"}, klv::db::Unique | klv::db::AutoNumber};
};

struct FNOTE_Record {
  Long NoteID{};
  Text<10> VendorCode{};
  Text<40> Note{};
};
struct FNOTE_File : klv::db::FileOf<FNOTE_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyNoteID{this, "KeyNoteID", {"+NoteID"}, klv::db::Unique | klv::db::Primary | klv::db::AutoNumber};
  klv::db::Key KeyVendorCode{this, "KeyVendorCode", {"+VendorCode", "+NoteID"}};
};

inline thread_local FVENDOR_Record FV;
// Separate from FV, so a read through the alias leaves the vendor held in FV untouched.
inline thread_local FVENDOR_Record FVA;
inline thread_local FINV_Record FI;
inline thread_local FLINE_Record FL;
inline thread_local FNOTE_Record FN;

// Key components such as "+Code" and the field pairs in declare_relations use these names, so a
// rename must be made in all of them.
inline klv::db::FieldList FVENDOR_fields() {
  using R = FVENDOR_Record;
  using klv::db::field;
  return {field("VendorID", &R::VendorID), field("VendorName", &R::VendorName), field("Code", &R::Code),
          field("Active", &R::Active), field("CreditLimit", &R::CreditLimit)};
}
inline klv::db::FieldList FINV_fields() {
  using R = FINV_Record;
  using klv::db::field;
  return {field("InvoiceID", &R::InvoiceID), field("VendorCode", &R::VendorCode), field("InvoiceNo", &R::InvoiceNo),
          field("Amount", &R::Amount)};
}
inline klv::db::FieldList FLINE_fields() {
  using R = FLINE_Record;
  using klv::db::field;
  return {field("InvoiceID", &R::InvoiceID), field("LineNo", &R::LineNo), field("Amount", &R::Amount)};
}
inline klv::db::FieldList FNOTE_fields() {
  using R = FNOTE_Record;
  using klv::db::field;
  return {field("NoteID", &R::NoteID), field("VendorCode", &R::VendorCode), field("Note", &R::Note)};
}

// A lambda is used because FV is thread-local: each call yields the calling thread's buffer, where
// a stored reference would stay tied to one thread.
inline FVENDOR_File FVENDOR{"FVENDOR", "FV", []() -> FVENDOR_Record& { return FV; }, FVENDOR_fields};
// The last argument names FVENDOR, making this a second file object over that table with its own
// buffer, FVA.
inline FVENDOR_File FVENDORALIAS{"FVENDORALIAS", "FVA", []() -> FVENDOR_Record& { return FVA; }, FVENDOR_fields,
                                 "FVENDOR"};
inline FINV_File FINV{"FINV", "FI", []() -> FINV_Record& { return FI; }, FINV_fields};
inline FLINE_File FLINE{"FLINE", "FL", []() -> FLINE_Record& { return FL; }, FLINE_fields};
inline FNOTE_File FNOTE{"FNOTE", "FN", []() -> FNOTE_Record& { return FN; }, FNOTE_fields};

// The names procedures use.
KLV_FILE_MANAGERS(FVENDOR, FVENDOR)
KLV_FILE_MANAGERS(FINV, FINV)
KLV_FILE_MANAGERS(FLINE, FLINE)
KLV_FILE_MANAGERS(FNOTE, FNOTE)

inline void declare_relations() {
  // SetUp calls this for each test, but a function-local static is initialized once per process,
  // so the relations are not added again.
  static const bool once = [] {
    using klv::abc::RI;
    klv::abc::add_relation(FVENDOR, FINV, FINV.KeyVendorCode, {{"Code", "VendorCode"}}, RI::Cascade, RI::Cascade);
    klv::abc::add_relation(FINV, FLINE, FLINE.KeyLine, {{"InvoiceID", "InvoiceID"}}, RI::Cascade, RI::Cascade);
    // The last two arguments are the update rule and then the delete rule; here they differ.
    klv::abc::add_relation(FVENDOR, FNOTE, FNOTE.KeyVendorCode, {{"Code", "VendorCode"}}, RI::Clear, RI::Restrict);
    return true;
  }();
  (void)once;
}

// A fresh company database for each test, relations declared, and a silent error
// manager bound to the access objects.
class AbcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/klvabcXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(klv::db::Database::open((dir / "company.db").string()), 0) << klv::db::error();
    declare_relations();
    for (klv::db::File* f : {static_cast<klv::db::File*>(&FVENDOR), static_cast<klv::db::File*>(&FVENDORALIAS),
                             static_cast<klv::db::File*>(&FINV), static_cast<klv::db::File*>(&FLINE),
                             static_cast<klv::db::File*>(&FNOTE)}) {
      // The buffers outlive a test, so values left by the previous one are cleared here.
      f->clear();
      klv::abc::access(*f).SetErrors(errors);
    }
    errors.Silent = true;
  }
  void TearDown() override {
    // A failed assertion can leave a test with its transaction still open, so it is ended before
    // the database closes.
    if (klv::db::in_transaction()) klv::db::rollback();
    klv::db::Database::close();
    // GoogleTest runs TearDown even after a fatal failure in SetUp; the error code keeps a failed
    // removal from throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Adds a vendor; answers its id.
  static ULong vendor(const std::string& name, const std::string& code) {
    FVENDOR.clear();
    FV.VendorName = name;
    FV.Code = code;
    // ASSERT macros expand to a bare return and do not compile in a function with a result, hence
    // EXPECT: a failed add is reported and the id is still returned.
    EXPECT_EQ(FVENDOR.add(), 0) << FVENDOR.error();
    return FV.VendorID;
  }
  // Adds an invoice of a vendor with `lines` lines; answers its id.
  static Long invoice(const std::string& code, int lines) {
    FINV.clear();
    FI.VendorCode = code;
    EXPECT_EQ(FINV.add(), 0) << FINV.error();
    const Long id = FI.InvoiceID;
    for (int i = 0; i < lines; ++i) {
      FLINE.clear();
      FL.InvoiceID = id;
      EXPECT_EQ(FLINE.add(), 0) << FLINE.error();
    }
    return id;
  }
  static Long note(const std::string& code, const std::string& text) {
    FNOTE.clear();
    FN.VendorCode = code;
    FN.Note = text;
    EXPECT_EQ(FNOTE.add(), 0) << FNOTE.error();
    return FN.NoteID;
  }
  // Rows of a file.
  static std::int64_t rows(klv::db::File& f) { return f.records(); }

  std::filesystem::path dir;
  klv::abc::ErrorClass errors;
};

}  // namespace abctest
