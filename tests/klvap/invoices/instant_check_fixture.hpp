#pragma once
// The instant checks of the invoice forms: stand-ins linked in place of the check printing,
// the alignment check, the co-payee dialog and the lien waiver window, recording what the
// forms hand them; or the real check printing onto a file printer, the per-check PDF read
// back with pdftotext. Used by the trade and the subcontract forms' tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/text.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace instant_test {

namespace fs = std::filesystem;
using namespace klvdata;
using klv::rt::clip;

// What one call of the check printing was handed.
struct PrintCall {
  std::string filter;
  int mode = 0;
  std::string account;
  int disable_preview_print = -1;
};

// Stand-ins for the windows the instant check opens, linked for the life of the object.
struct StandIns {
  std::vector<PrintCall> prints;
  int alignments = 0;
  int lien_windows = 0;
  int answer = klv::ui::RequestCompleted;  // what the check printing answers
  klv::rt::Long co_payee = 0;              // what the co-payee dialog chooses
  StandIns() {
    for (const char* n : names) saved.push_back(klvap::Linked(n));
    klvap::Link("PrintAPChecks", [this] {
      prints.push_back({clip(REPORTFILTER.str()), static_cast<int>(DECIMALVARIABLE.dec().to_int64()),
                        clip(ACCOUNTFIELD.str()), DISABLEPRINTFROMPREVIEW});
      GLOBALRESPONSE = answer;
    });
    klvap::Link("PrintAlignmentAPCheck", [this] { ++alignments; });
    klvap::Link("GetCoPayee", [this] { klvap::PaySelectModule().CoPayee = co_payee; });
    klvap::Link("LimitLienWaivers", [this] { ++lien_windows; });
  }
  ~StandIns() {
    for (std::size_t i = 0; i < saved.size(); ++i) klvap::Link(names[i], saved[i]);
  }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

 private:
  static constexpr const char* names[] = {"PrintAPChecks", "PrintAlignmentAPCheck", "GetCoPayee", "LimitLienWaivers"};
  std::vector<klvap::LinkedProcedure> saved;
};

// The real check printing onto a file printer in `root`/printed, the run files in
// `root`/appdata; checking account `account` prints format 9085.
struct FilePrinting {
  previewkit::ProcessPrinter saved;
  std::shared_ptr<klv::report::FilePrinter> printer;
  explicit FilePrinting(const fs::path& root, const std::string& account) {
    klvap::InstallReportFrameServices();
    fs::create_directories(root / "printed");
    fs::create_directories(root / "tmp");
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    printer = std::make_shared<klv::report::FilePrinter>((root / "printed").string(), "File", false);
    auto& p = previewkit::process_printer();
    saved = p;
    p.open = [pr = printer](const std::string&) -> std::unique_ptr<klv::report::Printer> {
      struct Shared : klv::report::Printer {
        std::shared_ptr<klv::report::FilePrinter> p;
        std::string name() const override { return p->name(); }
        bool makes_copies() const override { return p->makes_copies(); }
        int print_file(const std::string& f, const klv::report::PrintJob& j) override { return p->print_file(f, j); }
      };
      auto s = std::make_unique<Shared>();
      s->p = pr;
      return s;
    };
    APPDATAFOLDER = (root / "appdata").string();
    PREVIEWCHECKS = 0;
    GLBANK.clear();
    GLBK.Account = account;
    GLBK.BankName = "First Plains Bank";
    GLBK.BankAccount = "123456789";
    GLBK.RoutingNumber = "102000021";
    GLBK.CheckFormat = "9085";
    EXPECT_EQ(GLBANK.add(), 0) << GLBANK.error();
  }
  ~FilePrinting() {
    previewkit::process_printer() = saved;
    unsetenv("TMPDIR");
  }
  // The text of the per-check PDF of `check_number`, empty when there is none.
  static std::string check_text(const std::string& check_number) {
    const fs::path pdf = fs::path(klvap::checks::RunPdfFolder()) / ("Check #" + check_number + ".pdf");
    if (!fs::exists(pdf)) return {};
    std::string out;
    FILE* f = popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
    if (!f) return out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    pclose(f);
    return out;
  }
};

// The audit lines written, in order.
inline std::vector<POSTLOG_Record> audit_lines() {
  std::vector<POSTLOG_Record> out;
  POSTLOG.clear();
  if (POSTLOG.set(POSTLOG.KeyEntryID) == 0)
    while (POSTLOG.next() == 0) out.push_back(PLG);
  return out;
}

// The lien waiver rows, in record order.
inline std::vector<APLIEN_Record> lien_rows() {
  std::vector<APLIEN_Record> out;
  APLIEN.clear();
  if (APLIEN.set(APLIEN.KeyRecordID) == 0)
    while (APLIEN.next() == 0) out.push_back(APLW);
  return out;
}

}  // namespace instant_test
