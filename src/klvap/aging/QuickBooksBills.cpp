// The QuickBooks bill export: the columns of each invoice's lines (quoted texts, dates
// mm/dd/yyyy, amounts without separators, empty for zero), the accounts by a line's detail
// type, the file written whole under a temporary name before it takes its place, and the
// warnings that name every line left without an account and every credit left out.
#include "klvap/aging/QuickBooksBills.hpp"

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/text_file.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::aging {

namespace {

using namespace klvap::window_names;
using klv::rt::Long;

// A text in double quotes, its trailing blanks removed and a quote inside it doubled (as
// CSV readers expect), so that a comma or a quote stays inside its column.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : clip(text)) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}
// The same, but nothing at all for a blank text.
std::string QuotedOrEmpty(const std::string& text) { return clip(text).empty() ? "" : Quoted(text); }

// mm/dd/yyyy with leading zeros; empty for no date.
std::string DateText(Long date) { return date == 0 ? "" : clip(klv::rt::format(klv::rt::Value(date), "@d02b")); }

// -1234.50: no separators, two places, no leading blanks; empty for zero.
template <class D>
std::string AmountText(const D& amount) {
  std::string s = klv::rt::format(klv::rt::Value(amount), "@n-_20.2b");
  s.erase(0, s.find_first_not_of(' '));
  return clip(s);
}

// The budget row of a job and cost code (the first of its cost types): its account.
bool JobAccount(const std::string& job, const std::string& code, std::string& account) {
  JCCOST.clear();
  JCC.JobID = job;
  JCC.EntryMask = code;
  JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType);
  if (JCCOST.next() != 0 || clip(JCC.JobID.str()) != clip(job) || clip(JCC.EntryMask.str()) != clip(code))
    return false;
  account = clip(JCC.GLAccount.str());
  return true;
}

// A distribution line's account by its detail type; false when it cannot be found (an
// unknown type, or a row that cannot be read). A row found may hold a blank account.
bool LineAccount(std::string& account) {
  const std::string type = clip(APD.DetailType.str());
  if (type == "G/L Account") {
    account = clip(APD.ControlAccount.str());
    return true;
  }
  if (type == "Job") return JobAccount(APD.JobID.str(), APD.CostCode.str(), account);
  if (type == "Equipment") {
    EQCOST.clear();
    std::string id = APD.EquipmentID.str();
    id.resize(10, ' ');
    EQC.RecordID = id + clip(APD.CostCategory.str());
    if (EQCOST.get(EQCOST.KeyRecordID) != 0) return false;
    account = clip(EQC.GLAccount.str());
    return true;
  }
  if (type == "Inventory") {
    INMASTER.clear();
    INM.ItemID = APD.ItemID;
    if (INMASTER.get(INMASTER.KeyItemID) != 0) return false;
    account = clip(INM.GLAccount.str());
    return true;
  }
  return false;
}

// Two bill numbers the other program would take for one: equal but for the case of
// letters and blanks around them.
bool SameBillNumber(const std::string& a, const std::string& b) {
  auto key = [](const std::string& t) {
    std::string k = clip(t);
    k.erase(0, k.find_first_not_of(' '));
    for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
  };
  return key(a) == key(b);
}

}  // namespace

std::string QuickBooksHeader() {
  return "*BillNo,*Supplier,*BillDate,*DueDate,Terms,Location,Memo,Account,LineDescription,*LineAmount,"
         "*LineTaxCode,LineTaxAmount,Currency";
}

QuickBooksBill QuickBooksLines() { return QuickBooksLines(clip(API.InvoiceNo.str())); }

QuickBooksBill QuickBooksLines(const std::string& bill_no) {
  if (static_cast<Long>(APV.VendorID) != static_cast<Long>(API.VendorID)) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(API.VendorID);
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) {
      APVENDOR.clear();  // no vendor: its name and terms stay blank
      APV.VendorID = static_cast<klv::rt::ULong>(API.VendorID);
    }
  }
  const std::string head = QuotedOrEmpty(bill_no) + "," + Quoted(APV.VendorName.str()) + "," +
                           DateText(API.InvoiceDate) + "," + DateText(API.DueDate) + "," +
                           Quoted(APV.DueTerms.str()) + ",," + QuotedOrEmpty(API.Description.str()) + ",";
  QuickBooksBill bill;
  const Long invoice = API.InvoiceID;
  if (clip(API.Type.str()) != "T") {
    // The job cost row of the invoice's job; without a job, the account of its own
    // distribution line (the first that has one).
    std::string account;
    if (!clip(API.JobID.str()).empty()) {
      if (!JobAccount(API.JobID.str(), API.CostCode.str(), account)) account.clear();
    } else {
      APDETAIL.clear();
      APD.InvoiceID = invoice;
      APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID);
      while (account.empty() && APDETAIL.next() == 0 && APD.InvoiceID == invoice)
        if (!LineAccount(account)) account.clear();
    }
    if (account.empty()) bill.without_account.push_back(1);
    bill.total = API.ApprovedAmount.dec();
    bill.lines.push_back(head + Quoted(account) + "," + QuotedOrEmpty(API.Description.str()) + "," +
                         AmountText(API.ApprovedAmount) + ",Exempt,,");
    return bill;
  }
  APDETAIL.clear();
  APD.InvoiceID = invoice;
  APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID);
  while (APDETAIL.next() == 0 && APD.InvoiceID == invoice) {
    std::string account;
    if (!LineAccount(account) || account.empty())
      bill.without_account.push_back(static_cast<int>(bill.lines.size()) + 1);
    bill.total += APD.TotalAmount.dec();
    // The line's amount before tax, its tax beside it: the tax is counted once.
    const klv::rt::Dec before_tax = APD.TotalAmount.dec() - APD.TaxAmount.dec();
    bill.lines.push_back(head + Quoted(account) + "," + QuotedOrEmpty(APD.Description.str()) + "," +
                         AmountText(before_tax) + "," + (APD.TaxAmount.is_zero() ? "Exempt" : "Taxable") + "," +
                         AmountText(APD.TaxAmount) + ",");
  }
  return bill;
}

