// The check layout dispatch: the company block and the account's format, one pass per paper
// kind through the format's layout procedure, the run PDF cut into one file per check in
// record order, the voucher e-mail list, the check printer made current for the printing,
// and the files an earlier printing left.
#include "klvap/checks/run/PrintAPChecks.hpp"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "klvap/checks/CheckFormats.hpp"
#include "klvap/checks/CheckLayoutRun.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/PrintAP9020.hpp"
#include "klvap/checks/PrintAPCheckFM.hpp"
#include "klvap/checks/PrintAPCkCustom.hpp"
#include "klvap/checks/PrintAPLaser.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/InstantChecks.hpp"
#include "klvap/checks/run/SwapPaperWindow.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvap/pdf/PdfTools.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace klvap::checks {

namespace fs = std::filesystem;
using klv::rt::clip;
using klv::ui::MessageIcon;

namespace {

std::string upper_clip(std::string_view s) { return klv::rt::upper(clip(s)); }

// 2. The company block of the check faces.
void fill_company_texts() {
  using klvdata::SYS;
  CoName = upper_clip(SYS.CompanyName.str());
  CompanyAddress1 = upper_clip(SYS.Address1.str());
  CompanyAddress2 = upper_clip(SYS.Address2.str());
  CompanyCity = upper_clip(clip(SYS.City.str()).substr(0, 20));
  CompanyState = upper_clip(SYS.State.str());
  CompanyZipCode = clip(SYS.Zip.str());
  CompanyPhone = clip(SYS.Phone.str());
  CoLine1 = clip(CompanyAddress1.str());
  const std::string city_line =
      clip(CompanyCity.str()) + ", " + clip(CompanyState.str()) + "  " + clip(CompanyZipCode.str());
  const std::string phone_line = "PHONE  " + clip(CompanyPhone.str());
  if (!clip(CompanyAddress2.str()).empty()) {
    CoLine2 = clip(CompanyAddress2.str());
    CoLine3 = city_line;
    CoLine4 = phone_line;
  } else {
    CoLine2 = city_line;
    CoLine3 = phone_line;
    CoLine4 = "";
  }
}

// 4. Outside the check run the company's format, or the checking account's own.
void take_account_format() {
  using namespace klvdata;
  CheckFormat = clip(SYS.CheckFormat.str());
  CheckFormFile = clip(SYS.CheckFormFile.str());
  const klv::abc::BufferGuard keep(GLBK);
  GLBANK.clear();
  GLBK.Account = clip(ACCOUNTFIELD.str());
  if (GLBANK.get(GLBANK.KeyAccount) != 0) return;
  if (clip(GLBK.CheckFormat.str()).empty()) {
    GLBK.CheckFormat = "Default";
    if (GLBANK.put() != 0) klv::ui::message(GLBANK.error() + " Saving GLBank");
  }
  const std::string code = clip(GLBK.CheckFormat.str());
  if (code != "Default") CheckFormat = code;
}

// The run's APCPRINT rows in file order.
struct PrintedRecord {
  klv::rt::Long id = 0;
  std::string check_number;
  klv::rt::ULong vendor = 0;
};
std::vector<PrintedRecord> run_records() {
  using namespace klvdata;
  std::vector<PrintedRecord> out;
  for (const auto& r : klv::db::rows(APCPRINT, APCPRINT.KeyRunID, APCPrintRunID))
    out.push_back({r.RecordID, clip(r.CheckNumber.str()), r.VendorNumber});
  return out;
}

// The user-designed form leaves no print rows behind once its pages are cut: the run's
// own rows go (never the file, nor another run's rows).
void remove_run_records() {
  using namespace klvdata;
  const klv::abc::BufferGuard keep(APCP);
  for (const auto& r : run_records()) {
    APCPRINT.clear();
    APCP.RecordID = r.id;
    if (APCPRINT.get(APCPRINT.KeyRecordID) == 0) APCPRINT.remove();
  }
}

// The first voucher of each vendor goes on the e-mail list.
void list_voucher_email(klv::rt::ULong vendor, const std::string& file) {
  using namespace klvdata;
  for (const auto& row : VoucherEmailQueue)
    if (row.EQVendorID == vendor) return;
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = vendor;
  const bool found = APVENDOR.get(APVENDOR.KeyVendorID) == 0;
  if (!found) APVENDOR.clear();
  auto& q = VoucherEmailQueue;
  q.clear();
  q.buf.EQVendorID = vendor;
  std::string name = clip(APV.VendorName.str());
  std::erase(name, ',');
  q.buf.EQVendorName = name;
  q.buf.EQContact = clip(APV.Contact.str());
  q.buf.EQAddress = clip(APV.Email.str());
  const bool valid = clip(APV.Email.str()).find('@') != std::string::npos;
  q.buf.EQProblem = valid ? "Valid" : "Invalid";
  q.buf.EQOK = valid ? 1 : 0;
  q.buf.EQOK_Flag = valid ? 2 : 1;
  q.buf.EQPDFFileName = file;
  q.buf.EQPageRange = "1";
  q.add();
}

// The files CheckPdfQueue lists, gathered once: a look through the whole list for every
// check cut would grow with the square of the run.
std::set<std::string> listed_files() {
  std::set<std::string> out;
  for (const auto& row : CheckPdfQueue) out.insert(clip(row.CMQFileName.str()));
  return out;
}

// *Per-check PDF files*: one file per check, cut from the pass's run PDF. The pages must
// be the records' pages in record order, else nothing is cut and the user is told.
void split_run_pdf(const PassResult& pass, bool vouchers) {
  const std::vector<PrintedRecord> records = run_records();
  if (records.empty()) return;
  const std::string run_pdf = RunPdfName();
  klvdata::PDFFILENAME = run_pdf;
  bool matches = pass.pages == static_cast<klv::rt::Long>(records.size());
  if (matches && !pass.page_records.empty()) {
    for (std::size_t i = 0; matches && i < records.size(); ++i)
      matches = pass.page_records[i] == std::vector<klv::rt::Long>{records[i].id};
  }
  PdfTools source;
  source.OpenDocument(true, 0, "");
  std::error_code ec;
  if (matches) {
    matches = fs::is_regular_file(run_pdf, ec) && source.ReadDocument(false, true, "", run_pdf) == 0 &&
              source.GetPagesCount() == static_cast<int>(records.size());
  }
  if (!matches) {
    source.Release();
    klv::ui::message("The pages of " + fs::path(run_pdf).filename().string() + " do not match the " +
                         std::to_string(records.size()) + (vouchers ? " vouchers" : " checks") +
                         " printed, so no PDF file was made for each of them.|The printed " +
                         (vouchers ? "vouchers" : "checks") + " are not affected.",
                     "Check PDF Files", MessageIcon::Exclamation);
    return;
  }
  std::set<std::string> written;
  std::set<std::string> listed = listed_files();
  std::vector<std::string> refused;
  for (std::size_t n = 1; n <= records.size(); ++n) {
    const PrintedRecord& r = records[n - 1];
    const std::string file = CheckPdfFileName(vouchers, r.check_number);
    if (file.empty()) {
      refused.push_back(r.check_number);
      continue;
    }
    // Copies of one check share its number: its file is cut once, from its first page.
    if (!written.insert(file).second) continue;
    fs::remove(file, ec);
    PdfTools one;
    one.OpenDocument(true, 0, "");
    const bool ok = one.InsertPagesTo(source, -1, static_cast<int>(n), static_cast<int>(n)) == 0 &&
                    one.WriteDocument(false, file, -1, 2, false) == 0;
    one.Release();
    if (!ok) continue;
    if (listed.insert(file).second) {
      CheckPdfQueue.clear();
      CheckPdfQueue.buf.CMQFileName = file;
      std::string number = r.check_number;
      number.erase(0, number.find_first_not_of('0') == std::string::npos ? number.size()
                                                                          : number.find_first_not_of('0'));
      CheckPdfQueue.buf.CMQCheckNo = number;
      CheckPdfQueue.add();
    }
    if (vouchers) list_voucher_email(r.vendor, file);
  }
  source.Release();
  if (!refused.empty()) {
    std::string list;
    for (const auto& n : refused) list += (list.empty() ? "" : ", ") + ("\"" + n + "\"");
    klv::ui::message("No PDF file was made for check number " + list +
                         ": a check number that names a file may hold only letters, digits, \"-\" and \"_\".",
                     "Check PDF Files", MessageIcon::Exclamation);
  }
}

// What a printing of the check run keeps of the printings before it: only what belongs to
// the checks and vouchers printed properly (PaidQueue, after "No" to the question). Their
// files stay listed, their lines stay on the continuation sheets' queue and their vendors on
// the voucher e-mail list; every other entry goes (with its file), for the checks printed
// again take new numbers and bring their own. Anything else (an instant check, the sample)
// starts with none of it.
void keep_paid_checks_work(bool check_run) {
  std::set<std::string> keep, numbers;
  if (check_run) {
    for (const auto& p : PaidQueue) {
      std::string number = clip(p.PaidCheckNo.str());
      if (p.PaidEFT == 3 && number.rfind("EFT", 0) != 0) number = "EFT" + number;
      numbers.insert(number);
      const std::string file = CheckPdfFileName(p.PaidEFT == 3, number);
      if (!file.empty()) keep.insert(file);
    }
  }
  std::error_code ec;
  for (long i = static_cast<long>(CheckPdfQueue.records()); i >= 1; --i) {
    CheckPdfQueue.get(i);
    const std::string file = clip(CheckPdfQueue.buf.CMQFileName.str());
    if (keep.count(file)) continue;
    fs::remove(file, ec);
    CheckPdfQueue.del();
  }
  for (long i = static_cast<long>(VoucherEmailQueue.records()); i >= 1; --i) {
    VoucherEmailQueue.get(i);
    if (keep.count(clip(VoucherEmailQueue.buf.EQPDFFileName.str()))) continue;
    VoucherEmailQueue.del();
  }
  if (!check_run) return;
  for (long i = static_cast<long>(ContinuationQueue.records()); i >= 1; --i) {
    ContinuationQueue.get(i);
    if (numbers.count(clip(ContinuationQueue.buf.CheckNo.str()))) continue;
    ContinuationQueue.del();
  }
}

// Makes the check printer current for the printing and the user's printer current again
// afterwards.
struct CheckPrinterScope {
  std::string saved = previewkit::process_printer().destination;
  CheckPrinterScope() {
    const std::string printer = clip(klvdata::SYS.CheckPrinter.str());
    if (!printer.empty()) previewkit::process_printer().destination = printer;
  }
  ~CheckPrinterScope() {
    if (previewkit::process_printer().destination != saved) previewkit::process_printer().destination = saved;
  }
};

// The pass's print rows built (CreateAPCPrint): false when no print run could be had, or its
// rows not written. A check run that holds its writes (a company file) builds them in a
// transaction of their own, committed before the pages print, so that none stays open
// while they print; their run id goes into the note of the run under way, so that the rows
// of a run killed before its posting are removed as the next check window tells of it.
bool build_rows(int mode, klv::rt::Long instant_id) {
  if (!RunWritesHeld() || klv::db::in_transaction()) {
    CreateAPCPrint(mode, instant_id);
    // A run whose transaction went with its connection to the server wrote no row: it
    // prints nothing (its end says why), where its layout would read rows that are not there.
    return APCPrintRunID != 0 && (mode != CheckRunPrint || klv::db::connection_lost().empty());
  }
  klv::db::Transaction tx;
  (void)tx.begin(5, {&klvdata::APCPRINT});  // not had in time: each row is written on its own
  CreateAPCPrint(mode, instant_id);
  if (APCPrintRunID == 0) return false;
  NoteRunPrintRows(APCPrintRunID);
  if (tx.commit() != 0) {
    klv::ui::message("The checks could not be prepared for printing: " + WhyFileWorkFailed(), "Checks Not Printed",
                     MessageIcon::Exclamation);
    return false;
  }
  return true;
}

// One pass: the records built and printed by the format's layout procedure, then cut.
PrintChecksOutcome print_pass(int mode, klv::rt::Long instant_id) {
  const auto row = FindCheckFormat(CheckFormat.str());
  if (!row) {
    klv::ui::message("Check format selection is invalid");
    return PrintChecksOutcome::Failed;
  }
  const bool vouchers = clip(PrintPass.str()) == "Vouchers";
  PassResult result;
  if (row->procedure == LayoutProcedure::CheckFM) {
    const std::string file = clip(CheckFormFile.str());
    if (!FormFileExists(file)) {
      klv::ui::message("FormMaker filename: " + file + " does not exist.");
      return PrintChecksOutcome::Failed;
    }
    // A form made before the stub's continued note is told of it once, at its first check run.
    if (mode == CheckRunPrint) TellOfTheStubNoteOnce(file);
    const auto [folder, name] = SplitFormPath(file);
    if (name.size() > klv::report::FRB::FILENAME_SIZE || folder.size() > klv::report::FRB::SEARCHPATH_SIZE) {
      klv::ui::message("FormMaker filename: " + file + " is too long.");
      return PrintChecksOutcome::Failed;
    }
    // The stub holds what the form's own lines show, whatever the stub-lines setting says
    // (the rest go to the continuation sheet); a form that cannot be read is refused by its run.
    const int form_lines = CheckFormFileStubLines(file).value_or(std::min<int>(klvdata::SYS.FormStubLines, 17));
    StubLineCapacity = static_cast<klv::rt::Byte>(form_lines);
    SummaryStubLineCapacity = static_cast<klv::rt::Byte>(std::min(row->summary_lines, form_lines));
    StubNoteOnLastLine = 0;
    if (!build_rows(mode, instant_id)) return PrintChecksOutcome::Failed;  // the builder said why
    fill_company_texts();  // the builder keeps the company's own spelling for the waivers
    klv::report::FRB::REPORTSEARCHPATH = folder;
    klv::report::FRB::REPORTFILENAME = name;
    klv::report::FRB::REPORTEDITACTION = 0;
    result = PrintAPCheckFM();
  } else {
    StubLineCapacity = static_cast<klv::rt::Byte>(row->stub_lines);
    SummaryStubLineCapacity = static_cast<klv::rt::Byte>(row->summary_lines);
    StubNoteOnLastLine = row->note_on_last_line ? 1 : 0;
    if (!build_rows(mode, instant_id)) return PrintChecksOutcome::Failed;
    fill_company_texts();
    switch (row->procedure) {
      case LayoutProcedure::AP9020: result = PrintAP9020(); break;
      case LayoutProcedure::AP9021: result = PrintAP9021(); break;
      case LayoutProcedure::AP9022: result = PrintAP9022(); break;
      case LayoutProcedure::AP9022W: result = PrintAP9022W(); break;
      case LayoutProcedure::AP9024: result = PrintAP9024(); break;
      case LayoutProcedure::AP9025: result = PrintAP9025(); break;
      case LayoutProcedure::LaserBlank: result = PrintAPLaserBlank(); break;
      case LayoutProcedure::Custom: result = PrintAPCkCustom(); break;
      case LayoutProcedure::CustomQV: result = PrintAPCkCustomQV(); break;
      case LayoutProcedure::Laser: result = PrintAPLaser(); break;
      case LayoutProcedure::CheckFM: break;
    }
  }
  const bool has_records = !run_records().empty();
  // Pages that reached no printer did not print: the pass failed, as a missing form file does.
  if (result.outcome == PassOutcome::Failed) return PrintChecksOutcome::Failed;
  if (result.outcome == PassOutcome::Cancelled) return PrintChecksOutcome::Cancelled;
  if (has_records && result.outcome != PassOutcome::Completed) return PrintChecksOutcome::Cancelled;
  split_run_pdf(result, vouchers);
  if (row->procedure == LayoutProcedure::CheckFM) remove_run_records();
  return PrintChecksOutcome::Printed;
}

}  // namespace

