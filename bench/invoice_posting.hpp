/*
 * Prepares a company for invoice posting, fills a batch and posts it with plain SQL. The set-up
 * goes through the data layer's record buffers, while the entry and the posting use a raw SQLite
 * connection. Rows flow from APINVB and APDETB into APINV, APDETAIL and GLTRANS, with running
 * totals kept in GLBAL, JCCOST, JCHEADER and APVENDOR. Posting deletes the batch it read, so a
 * batch has to be entered again before the next posting. The functions are tied together by
 * literal values, such as job J1, cost code 01-100M, account 5100 and batch 1, which must change
 * together.
 */
#pragma once
// The invoice posting the posting benchmarks time: the open company made ready for it (the
// user who posts, the ledger accounts, the fiscal periods of 2026, a job with a cost code),
// a batch of invoices entered by raw SQL, and what the posting of that batch writes,
// written by hand on a raw connection as the baseline.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "bench_company.hpp"

namespace klv_bench {

constexpr int kPostingLines = 3;  // lines of each invoice, two of them on the job

// Falls in June because raw_post_invoice_batch() writes period 6 and label "6/26" as constants;
// another month needs those changed too.
inline klv::rt::Date posting_invoice_date() { return klv::rt::date(6, 15, 2026); }

// Makes the open company ready for posting as ADM; its vendors are the caller's.
inline void set_up_invoice_posting() {
  using namespace klvdata;
  USERID = "ADM";
  USERFILE.clear();
  USR.UserID = "ADM";
  // An existing user keeps the other rights and gains this one; otherwise a new record is built
  // from a cleared buffer.
  if (USERFILE.get(USERFILE.KeyUserID) == 0) {
    USR.MayPostAP = 1;
    must(USERFILE.put());
  } else {
    USERFILE.clear();
    USR.UserID = "ADM";
    USR.MayPostAP = 1;
    must(USERFILE.add());
  }
  // Account 5100 takes the invoice lines; the other four are named in SYSTEMS below. The rows are
  // added without a lookup, so the set-up is meant to run once for a company.
  for (const char* a : {"1000", "2000", "2010", "5100", "9999"}) {
    GLMASTER.clear();
    GLM.Account = a;
    must(GLMASTER.add());
  }
  SYSTEMS.clear();
  // set() and next() fetch the first SYSTEMS record, which must already exist because it is
  // updated, not added.
  must(SYSTEMS.set());
  must(SYSTEMS.next());
  SYS.APAccount = "2000";
  SYS.SPAccount = "2010";
  SYS.CheckingAccount = "1000";
  SYS.MissingAccounts = "9999";
  must(SYSTEMS.put());
  for (int m = 1; m <= 12; ++m) {
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(m);
    GLF.Label = std::to_string(m) + "/26";
    GLF.Status = "O";
    GLF.StartDate = klv::rt::date(m, 1, 2026);
    // Day 0 of the next month means the last day of this one: June asks for (7, 0, 2026), which is
    // June 30, and December relies on month 13 rolling over into the next year.
    GLF.EndDate = klv::rt::date(m + 1, 0, 2026);
    must(GLFISCAL.add());
  }
  JCHEADER.clear();
  JCH.JobID = "J1";
  must(JCHEADER.add());
  JCCOST.clear();
  JCC.JobID = "J1";
  // The posting finds this row by JobID and EntryMask, so the mask must equal the CostCode on the
  // invoice lines.
  JCC.EntryMask = "01-100M";
  JCC.RecordID = "J1 01-100M";
  must(JCCOST.add());
}

// Enters batch 1 with `invoices` invoices over vendors 1 to `vendors`, their ids from
// `next_id` on (advanced), in one transaction.
inline void enter_invoice_batch(sqlite3* db, int invoices, int vendors, std::int64_t& next_id) {
  // IMMEDIATE takes the write lock at the start, so a conflict with another writer shows here and
  // not halfway through the batch.
  exec(db, "BEGIN IMMEDIATE");
  Stmt batch(db, "INSERT INTO APBATCH (BatchID, SortID, UserID) VALUES (1, 1, 'ADM')");
  batch.run();
  Stmt inv(db, "INSERT INTO APINVB (InvoiceID, BatchNo, VendorID, Type, InvoiceNo, InvoiceDate, PayStatusFlag, "
               "ApprovedAmount, PreTaxAmount, Description) VALUES (?1, '1', ?2, 'T', ?3, ?4, 'O', ?5, ?5, 'Materials')");
  Stmt line(db, "INSERT INTO APDETB (DetailID, InvoiceID, ControlAccount, DetailType, JobID, CostCode, Amount, "
                "TotalAmount, Quantity) VALUES (?1, ?2, '5100', 'Job', ?3, ?4, ?5, ?5, 10000)");
  for (int k = 0; k < invoices; ++k) {
    const std::int64_t id = next_id++;
    std::int64_t total = 0;
    for (int l = 0; l < kPostingLines; ++l) {
      // Whole units, so sums are exact: invoice k = 0 has lines of 1000, 1010 and 1020, together
      // 3030; k = 5 has 1005, 1015 and 1025, together 3045.
      const std::int64_t amount = 1000 + 10 * l + k;
      total += amount;
      line.i(1, id * kPostingLines + l).i(2, id).t(3, l < 2 ? "J1" : "").t(4, l < 2 ? "01-100M" : "").i(5, amount).run();
    }
    // Written after its lines because the total is known only then. Vendors take turns: with 4 of
    // them, k = 0 to 4 gives 1, 2, 3, 4, 1. `vendors` must be at least 1.
    inv.i(1, id).i(2, 1 + k % vendors).t(3, "B-" + std::to_string(id)).i(4, posting_invoice_date()).i(5, total).run();
  }
  exec(db, "COMMIT");
}

// What the posting of batch 1 writes, written by hand: per invoice the posted invoice, its
// lines and their ledger rows, the payable row, the balances, the job cost and the vendor;
// then the batch removed, the journal counter and the audit line.
inline void raw_post_invoice_batch(sqlite3* db) {
  exec(db, "BEGIN IMMEDIATE");
  // RETURNING hands back the raised number without a second query; the whole batch is posted under
  // this one journal number.
  Stmt counter(db, "UPDATE SYSTEMS SET LastJournalNo = LastJournalNo + 1 RETURNING LastJournalNo");
  if (!counter.row()) fail(db, "journal counter");
  const std::int64_t journal = sqlite3_column_int64(counter.s, 0);
  Stmt heads(db, "SELECT InvoiceID, VendorID, InvoiceNo, InvoiceDate, ApprovedAmount FROM APINVB WHERE BatchNo = '1' "
                 "ORDER BY InvoiceID");
  Stmt lines(db, "SELECT DetailID, ControlAccount, JobID, CostCode, Amount, TotalAmount, Quantity, DetailType "
                 "FROM APDETB WHERE InvoiceID = ?1 ORDER BY DetailID");
  Stmt add_inv(db, "INSERT INTO APINV (InvoiceID, VendorID, Type, InvoiceNo, InvoiceDate, PayStatusFlag, ApprovedAmount, "
                   "PreTaxAmount, BatchNo, Posted, FPPosted, FPPostedLabel, PostedJournalNo) "
                   "VALUES (?1, ?2, 'T', ?3, ?4, 'O', ?5, ?5, '1', 1, 6, '6/26', ?6)");
  Stmt add_line(db, "INSERT INTO APDETAIL (InvoiceID, DetailID, DetailType, JobID, CostCode, ControlAccount, Amount, "
                    "TotalAmount, Quantity, GLTID) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  Stmt add_gl(db, "INSERT INTO GLTRANS (VendorID, JournalCode, TransDate, Description, DebitCredit, Amount, "
                  "AccountNumber, FiscalPeriod, FiscalPeriodLabel, JournalNo, RecordID) "
                  "VALUES (?1, 'A/P', ?2, ?3, ?4, ?5, ?6, 6, '6/26', ?7, "
                  "(SELECT COALESCE(MAX(RecordID), 0) + 1 FROM GLTRANS)) RETURNING RecordID");
  // The first amount for an account and period inserts the row, and later ones add to it.
  Stmt balance(db, "INSERT INTO GLBAL (AccountNumber, FiscalPeriod, Balance) VALUES (?1, 6, ?2) "
                   "ON CONFLICT (AccountNumber, FiscalPeriod) DO UPDATE SET Balance = Balance + excluded.Balance");
  Stmt job(db, "UPDATE JCCOST SET CostToDate = CostToDate + ?3, UnitsToDate = UnitsToDate + ?4 "
               "WHERE JobID = ?1 AND EntryMask = ?2");
  Stmt job_head(db, "UPDATE JCHEADER SET TotalCostToDate = TotalCostToDate + ?2 WHERE JobID = ?1");
  Stmt vendor(db, "UPDATE APVENDOR SET CurrentBalance = CurrentBalance + ?2 WHERE VendorID = ?1");
  Stmt drop_lines(db, "DELETE FROM APDETB WHERE InvoiceID = ?1");
  Stmt drop_inv(db, "DELETE FROM APINVB WHERE InvoiceID = ?1");
  // Writes one ledger row, moves the account's balance by the same amount (up for a debit, down
  // for a credit) and returns the row's RecordID.
  auto gl = [&](std::int64_t vendor_id, std::int64_t date, const std::string& text, const char* side,
                std::int64_t amount, const std::string& account) {
    add_gl.i(1, vendor_id).i(2, date).t(3, text).t(4, side).i(5, amount).t(6, account).i(7, journal);
    if (!add_gl.row()) fail(db, "ledger row");
    const std::int64_t id = sqlite3_column_int64(add_gl.s, 0);
    // The id is read before the reset, which ends the row; without the reset the next call could
    // not bind new values.
    sqlite3_reset(add_gl.s);
    balance.t(1, account).i(2, side[0] == 'D' ? amount : -amount).run();
    return id;
  };
  struct Head {
    std::int64_t id, vendor_id, date, approved;
    std::string number;
  };
  // The headers are read into memory first, so that the loop below can delete from APINVB without
  // a query still open on that table.
  std::vector<Head> batch;
  while (heads.row())
    batch.push_back({sqlite3_column_int64(heads.s, 0), sqlite3_column_int64(heads.s, 1), sqlite3_column_int64(heads.s, 3),
                     sqlite3_column_int64(heads.s, 4), reinterpret_cast<const char*>(sqlite3_column_text(heads.s, 2))});
  sqlite3_reset(heads.s);
  for (const Head& h : batch) {
    const std::int64_t id = h.id, vendor_id = h.vendor_id, date = h.date, approved = h.approved;
    const std::string& number = h.number;
    add_inv.i(1, id).i(2, vendor_id).t(3, number).i(4, date).i(5, approved).i(6, journal).run();
    lines.i(1, id);
    while (lines.row()) {
      const std::string account = reinterpret_cast<const char*>(sqlite3_column_text(lines.s, 1));
      const std::string job_id = reinterpret_cast<const char*>(sqlite3_column_text(lines.s, 2));
      const std::string code = reinterpret_cast<const char*>(sqlite3_column_text(lines.s, 3));
      const std::int64_t total = sqlite3_column_int64(lines.s, 5), qty = sqlite3_column_int64(lines.s, 6);
      // The ledger row comes before the posted line, which stores its id in GLTID.
      const std::int64_t row = gl(vendor_id, date, number + " Materials", "D", total, account);
      add_line.i(1, id).i(2, sqlite3_column_int64(lines.s, 0)).t(3, reinterpret_cast<const char*>(sqlite3_column_text(lines.s, 7)))
          .t(4, job_id).t(5, code).t(6, account).i(7, sqlite3_column_int64(lines.s, 4)).i(8, total).i(9, qty).i(10, row).run();
      if (!job_id.empty()) {
        job.t(1, job_id).t(2, code).i(3, total).i(4, qty).run();
        job_head.t(1, job_id).i(2, total).run();
      }
    }
    sqlite3_reset(lines.s);
    // One credit for the whole invoice balances its debits: 3030 against 1000 + 1010 + 1020.
    gl(vendor_id, date, number + " Materials", "C", approved, "2000");
    vendor.i(1, vendor_id).i(2, approved).run();
    drop_lines.i(1, id).run();
    drop_inv.i(1, id).run();
  }
  exec(db, "DELETE FROM APBATCH WHERE BatchID = 1");
  Stmt log(db, "INSERT INTO POSTLOG (Kind, Text, UserID, JournalNo, EntryID) VALUES ('P', 'Posted A/P invoice batches 1', "
               "'ADM', ?1, (SELECT COALESCE(MAX(EntryID), 0) + 1 FROM POSTLOG))");
  log.i(1, journal).run();
  // The counter's statement stopped at its returned row and is still active; SQLite refuses to
  // commit while a writing statement is unfinished.
  sqlite3_reset(counter.s);
  exec(db, "COMMIT");
}

}  // namespace klv_bench
