#pragma once
// The two companies of an invoice posting timed on the database server against a company
// file: made alike through the data layer on first use (the posting's accounts, periods,
// job and user, and the vendors), one of them open at a time, and batch 1 entered again
// before each posting (not timed) with new invoice ids on each. A batch may hold invoices
// paid on entry by hand check (with the payment and its shares on the lines, as the
// invoice form enters them) and retention payment invoices, each releasing part of the
// retention of a posted subcontract invoice (one for each vendor, made with the company).
#include <cstdint>
#include <filesystem>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/bulk.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/db/transaction.hpp"
#include "bench_company.hpp"
#include "invoice_posting.hpp"
#include "pg_bench.hpp"

namespace klv_bench {

class PostingCompanies {
public:
  struct Setup {
    const char* bench;      // the benchmark's name, for a missing server
    const char* database;   // the prefix of the server database's name
    const char* folder;     // the prefix of the work folder's name
    int invoices;           // of the batch
    int vendors;            // the invoices go to vendors 1 to this in turn
    bool backup_first;      // the administrator posts with a backup first
    int prepaid_every = 0;  // every so many invoices of the batch one is paid on entry (0: none)
    int release_every = 0;  // every so many one is a retention payment invoice (0: none)
  };
  explicit PostingCompanies(const Setup& s) : setup_(s) {}

  // The company on the server or on its file, made on first use and opened (the other one,
  // and another set's, closed).
  void use(bool on_server) {
    using namespace klvdata;
    if (opened() == this && open_ == static_cast<int>(on_server)) return;
    close_company();
    opened() = this;
    if (!made_[on_server]) {
      std::filesystem::create_directories(folder(on_server).parent_path());
      NewCompany nc{"Bench Builders"};
      if (on_server) nc.server = server();
      create_company(folder(on_server), nc);
      fill();
      made_[on_server] = true;
    } else {
      open_company(folder(on_server));
    }
    USERID = "ADM";
    open_ = on_server;
  }

  // Enters batch 1 with its invoices of three lines (two of them on the job) again, with
  // ids of its own on each company, in one transaction of rows added in bulk.
  void enter_batch(bool on_server) {
    using namespace klvdata;
    must(klv::db::logout_all(60));
    klv::db::BulkAdd bulk;
    APBATCH.clear();
    APB.BatchID = 1;
    APB.SortID = 1;
    APB.UserID = "ADM";
    must(APBATCH.add());
    for (int k = 0; k < setup_.invoices; ++k) {
      const std::int64_t id = next_id_[on_server]++;
      const klv::rt::ULong vendor = static_cast<klv::rt::ULong>(1 + k % setup_.vendors);
      if (setup_.release_every > 0 && k % setup_.release_every == setup_.release_every - 1) {
        enter_release(bulk, id, vendor, 100 + k % 100);
        continue;
      }
      const bool prepaid = setup_.prepaid_every > 0 && k % setup_.prepaid_every == 1;
      std::int64_t total = 0;
      for (int l = 0; l < kPostingLines; ++l) {
        const std::int64_t amount = 1000 + 10 * l + k % 1000;
        total += amount;
        APDETB.clear();
        APDB.DetailID = static_cast<klv::rt::ULong>(id * kPostingLines + l);
        APDB.InvoiceID = static_cast<klv::rt::ULong>(id);
        APDB.ControlAccount = "5100";
        APDB.DetailType = "Job";
        APDB.JobID = l < 2 ? "J1" : "";
        APDB.CostCode = l < 2 ? "01-100M" : "";
        APDB.Amount.set_units(amount);
        APDB.TotalAmount.set_units(amount);
        APDB.Quantity.set_units(10000);
        must(bulk.add(APDETB));
      }
      APINVB.clear();
      APIB.InvoiceID = static_cast<klv::rt::ULong>(id);
      APIB.BatchNo = "1";
      APIB.VendorID = vendor;
      APIB.Type = "T";
      APIB.InvoiceNo = "B-" + std::to_string(id);
      APIB.InvoiceDate = posting_invoice_date();
      APIB.PayStatusFlag = "O";
      APIB.ApprovedAmount.set_units(total);
      APIB.PreTaxAmount.set_units(total);
      APIB.Description = "Materials";
      if (prepaid) {
        APIB.Prepaid = 1;
        APIB.PaidDate = posting_invoice_date();
        APIB.CheckNo = "H" + std::to_string(id);
        APIB.CheckingAccount = "1000";
        APIB.Payments.set_units(total);
        APIB.PayStatusFlag = "P";
      }
      must(bulk.add(APINVB));
      if (prepaid) enter_payment(bulk, on_server, id, vendor, k);
    }
    must(bulk.flush());
    must(klv::db::commit());
  }