std::string CheckPdfFileName(bool voucher, std::string_view check_number) {
  std::string number = clip(check_number);
  const auto first = number.find_first_not_of('0');
  number.erase(0, first == std::string::npos ? number.size() : first);
  if (!SafeCheckNumberForFile(number)) return {};
  std::string folder_text = RunPdfFolder();
  while (folder_text.size() > 1 && folder_text.back() == '/') folder_text.pop_back();
  const fs::path folder = fs::path(folder_text).lexically_normal();
  const fs::path file = (folder / ((voucher ? "Voucher #" : "Check #") + number + ".pdf")).lexically_normal();
  // The name stays in the folder, whatever the number held.
  if (file.parent_path() != folder) return {};
  return file.string();
}

PrintChecksOutcome PrintAPChecks(int mode) {
  using namespace klvdata;
  RegisterInstantCheckBuilders();
  const klv::abc::BufferGuard keep(SYS);
  // 1. The company record; the lists of the last printing.
  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
  keep_paid_checks_work(mode == CheckRunPrint);
  fill_company_texts();
  const CheckPrinterScope printer;
  klv::rt::Long instant_id = 0;
  if (mode != CheckRunPrint) {
    take_account_format();
    // The id is the whole part of the text ("2051.1" reads invoice 2051).
    const std::string filter = clip(REPORTFILTER.str());
    if (const auto id = klv::rt::Dec::parse(filter)) instant_id = static_cast<klv::rt::Long>(id->to_int64());
    // Taken here, once: the builders never read REPORTFILTER (the amount in words may use it).
    InstantSubcontractSummary = mode == InvoiceInstantPrint && filter.find(".1") != std::string::npos;
  }
  // Only the check run prints the lines its stubs cannot hold on continuation sheets.
  ContinuationSheetsFollow = mode == CheckRunPrint ? 1 : 0;
  // 6. The passes: checks, then vouchers.
  int checks = 1, voucher_checks = 0;
  if (mode == CheckRunPrint) {
    checks = 0;
    for (const auto& p : PayQueue) (p.PayEFT == 3 ? voucher_checks : checks) += 1;
  }
  // The paper of the vouchers is this printing's choice; a printing of the run again
  // without vouchers keeps the paper of those printed before (their numbers are their own
  // when it was plain paper, and the posting moves the account's numbers by it).
  if (mode != CheckRunPrint || voucher_checks > 0 || PaidQueue.records() == 0) VoucherPaperMark = "";
  // A run of vouchers only is one pass, still the vouchers pass ("Vouchers.pdf").
  std::vector<std::string> passes;
  if (voucher_checks == 0) passes = {"All"};
  else if (checks == 0) passes = {"Vouchers"};
  else passes = {"Checks", "Vouchers"};
  for (const auto& pass : passes) {
    PrintPass = pass;
    if (pass == "Vouchers") {
      VoucherPaper = "Check";
      EFTPaperWindow();
    }
    const PrintChecksOutcome outcome = print_pass(mode, instant_id);
    if (outcome != PrintChecksOutcome::Printed) return outcome;
    // Vouchers numbered on their own (plain paper) took their numbers: a printing of the
    // run again (after "No") goes on after them, never from the run's first voucher.
    if (mode == CheckRunPrint && pass == "Vouchers" && clip(VoucherPaperMark.str()) == "EFT")
      VoucherNumber = FirstCheck;
  }
  return PrintChecksOutcome::Printed;
}

