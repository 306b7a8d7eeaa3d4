// The misc and payroll libraries' services with data behind them: attachment ranges,
// notes of invoices and purchase orders, standard texts, label stocks, the subcontract
// view, the pending payment check and the e-mailed vouchers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "platform/report/smtp_listener.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvm2/SELECTCHECKFORMAT.hpp"
#include "siblings/klvmisc/BROWSETEXT.hpp"
#include "siblings/klvmisc/DATAINTEGRITYPROGRESS.hpp"
#include "siblings/klvmisc/LIMITPRINTNOTES.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "siblings/klvmisc/VIEWSUBCONTRACT.hpp"
#include "siblings/klvpr/EMAILVOUCHERS.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;
using klv::rt::clip;

// Exercises attachment storage, notes printing, standard texts, label stocks, the subcontract
// view, the pending payment check and voucher mailing against a company database on disk.
// Arguments and results mostly pass through global record buffers (IMG, NOTE, JCC) and global
// fields such as JOBFIELD, REPORTFILTER and FULLNAME, so a test fills those first, calls the
// service and reads them back. Where a service opens windows or message boxes, a BoxDriver must be
// given its steps before the call. The helpers here write source files and add IMAGES rows,
// leaving IMG on the row just added, which STOREIMAGEFILE then works from.
class Services : public CompanyTest {
 protected:
  // Adds one attachment row and returns the RecordID found in the buffer after the add. IMG stays
  // on that row, which the voucher test relies on when it calls STOREIMAGEFILE straight
  // afterwards.
  klv::rt::ULong image(const char* type, klv::rt::ULong owner, const fs::path& file) {
    IMAGES.clear();
    IMG.Type = type;
    IMG.NumericID = owner;
    IMG.FileName = file.string();
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the ASSERT
    // macros.
    EXPECT_EQ(IMAGES.add(), 0);
    return IMG.RecordID;
  }
  // Adds a row that carries only an IDRange such as "1:3", with no type, owner or file of its own.
  // It must be the last row touched before STOREIMAGEFILE, which reads the range from IMG.
  klv::rt::ULong rangeRow(klv::rt::ULong first, klv::rt::ULong last) {
    IMAGES.clear();
    IMG.IDRange = std::to_string(first) + ":" + std::to_string(last);
    EXPECT_EQ(IMAGES.add(), 0);
    return IMG.RecordID;
  }
  // Binary mode keeps the bytes exactly as given; the temporary stream is closed at the end of the
  // statement, so the file is complete when the caller goes on.
  static void file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
};

// The order of the adds matters: the foreign row is added between the two GLTrans rows, so its id
// falls inside first:last and only its type can keep it out.
TEST_F(Services, ARangeStoresItsRowsOfTheTypeAndOnlyThen) {
  const fs::path a = root / "Check #1041.pdf", b = root / "Voucher #EFT5001.pdf", other = root / "other.pdf";
  file(a, "%PDF check");
  file(b, "%PDF voucher");
  file(other, "%PDF someone else's");
  const auto first = image("GLTrans", 1, a);
  const auto foreign = image("APInvB", 9, other);  // another user's row inside the range
  const auto last = image("GLTrans", 2, b);
  rangeRow(first, last);
  ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
  EXPECT_TRUE(fs::exists(fs::path(klvmisc::AttachmentFolder(first)) / "Check #1041.pdf"));
  EXPECT_TRUE(fs::exists(fs::path(klvmisc::AttachmentFolder(last)) / "Voucher #EFT5001.pdf"));
  // No folder at all is made for the row of the other type, even though its source file exists.
  EXPECT_FALSE(fs::exists(klvmisc::AttachmentFolder(foreign)));
  EXPECT_EQ(clip(IMG.IDRange.str()), std::to_string(first) + ":" + std::to_string(last));  // the range row stays

  // The originals gone after that run: a range asked again finds them kept.
  fs::remove(a);
  // With both sources deleted, the second run can only succeed by finding the copies that the
  // first run stored.
  fs::remove(b);
  rangeRow(first, last);
  EXPECT_TRUE(klvmisc::STOREIMAGEFILE());

  // One file missing: false (the caller keeps its files).
  const fs::path c = root / "Check #1042.pdf";
  file(c, "%PDF");
  const auto third = image("GLTrans", 3, c);
  // This row names a file that is never written, so it has neither a source nor a stored copy, and
  // one such row makes the whole range answer false.
  const auto fourth = image("GLTrans", 4, root / "Check #1043.pdf");
  rangeRow(third, fourth);
  EXPECT_FALSE(klvmisc::STOREIMAGEFILE());

  // No colon, a reversed range, letters, a missing end and a missing start. FileName points to a
  // file that exists, so the refusal comes from the range text and not from a missing file.
  for (const char* bad : {"7", "9:3", "a:b", "3:", ":4"}) {
    IMAGES.clear();
    IMG.IDRange = bad;
    IMG.FileName = c.string();
    EXPECT_FALSE(klvmisc::STOREIMAGEFILE()) << bad;
  }
}