  // Closes the company and drops both (the server's database and the work folder).
  void drop() {
    klvdata::close_company();
    opened() = nullptr;
    klv::db::drop_server_database(klvdata::server_database_path(server()));
    std::error_code ec;
    std::filesystem::remove_all(temp_dir(setup_.folder), ec);
  }

private:
  // The posted subcontract invoice of each vendor whose retention the batches release.
  static std::int64_t held_id(klv::rt::ULong vendor) { return 900000000 + static_cast<std::int64_t>(vendor); }

  // A retention payment invoice releasing `amount` of the vendor's posted invoice's
  // retention, as the retention form enters it.
  void enter_release(klv::db::BulkAdd& bulk, std::int64_t id, klv::rt::ULong vendor, std::int64_t amount) {
    using namespace klvdata;
    APDETB.clear();
    APDB.DetailID = static_cast<klv::rt::ULong>(id * kPostingLines);
    APDB.InvoiceID = static_cast<klv::rt::ULong>(id);
    APDB.RecInvID = static_cast<klv::rt::ULong>(held_id(vendor));
    APDB.AmtRec.set_units(amount);
    must(bulk.add(APDETB));
    APINVB.clear();
    APIB.InvoiceID = static_cast<klv::rt::ULong>(id);
    APIB.BatchNo = "1";
    APIB.VendorID = vendor;
    APIB.Type = "R";
    APIB.InvoiceNo = "R-" + std::to_string(id);
    APIB.InvoiceDate = posting_invoice_date();
    APIB.PayStatusFlag = "O";
    APIB.ApprovedAmount.set_units(amount);
    APIB.Description = "Retention";
    must(bulk.add(APINVB));
  }

  // The payment of the batch's `k`th invoice, paid on entry, and its shares on the
  // invoice's lines (the lines just entered), with ids of their own.
  void enter_payment(klv::db::BulkAdd& bulk, bool on_server, std::int64_t id, klv::rt::ULong vendor, int k) {
    using namespace klvdata;
    const klv::rt::ULong payment = static_cast<klv::rt::ULong>(next_payment_[on_server]++);
    APINVPMB.clear();
    APIPB.RecordID = payment;
    APIPB.VendorID = vendor;
    APIPB.InvoiceID = static_cast<klv::rt::ULong>(id);
    APIPB.PaidDate = posting_invoice_date();
    APIPB.CheckNo = APIB.CheckNo;
    APIPB.CheckingAccount = "1000";
    APIPB.HandCheck = 1;
    APIPB.AmountPaid = APIB.Payments;
    must(bulk.add(APINVPMB));
    for (int l = 0; l < kPostingLines; ++l) {
      APDETPMB.clear();
      APDPB.RecordID = static_cast<klv::rt::ULong>(next_share_[on_server]++);
      APDPB.DetailID = static_cast<klv::rt::ULong>(id * kPostingLines + l);
      APDPB.APIPID = payment;
      APDPB.CheckNo = APIB.CheckNo;
      APDPB.AmountPaid.set_units(1000 + 10 * l + k % 1000);
      must(bulk.add(APDETPMB));
    }
  }

  klvdata::ServerDatabase server() const { return pg_server(setup_.bench, setup_.database); }
  // The work folder is the program's one (the first set's name), each set's companies in a
  // folder of their own within it.
  std::filesystem::path folder(bool on_server) const {
    return std::filesystem::path(temp_dir(setup_.folder)) / setup_.folder / (on_server ? "server" : "file");
  }
  // The set whose company is open.
  static PostingCompanies*& opened() {
    static PostingCompanies* set = nullptr;
    return set;
  }

  void fill() {
    using namespace klvdata;
    set_up_invoice_posting();
    if (setup_.backup_first) {
      USERFILE.clear();
      USR.UserID = "ADM";
      must(USERFILE.get(USERFILE.KeyUserID));
      USR.BackupBeforePosting = 1;
      must(USERFILE.put());
    }
    for (int v = 1; v <= setup_.vendors; ++v) {
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(v);
      APV.VendorName = "Vendor " + std::to_string(v);
      APV.Active = 1;
      must(APVENDOR.add());
      if (setup_.release_every == 0) continue;
      // Its posted subcontract invoice, whose retention is released a little at a time.
      APINV.clear();
      API.InvoiceID = held_id(static_cast<klv::rt::ULong>(v));
      API.VendorID = v;
      API.Type = "S";
      API.InvoiceNo = "S-" + std::to_string(v);
      API.InvoiceDate = posting_invoice_date();
      API.Posted = 1;
      API.PayStatusFlag = "O";
      API.ApprovedAmount.set_units(100000000);
      API.Retention.set_units(10000000);
      must(APINV.add());
    }
  }

  Setup setup_;
  int open_ = -1;
  bool made_[2] = {false, false};
  std::int64_t next_id_[2] = {1, 1};
  std::int64_t next_payment_[2] = {1, 1};
  std::int64_t next_share_[2] = {1, 1};
};

}  // namespace klv_bench
