// "Invoice Payment Selection": the searches by record number, vendor name, invoice number,
// job and open amount, walking from the row after the highlighted one.
#include "klvap/payments/APPaySelect_Window.hpp"

namespace klvap::pay_select {

// ---- searching --------------------------------------------------------------------------
// The rows after the highlighted one, wrapping, up to (not including) it; every row when
// none is highlighted.
std::vector<long> PaySelectWindow::walk() const {
  std::vector<long> out;
  const long n = s.Rows.records(), cur = Browse_selected();
  if (n == 0) return out;
  if (cur < 1 || cur > n) {
    for (long i = 1; i <= n; ++i) out.push_back(i);
    return out;
  }
  // With 5 rows and row 3 highlighted this gives 4, 5, 1, 2. With one row, itself highlighted, it
  // starts at its own end and gives nothing.
  for (long i = cur % n + 1; i != cur; i = i % n + 1) out.push_back(i);
  return out;
}

// Sets the list's highlight and s.Current together; commands read one or the other, so they must
// agree.
void PaySelectWindow::highlight(long n) {
  Browse().selected = n;
  s.Current = n;
  w.display();
}

void PaySelectWindow::StringSearch() {
  const std::string t = clip(SearchType);
  const std::string what = klv::rt::upper(clip(StringSearchField));
  LastSearchField() = 'S';
  const auto matches = [&](long n) {
    const auto& r = std::as_const(s.Rows).at(n);
    std::string col = t == "Invoice Number" ? r.SQInvoiceNo.str() : t == "Job ID" ? r.SQJobID.str()
                                                                                    : r.SQVendorName.str();
    // Compares the beginning of the column without regard to case: "smi" finds "Smith". An empty
    // search text matches the first row walked.
    return klv::rt::upper(col.substr(0, std::min(col.size(), what.size()))) == what;
  };
  for (long n : walk())
    if (matches(n)) {
      highlight(n);
      return;
    }
  // walk() leaves out the highlighted row, so it is tested last: when it is the sole match, the
  // search counts as successful.
  if (highlighted_matches(matches)) return;
  klv::ui::message(t == "Invoice Number" ? "Invoice not found" : t == "Job ID" ? "Job not found" : "Vendor not found");
  w.select("?StringSearchField");
}

// Looks for an exact open amount. Several invoices can share one, so each match is shown: Jump
// highlights it, Next goes on with the walk.
void PaySelectWindow::AmountSearch() {
  LastSearchField() = 'A';
  const auto matches = [&](long n) { return std::as_const(s.Rows).at(n).SQOpenAmount == AmountSearchField; };
  bool cancelled = false;
  for (long n : walk()) {
    const auto& r = std::as_const(s.Rows).at(n);
    if (!matches(n)) continue;
    const int a = klv::ui::message(
        "A matching invoice has been found:|          Vendor: " + std::to_string(r.SQVendorID) + " - " +
            clip(r.SQVendorName) + "|          Original Amount: $" + klv::rt::format_number(r.SQApprovedAmount) +
            "|          Open Amount: $" + klv::rt::format_number(AmountSearchField) +
            "|Do you wish to jump to this invoice?",
        "Invoice Found", MessageIcon::Question, "&Jump|&Next|&Cancel");
    if (a == 1) {
      highlight(n);
      return;
    }
    // Any answer other than Jump or Next ends the walk and also skips the test of the highlighted
    // row.
    if (a != 2) {
      cancelled = true;
      break;
    }
  }
  if (!cancelled && highlighted_matches(matches)) return;
  klv::ui::message("Invoice not found");
  w.select("?AmountSearchField");
}

// Looks for the exact invoice id, unlike the search by beginning in StringSearch, and jumps
// without asking.
void PaySelectWindow::NumberSearch() {
  LastSearchField() = 'N';
  const auto matches = [&](long n) { return std::as_const(s.Rows).at(n).SQInvoiceID == NumericSearchField; };
  for (long n : walk())
    if (matches(n)) {
      highlight(n);
      return;
    }
  if (highlighted_matches(matches)) return;
  klv::ui::message("Invoice not found");
  w.select("?NumericSearchField");
}

}  // namespace klvap::pay_select