void ExportQuickBooksBills(bool list_tab, const std::vector<klv::rt::ULong>& refs, klv::ui::Window* window) {
  if (!list_tab) {
    klv::ui::message("Please select the other tab before clicking the Export button.", "Wrong Tab",
                     MessageIcon::Information);
    return;
  }
  if (refs.empty()) {
    klv::ui::message("There are no invoices to export.", "No Invoices Listed", MessageIcon::Information);
    return;
  }
  const std::filesystem::path path = std::filesystem::path(clip(DATAPATH.str())) / QuickBooksBillsFile;
  bool written = false;
  std::vector<std::string> unread_invoices, without_account, credits, renumbered;
  std::set<klv::rt::ULong> exported;  // an invoice listed on several rows is one bill
  std::string last_bill;              // the bill number of the bill written last
  {
    klv::ui::WaitCursor busy;
    klv::db::TextFile file(1000);
    file.set_name(path);
    int rc = file.create();
    if (rc == 0) rc = file.open();
    if (rc == 0) rc = file.add(QuickBooksHeader());
    APV.VendorID = 0;
    for (const klv::rt::ULong ref : refs) {
      if (rc != 0) break;
      if (!exported.insert(ref).second) continue;
      APINV.clear();
      API.InvoiceID = static_cast<Long>(ref);
      if (APINV.get(APINV.KeyInvoiceID) != 0) {
        unread_invoices.push_back("#" + std::to_string(ref));
        continue;
      }
      const std::string label =
          clip(API.InvoiceNo.str()).empty() ? "#" + std::to_string(ref) : clip(API.InvoiceNo.str());
      // The other program takes consecutive lines of one bill number as one bill: a bill
      // whose number is that of the bill before it (another vendor's, or another invoice of
      // the vendor's) is written under its number and its reference.
      std::string number = clip(API.InvoiceNo.str());
      if (!number.empty() && SameBillNumber(number, last_bill)) number += "-" + std::to_string(ref);
      const QuickBooksBill bill = QuickBooksLines(number);
      if (bill.total.sign() < 0) {  // a credit: the bill layout has no place for it
        credits.push_back(label + " (" + AmountText(bill.total) + ")");
        continue;
      }
      if (!bill.lines.empty()) {  // a trade invoice without lines is no bill
        if (number != clip(API.InvoiceNo.str()))
          renumbered.push_back(label + " of " + clip(APV.VendorName.str()) + " as " + number);
        last_bill = number;
      }
      for (const std::string& line : bill.lines) {
        if (rc == 0) rc = file.add(line);
        written = true;
      }
      if (!bill.without_account.empty()) {
        std::string lines;
        for (const int n : bill.without_account) lines += (lines.empty() ? "" : ", ") + std::to_string(n);
        without_account.push_back(label + (bill.without_account.size() > 1 ? " lines " : " line ") + lines);
      }
    }
    if (rc != 0) {
      file.discard();
    } else {
      rc = file.close();
    }
    if (rc != 0) {
      klv::ui::message("The file " + path.string() + " could not be written: " + file.failure(), "Export to Quickbooks",
                       MessageIcon::Exclamation);
      return;
    }
  }
  auto joined = [](const std::vector<std::string>& items) {
    std::string list;
    for (const auto& n : items) list += (list.empty() ? "" : ", ") + n;
    return list;
  };
  if (!credits.empty())
    klv::ui::message("These invoices are credits (their total is below zero) and were left out of the bill file; "
                     "enter them in the other program as vendor credits:|" + joined(credits),
                     "Export to Quickbooks", MessageIcon::Exclamation);
  if (!without_account.empty())
    klv::ui::message("These lines were written without an account (their job cost, equipment cost or item record "
                     "has none, or could not be read); give each an account before the other program imports the "
                     "file:|" + joined(without_account),
                     "Export to Quickbooks", MessageIcon::Exclamation);
  if (!renumbered.empty())
    klv::ui::message("These bills have the number of the bill written before them, which the other program would "
                     "join them to; they were written under their number and their reference:|" + joined(renumbered),
                     "Export to Quickbooks", MessageIcon::Exclamation);
  if (!unread_invoices.empty())
    klv::ui::message("These invoices could not be read and were left out:|" + joined(unread_invoices),
                     "Export to Quickbooks", MessageIcon::Exclamation);
  if (!written) {
    klv::ui::message("No invoices were found for export.", "Nothing Exported", MessageIcon::Information);
    return;
  }
  OpenWithShell(window, path.string());
}

}  // namespace klvap::aging