TEST_F(Services, InvoiceAndPurchaseOrderNotesPrintByTheirOwner) {
  // Adds a note and tags it at once. All three notes end up tagged, so the tag alone cannot decide
  // what prints.
  auto note = [](const char* fileName, const char* entity, const char* text) {
    NOTES.clear();
    NOTE.FileName = fileName;
    NOTE.EntityID = entity;
    NOTE.Note = text;
    EXPECT_EQ(NOTES.add(), 0);
    ToggleTag(TAGQUE2, NOTE.RecordID);
  };
  note("APInvB", "77", "Invoice note");
  note("POMaster", "77", "Order note");
  // Same file name as the first note but another entity, while the order note has the same entity
  // and another file name. Both parts must therefore match for the count of 1 below.
  note("APInvB", "78", "Another invoice's note");
  struct Case {
    const char* owner;
    const char* title;
    const char* printed;
  };
  // The owner code is not always the stored file name: "PO" selects the notes filed under
  // "POMaster", while "APInvB" is used for both.
  for (const Case& c : {Case{"APInvB", "Notes for Invoice 77", "Invoice note"},
                        Case{"PO", "Notes for Purchase Order 77", "Order note"}}) {
    JOBFIELD = c.owner;
    REPORTFILTER = "77";
    klv::report::MemoryPages pages;
    ASSERT_EQ(klvmisc::MakeNotesReport(pages), 1) << c.owner;
    const std::string text = klv::report::page_text(pages.pages[0], 1);
    EXPECT_NE(text.find(c.title), std::string::npos) << text;
    EXPECT_NE(text.find(c.printed), std::string::npos) << text;
  }
  // The tag queue is global, so tags left here would still be set in the next test.
  TAGQUE2.free();
}

// REPORTFILTER names the kind of text wanted. The list starts empty although a StdText note of
// kind APInvoice is on file, and shows one row after the insert.
TEST_F(Services, StandardTextsOfTheKindAreAddedAndChosen) {
  NOTES.clear();
  NOTE.FileName = "StdText";
  NOTE.EntityID = "APInvoice";
  NOTE.Note = "Another kind's text";
  ASSERT_EQ(NOTES.add(), 0);
  REPORTFILTER = "PODetail";
  NOTES.clear();
  BoxDriver s;
  // The script runs inside BROWSETEXT: the list opens empty, Insert opens the edit window, and OK
  // returns to the list, where the new row can be selected.
  s.expect_window("Select a Standard Text")
      .then([](klv::ui::Window& w) { EXPECT_EQ(w.control("?List").row_count(), 0); })
      .press("?Insert")
      .expect_window("Update Note")
      .type("?NOTE:Heading", "Delivery")
      .type("?NOTE:Note", "Deliver to the north gate before 7 am.")
      .press("?OK")
      .expect_window("Select a Standard Text")
      .then([](klv::ui::Window& w) { EXPECT_EQ(w.control("?List").row_count(), 1); })
      .press("?Select");
  // Must be set before the call; the test runs the browse as a selection, whose answer is the
  // record left in NOTE.
  GLOBALREQUEST = SelectRecord;
  klvmisc::BROWSETEXT();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(clip(NOTE.Note.str()), "Deliver to the north gate before 7 am.");
  // Neither EntityID nor FileName was typed: the insert filled them in, the kind coming from
  // REPORTFILTER.
  EXPECT_EQ(clip(NOTE.EntityID.str()), "PODetail");
  EXPECT_EQ(clip(NOTE.FileName.str()), "StdText");
}

