// The check print record: the work area turned into an APCPRINT row of the current run
// with its bank block, MICR line and amount in words, and its copy in APCHIST.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "klvap/checks/MicrLine.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvap/frame/DollarAmountInWords.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/NUM2WORDSFRENCH.hpp"

namespace klvap::checks {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;

namespace {

// The language of the amount in words, read once per build (see CheckLanguageForBuild).
std::optional<std::string> build_language;

std::string read_check_language() {
  const std::string file = clip(std::string(INIPATH.str())) + "/KLSetup.ini";
  return clip(klv::rt::getini("Brintacor Kelvora", "Check Language", "English", file).substr(0, 20));
}

// The fields of the record's line arrays, looked up once: stem, then slot.
const klv::db::Field& line_field(int stem, int n) {
  static const char* stems[] = {"Invoice", "Date", "Description", "Gross", "Discount",
                                "Retained", "NotPaid", "Backcharge", "NetAmount"};
  static const std::vector<const klv::db::Field*> fields = [] {
    std::vector<const klv::db::Field*> out;
    for (const char* stem : stems)
      for (int k = 1; k <= 17; ++k) out.push_back(APCPRINT.find_field(std::string(stem) + std::to_string(k)));
    return out;
  }();
  return *fields[static_cast<std::size_t>(stem * 17 + n - 1)];
}

enum class Stem { Invoice, Date, Description, Gross, Discount, Retained, NotPaid, Backcharge, NetAmount };

void set_line(Stem stem, int n, const klv::rt::Value& v) {
  line_field(static_cast<int>(stem), n).ref(APCPRINT.buffer()).set(v);
}

// The history's fields with the print record's field of the same name (its own key left
// out), looked up once.
const std::vector<std::pair<const klv::db::Field*, const klv::db::Field*>>& history_fields() {
  static const auto pairs = [] {
    std::vector<std::pair<const klv::db::Field*, const klv::db::Field*>> out;
    for (const auto& f : APCHIST.fields()) {
      if (f.name == "RecordID") continue;
      if (const klv::db::Field* source = APCPRINT.find_field(f.name)) out.emplace_back(&f, source);
    }
    return out;
  }();
  return pairs;
}

}  // namespace

void HoldCheckLanguage(bool hold) {
  if (hold) {
    build_language = read_check_language();
  } else {
    build_language.reset();
  }
}

void ClearCheckWork() { CheckWork = CheckWorkArea{}; }

void PutStubSlot(int slot, const StubLineRow& line) {
  CheckWork.Invoice[slot] = line.InvoiceNo;
  CheckWork.Date[slot] = line.Date;
  CheckWork.Description[slot] = line.Description;
  CheckWork.Gross[slot] = line.Gross;
  CheckWork.Discount[slot] = line.Discount;
  CheckWork.Retained[slot] = line.Retained;
  CheckWork.NotPaid[slot] = line.NotPaid;
  CheckWork.Backcharge[slot] = line.Backcharge;
  CheckWork.NetAmount[slot] = line.NetAmount;
}

void FillBankLines() {
  APCP.BankLine1 = "";
  APCP.BankLine2 = "";
  APCP.BankLine3 = "";
  APCP.BankLine4 = "";
  APCP.ABARouting = "";
  APCP.BankAccount = "";
  if (APCPrintMode == 1) {
    APCP.BankLine1 = "First Bogus Bank";
    APCP.BankLine2 = "123 Testcheck Lane";
    APCP.BankLine3 = "City, ST  99999";
    APCP.ABARouting = "123456780";
    APCP.BankAccount = "9999999";
    return;
  }
  const klv::abc::BufferGuard keep(GLBK);
  GLBANK.clear();
  GLBK.Account = clip(std::string(ACCOUNTFIELD.view()));
  if (GLBANK.get(GLBANK.KeyAccount) != 0) return;
  std::string lines[4] = {std::string(GLBK.BankName.view()), std::string(GLBK.BankAddress1.view()),
                          std::string(GLBK.BankAddress2.view()), {}};
  const std::string city = clip(std::string(GLBK.City.view()));
  const std::string tail = std::string(GLBK.State.view()) + "  " + clip(std::string(GLBK.Zip.view()));
  lines[3] = city.empty() ? tail : city + ", " + tail;
  // Close up: each of lines 1 to 3, when blank, takes the lines below it up once.
  auto blank = [](const std::string& s) { return clip(s).empty(); };
  for (int i = 0; i < 3; ++i) {
    if (!blank(lines[i])) continue;
    for (int j = i; j < 3; ++j) lines[j] = lines[j + 1];
    lines[3] = "";
  }
  APCP.BankLine1 = lines[0];
  APCP.BankLine2 = lines[1];
  APCP.BankLine3 = lines[2];
  APCP.BankLine4 = lines[3];
  APCP.ABARouting = GLBK.RoutingNumber;
  APCP.BankAccount = GLBK.BankAccount;
}

void CheckAmountInWords() {
  const std::string language = build_language ? *build_language : read_check_language();
  const Dec amount = PayQueue.buf.PayAmount;
  if (language == "English") {
    CheckWork.AmountInWords = DollarAmountInWords(amount, SYS.NonDollarCurrency != 0 ? 0 : 1);
  } else if (language == "French") {
    // The French words come through DECIMALVARIABLE and REPORTFILTER; both are the
    // caller's again afterwards.
    const auto saved_value = DECIMALVARIABLE;
    const auto saved_filter = REPORTFILTER;
    DECIMALVARIABLE = amount;
    klvmisc::NUM2WORDSFRENCH();
    CheckWork.AmountInWords = std::string(REPORTFILTER.view()).substr(0, 200);
    DECIMALVARIABLE = saved_value;
    REPORTFILTER = saved_filter;
  }
}

void WriteCheckRecord() {
  APCPRINT.clear();
  const std::string kind = clip(std::string(CheckWork.StubKind.view()));
  if ((kind == "T" && APV.ExpirationsOnStub == 0) || (kind == "S" && APV.ExpirationsOnSubStub == 0)) {
    Expiration1 = "";
    Expiration2 = "";
  }
  APCP.RunID = APCPrintRunID;
  APCP.Type = kind.substr(0, 1);
  APCP.CheckNumber = CheckWork.CheckNumber;
  APCP.LongCheckNumber = LongCheckNumber(CheckWork.CheckNumber.view());
  FillBankLines();
  APCP.MICRLine = MicrLine(clip(std::string(APCP.LongCheckNumber.view())), clip(std::string(APCP.ABARouting.view())),
                           clip(std::string(APCP.BankAccount.view())));
  APCP.CheckDate = CheckDate;
  APCP.TotalNetAmount = CheckWork.TotalNetAmount;
  APCP.TotalGross = CheckWork.TotalGross;
  APCP.TotalDiscount = CheckWork.TotalDiscount;
  APCP.TotalBackcharge = CheckWork.TotalBackcharge;
  APCP.TotalRetained = CheckWork.TotalRetained;
  APCP.TotalNotPaid = CheckWork.TotalNotPaid;
  APCP.VendorNumber = PayQueue.buf.PayVendorID;

  APCP.VendorName = CheckWork.VendorName;
  // The payee's name and address whole (the record holds the longest the work area builds):
  // the layouts fit them to their boxes, cut on a word at worst.
  APCP.VendorPrintName = CheckWork.VendorPrintName;
  APCP.Address1 = CheckWork.Address1;
  APCP.Address2 = CheckWork.Address2;
  APCP.Address3 = CheckWork.Address3;
  APCP.Address4 = CheckWork.Address4;
  APCP.AccountString = std::string(AccountString.view()).substr(0, 40);
  APCP.AccountStringCheckFace = std::string(AccountStringCheckFace.view()).substr(0, 40);
  APCP.AmountInWords = CheckWork.AmountInWords;
  APCP.CostCodeDescription = CheckWork.CostCodeDescription;
  APCP.JobID = JCH.JobID;
  APCP.JobRecordID = JCC.RecordID;
  APCP.JobString = CheckWork.JobString;
  APCP.Expiration1 = Expiration1;
  APCP.Expiration2 = Expiration2;

  APCP.OriginalBudget = CheckWork.OriginalBudget;
  APCP.ChangeOrders = CheckWork.ChangeOrders;
  APCP.CurrentContract = CheckWork.CurrentContract;
  APCP.PaymentSummary = CheckWork.PaymentSummary;
  APCP.DiscountTakenSummary = CheckWork.DiscountTakenSummary;
  APCP.RetainageSummary = CheckWork.RetainageSummary;
  APCP.BackchargeSummary = CheckWork.BackchargeSummary;
  APCP.TotalSummary = CheckWork.TotalSummary;
  APCP.Remainder = CheckWork.Remainder;
  APCP.RemainderAmount = CheckWork.RemainderAmount;
  for (int n = 1; n <= 17; ++n) {
    const int i = n - 1;
    set_line(Stem::Invoice, n, CheckWork.Invoice[i]);
    set_line(Stem::Date, n, CheckWork.Date[i]);
    set_line(Stem::Description, n, CheckWork.Description[i]);
    set_line(Stem::Gross, n, CheckWork.Gross[i].dec());
    set_line(Stem::Discount, n, CheckWork.Discount[i].dec());
    set_line(Stem::Retained, n, CheckWork.Retained[i].dec());
    set_line(Stem::NotPaid, n, CheckWork.NotPaid[i].dec());
    set_line(Stem::Backcharge, n, CheckWork.Backcharge[i].dec());
    set_line(Stem::NetAmount, n, CheckWork.NetAmount[i].dec());
  }
  if (PayQueue.buf.PayEFT != 0) APCP.AmountInWords = "*** Non-Negotiable Electronic Funds Transfer Voucher For:";
  if (APCPRINT.add() != 0) {
    // A check run whose connection to the database server was lost prints nothing: the
    // run's end tells it once, rather than a box for each check it could not write.
    if (APCPrintMode != CheckRunPrint || klv::db::connection_lost().empty())
      klv::ui::message(klv::db::error() + " Inserting APCPrint");
  } else {
    APCPrintRowsOwn.push_back(APCP.RecordID);
  }
  ++APCPrintRowsWritten;

  // The history copy: every field of the same name (the history's own key numbered anew).
  APCHIST.clear();
  for (const auto& [target, source] : history_fields()) {
    for (int e = 0; e < target->count && e < source->count; ++e) {
      target->ref(APCHIST.buffer(), e).set(source->ref(APCPRINT.buffer(), e).get());
    }
  }
  AddRunHistory();  // with the posting when the run holds its writes
}

}  // namespace klvap::checks