void PrintAPChecks() {
  const int mode = static_cast<int>(klvdata::DECIMALVARIABLE.dec().to_int64());
  klvdata::GLOBALRESPONSE =
      PrintAPChecks(mode) == PrintChecksOutcome::Printed ? klvdata::RequestCompleted : klvdata::RequestCancelled;
}

void PrintAlignmentAPCheck() {
  struct Ends {
    ~Ends() { EndAPCPrintRun(); }  // the sample's work row and print run go with it
  } const ends{};
  PaperKind = "C";
  AlignmentMode = 1;
  SwapPaperWindow();
  PrintAPChecks(SamplePrint);
  PaperKind = "P";
  SwapPaperWindow();
  AlignmentMode = 0;
}

PrintChecksOutcome PrintInvoiceInstantCheck(klv::rt::ULong invoice_id, std::string_view account,
                                            bool subcontract_summary, int copies) {
  using namespace klvdata;
  REPORTFILTER = std::to_string(invoice_id) + (subcontract_summary ? ".1" : "");
  ACCOUNTFIELD = std::string(account);
  DISABLEPRINTFROMPREVIEW = 0;
  PrintChecksOutcome outcome = PrintChecksOutcome::Cancelled;
  for (int copy = 0; copy < std::max(1, std::min(copies, 3)); ++copy) outcome = PrintAPChecks(InvoiceInstantPrint);
  return outcome;
}

}  // namespace klvap::checks