// FULLNAME is both the argument and the answer: it goes in as the current stock and comes back as
// the chosen one, or blank.
TEST_F(Services, LabelStocksStartAtTheCurrentOneAndCancelAnswersBlank) {
  {
    FULLNAME = "VL5366";
    BoxDriver s;
    s.then([](klv::ui::Window& w) {
       EXPECT_EQ(w.control("?List").row_count(), 4);
       // VL5366 is the third of the four stocks, so the list opens on row 3 and not on the first
       // row.
       EXPECT_EQ(w.control("?List").selected, 3);
     }).select_row("?List", "5385").press("?Select");
    klvm2::SELECTCHECKFORMAT();
    s.verify_done();
    EXPECT_EQ(clip(FULLNAME.str()), "5385");
  }
  {
    FULLNAME = "VL5160";
    BoxDriver s;
    s.press("?Cancel");
    klvm2::SELECTCHECKFORMAT();
    EXPECT_EQ(clip(FULLNAME.str()), "");
  }
  FULLNAME = "CK1";  // nothing kept for other kinds: no window
  BoxDriver s;
  klvm2::SELECTCHECKFORMAT();
  EXPECT_EQ(clip(FULLNAME.str()), "");
}

// The figures are sums over several files, joined by job J1 and cost code 0300-S.
TEST_F(Services, TheSubcontractViewShowsItsFiguresAndLeavesTheBuffers) {
  APVENDOR.clear();
  APV.VendorID = 310;
  APV.VendorName = "Ridge Concrete";
  ASSERT_EQ(APVENDOR.add(), 0);
  JCCOST.clear();
  JCC.RecordID = "J1 0300 S";
  JCC.JobID = "J1";
  JCC.EntryMask = "0300-S";
  JCC.VendorNo = 310;
  JCC.OriginalContract = klv::rt::Decimal<15, 2>(10000);
  JCC.CurrentBudget = klv::rt::Decimal<15, 2>(11500);
  ASSERT_EQ(JCCOST.add(), 0);
  // Adds a change order as a header with the status and one detail line with the amount, linked by
  // COID. ASSERT_EQ leaves only this lambda when it fails, not the test.
  auto co = [](long coid, const char* status, long amount) {
    JCCOH_FILE.clear();
    JCCOH.COID = coid;
    JCCOH.Status = status;
    JCCOH.JobID = "J1";
    ASSERT_EQ(JCCOH_FILE.add(), 0);
    JCCOD_FILE.clear();
    JCCOD.COID = coid;
    JCCOD.JobID = "J1";
    JCCOD.CostCode = "0300-S";
    JCCOD.BudgetRevisionAmt = klv::rt::Decimal<15, 2>(amount);
    ASSERT_EQ(JCCOD_FILE.add(), 0);
  };
  // The approved orders add up to 1000 + 500 = 1,500.00 and appear as one line with count 2; the
  // pending one keeps its own line.
  co(1, "Approved", 1000);
  co(2, "Approved", 500);
  co(3, "Pending", 250);
  auto inv = [](long id, long approved, long paid, long retention) {
    APINV.clear();
    API.InvoiceID = id;
    API.JobID = "J1";
    API.CostCode = "0300-S";
    API.ApprovedAmount = klv::rt::Decimal<15, 2>(approved);
    API.Payments = klv::rt::Decimal<15, 2>(paid);
    API.Retention = klv::rt::Decimal<15, 2>(retention);
    ASSERT_EQ(APINV.add(), 0);
  };
  // Billed is 4000 + 2000 = 6,000.00, paid 3600 + 0 = 3,600.00 and retention 400 + 200 = 600.00.
  inv(1, 4000, 3600, 400);
  inv(2, 2000, 0, 200);
  JCCOST.clear();
  // A marker in the caller's buffer. The view has to read JCCOST for its figures, so finding the
  // marker afterwards shows that the buffer was restored.
  JCC.JobID = "CALLER";
  JOBFIELD = "J1";
  CODETYPEGROUPFIELD = "0300-S";
  BoxDriver s;
  s.expect_window("Subcontract Information").then([](klv::ui::Window& w) {
    EXPECT_EQ(w.control("?Vendor").text, "(310) Ridge Concrete");
    EXPECT_EQ(w.control("?Original").text, "10,000.00");
    EXPECT_EQ(w.control("?Current").text, "11,500.00");
    EXPECT_EQ(w.control("?Billed").text, "6,000.00");
    EXPECT_EQ(w.control("?Paid").text, "3,600.00");
    EXPECT_EQ(w.control("?Retention").text, "600.00");
    auto& list = w.control("?ChangeOrders");
    ASSERT_EQ(list.row_count(), 2);
    EXPECT_EQ(list.row_text(1), "Approved | 2 | 1,500.00");
    EXPECT_EQ(list.row_text(2), "Pending | 1 | 250.00");
  }).press("?Close");
  klvmisc::VIEWSUBCONTRACT();
  s.verify_done();
  EXPECT_EQ(clip(JCC.JobID.str()), "CALLER");

  // A cost code without a subcontract brings a message box instead of the window.
  CODETYPEGROUPFIELD = "0400-S";
  BoxDriver none;
  none.answer("&OK", "There is no subcontract for job J1, cost code 0400-S.");
  klvmisc::VIEWSUBCONTRACT();
  none.verify_done();
}

