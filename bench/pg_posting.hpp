#pragma once
// The two companies of an invoice posting timed on the database server against a company
// file: made alike through the data layer on first use (the posting's accounts, periods,
// job and user, and the vendors), one of them open at a time, and batch 1 entered again
// before each posting (not timed) with new invoice ids on each.
#include <cstdint>
#include <filesystem>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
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
  };
  explicit PostingCompanies(const Setup& s) : setup_(s) {}

  // The company on the server or on its file, made on first use and opened (the other one
  // closed).
  void use(bool on_server) {
    using namespace klvdata;
    if (open_ == static_cast<int>(on_server)) return;
    close_company();
    if (!made_[on_server]) {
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
      APIB.VendorID = static_cast<klv::rt::ULong>(1 + k % setup_.vendors);
      APIB.Type = "T";
      APIB.InvoiceNo = "B-" + std::to_string(id);
      APIB.InvoiceDate = posting_invoice_date();
      APIB.PayStatusFlag = "O";
      APIB.ApprovedAmount.set_units(total);
      APIB.PreTaxAmount.set_units(total);
      APIB.Description = "Materials";
      must(bulk.add(APINVB));
    }
    must(bulk.flush());
    must(klv::db::commit());
  }

  // Closes the company and drops both (the server's database and the work folder).
  void drop() {
    klvdata::close_company();
    klv::db::drop_server_database(klvdata::server_database_path(server()));
    std::error_code ec;
    std::filesystem::remove_all(temp_dir(setup_.folder), ec);
  }

private:
  klvdata::ServerDatabase server() const { return pg_server(setup_.bench, setup_.database); }
  std::filesystem::path folder(bool on_server) const {
    return std::filesystem::path(temp_dir(setup_.folder)) / (on_server ? "server" : "file");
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
    }
  }

  Setup setup_;
  int open_ = -1;
  bool made_[2] = {false, false};
  std::int64_t next_id_[2] = {1, 1};
};

}  // namespace klv_bench