// An invoice is reported when its pending payment exceeds approved less paid, or when its detail
// lines add up to something else.
TEST_F(Services, PendingPaymentsThatDisagreeAreListedAndCancelStopsTheRun) {
  auto inv = [](long id, long approved, long paid, long pending) {
    APINV.clear();
    API.InvoiceID = id;
    API.ApprovedAmount = klv::rt::Decimal<15, 2>(approved);
    API.Payments = klv::rt::Decimal<15, 2>(paid);
    API.PendingPayments = klv::rt::Decimal<15, 2>(pending);
    ASSERT_EQ(APINV.add(), 0);
  };
  auto line = [](long invoice, long pay) {
    APDETAIL.clear();
    APD.InvoiceID = invoice;
    APD.PayAmount = klv::rt::Decimal<15, 2>(pay);
    ASSERT_EQ(APDETAIL.add(), 0);
  };
  // Open is 1000 - 0 = 1000, pending is 1000 and the lines pay 600 + 400 = 1000, so nothing is
  // reported.
  inv(1, 1000, 0, 1000);  // agrees
  line(1, 600);
  line(1, 400);
  // Open is 1000 - 800 = 200, less than the 300 pending.
  inv(2, 1000, 800, 300);  // more than is open
  // Pending 500 fits the 500 open, but the single line pays only 100.
  inv(3, 500, 0, 500);     // lines pay less
  line(3, 100);
  for (int i = 0; i < 120; ++i) inv(100 + i, 10, 0, 0);  // more than one batch
  {
    CLOSEALL = 0;
    BoxDriver s;
    s.answer("&Cancel", "Invoice 2: the pending payment of 300.00 is more than the 200.00 still open.");
    klvmisc::DATAINTEGRITYPROGRESS();
    s.verify_done();
    // 9 in CLOSEALL tells the caller to stop; it is set to 0 before each run so that an old value
    // cannot pass for an answer.
    EXPECT_EQ(CLOSEALL, 9);
    // Both findings come in a single box, so the user answers once.
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_NE(s.boxes[0].text.find("Invoice 3: its lines pay 100.00 but the pending payment is 500.00."),
              std::string::npos);
  }
  {
    CLOSEALL = 0;
    BoxDriver s;
    // Continue accepts the findings and leaves CLOSEALL at 0.
    s.answer("&Continue");
    klvmisc::DATAINTEGRITYPROGRESS();
    EXPECT_EQ(CLOSEALL, 0);
  }
  CLOSEALL = 0;
  BoxDriver s;
  s.press("?Cancel");  // during the scan
  klvmisc::DATAINTEGRITYPROGRESS();
  EXPECT_EQ(CLOSEALL, 9);
}

using klv_test::SmtpListener;

// Runs against a local SMTP listener, so the message that really goes out can be read back.
TEST_F(Services, VouchersOfTheJournalGoToTheirVendorsWithTheStoredPdf) {
  SmtpListener server;
  // This must be written before the call, since the listener's port is known only at run time.
  std::ofstream(root / "co" / "company.ini") << "[Mail]\nServer=127.0.0.1\nPort=" << server.port
                                             << "\nSecurity=None\nSender=ap@builder.example\n";
  auto vendor = [](klv::rt::ULong id, const char* name, const char* email) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Email = email;
    ASSERT_EQ(APVENDOR.add(), 0);
  };
  vendor(7, "Acme Supply", "ar@acme.example");
  vendor(8, "No Mail Co", "");
  vendor(9, "Other Journal", "x@other.example");
  // Adds a journal entry and, when pdfText is given, its voucher file and stored attachment. A
  // null pdfText adds the entry alone.
  auto entry = [&](long journal, klv::rt::ULong v, const char* check, const char* pdfText) {
    GLTRANS.clear();
    GLT.JournalNo = klv::rt::Decimal<7, 0>(journal);
    GLT.VendorID = v;
    GLT.CheckNo = check;
    EXPECT_EQ(GLTRANS.add(), 0);
    if (!pdfText) return;
    const fs::path pdf = root / (std::string("Voucher #") + check + ".pdf");
    file(pdf, pdfText);
    // Leaves IMG on the new attachment row, which the STOREIMAGEFILE call on the next line stores;
    // a table call in between could move the buffer.
    image("GLTrans", GLT.RecordID, pdf);
    EXPECT_TRUE(klvmisc::STOREIMAGEFILE());
    fs::remove(pdf);  // the check run deletes its files: the stored copy is mailed
  };
  entry(880, 7, "EFT5001", "%PDF voucher 5001");
  entry(880, 7, "EFT5001", nullptr);  // a second entry of the same voucher
  entry(880, 7, "1041", "%PDF check");  // a check: never mailed
  entry(880, 8, "EFT5002", "%PDF voucher 5002");
  entry(881, 9, "EFT5003", "%PDF voucher 5003");  // another journal
  REPORTFILTER = "APChecks";
  // The journal to mail. Of its four entries, two share voucher EFT5001 and one is a check, which
  // leaves EFT5001 and EFT5002: two lines, one of them sent.
  DECIMALVARIABLE = klv::rt::Decimal<15, 2>(880);
  BoxDriver s;
  s.expect_window("E-mailed Vouchers").then([](klv::ui::Window& w) {
    EXPECT_EQ(w.control("?Summary").text, "1 of 2 vouchers sent.");
    auto& list = w.control("?List");
    ASSERT_EQ(list.row_count(), 2);
    EXPECT_EQ(list.row_text(1), "(7) Acme Supply | EFT5001 | ar@acme.example | Sent");
    EXPECT_EQ(list.row_text(2), "(8) No Mail Co | EFT5002 |  | Not sent: no e-mail address");
    // The window opens on its Close button: Enter closes it.
    ASSERT_NE(w.focus(), nullptr);
    EXPECT_EQ(w.focus()->equate(), "?Close");
  }).key(klv::ui::Key::Enter);
  klvpr::EMAILVOUCHERS();
  s.verify_done();
  ASSERT_EQ(server.messages.size(), 1u);
  EXPECT_NE(server.rcpt[0].find("ar@acme.example"), std::string::npos);
  EXPECT_NE(server.messages[0].find("filename=\"Voucher #EFT5001.pdf\""), std::string::npos);
  // The attachment travels as base64. Finding the voucher's own text shows that the stored copy
  // was mailed, as the source file is gone by now.
  EXPECT_NE(server.messages[0].find("JVBERiB2b3VjaGVyIDUwMDE="), std::string::npos);  // "%PDF voucher 5001"

  REPORTFILTER = "Other";  // not the check run's call: nothing
  BoxDriver quiet;
  klvpr::EMAILVOUCHERS();
  EXPECT_EQ(server.messages.size(), 1u);
}

}  // namespace
