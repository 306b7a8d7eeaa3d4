// The check register's working parts: the checks a saved format selects from the ledger
// (account, periods, check numbers as numbers or texts, vendor lists and tests), their
// order, the warning that the register may be inaccurate, and the printed and exported line
// values.
#include "klvap/reports/CheckRegister.hpp"

#include <algorithm>
#include <cctype>

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"
#include "siblings/klvmisc/USERDEFTEST.hpp"
#include "siblings/klvmisc/limit_lists.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using klv::rt::clip;

std::string register_trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

// The number a text begins with (after blanks): a sign, digits and one decimal point;
// 0 when it begins otherwise ("EFT3" is 0, "1500A" is 1500).
long double leading_number(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long double v = 0, scale = 1;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      if (point) {
        scale /= 10;
        v += (c - '0') * scale;
      } else {
        v = v * 10 + (c - '0');
      }
    } else {
      break;
    }
  }
  return negative ? -v : v;
}

// Texts compared as the record's fields are: padded with blanks to one length.
int compare_padded(const std::string& a, const std::string& b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool listed_vendor(klv::rt::ULong vendor) {
  const klv::abc::BufferGuard keep(LL);
  LIMLIST.clear();
  LL.LimitFile = "GLLimits";
  LL.LimitID = static_cast<klv::rt::Long>(GLL.LimitID);
  LL.LimitType = "VendorID";
  LL.NumericValue = static_cast<klv::rt::Long>(vendor);
  return LIMLIST.get(LIMLIST.KeyNumeric) == 0;
}

bool has_vendor_tests() {
  const klv::abc::BufferGuard keep(LL);
  LIMLIST.clear();
  LL.LimitFile = "GLLimits";
  LL.LimitID = static_cast<klv::rt::Long>(GLL.LimitID);
  LL.LimitType = "APVendorUD";
  if (LIMLIST.set(LIMLIST.KeyLimit, LIMLIST.KeyLimit) != 0 || LIMLIST.next() != 0) return false;
  return clip(LL.LimitFile) == "GLLimits" && LL.LimitID == static_cast<klv::rt::Long>(GLL.LimitID) &&
         clip(LL.LimitType) == "APVendorUD";
}

// Whether the row in GLT passes the format's tests after its account and period.
bool row_selected(bool vendorTests) {
  if (clip(GLT.JournalCode) != "A/P") return false;
  if (GLL.SelectedRef == 1 && (GLT.VendorID < GLL.RefFrom || GLT.VendorID > GLL.RefTo)) return false;
  if (GLL.SelectedRef == 2 && !listed_vendor(GLT.VendorID)) return false;
  if (vendorTests && GLT.VendorID != 0) {
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = GLT.VendorID;
    // A vendor that is not on file leaves the row in.
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0 &&
        !klvmisc::USERDEFTEST("APVendorUD", static_cast<klv::rt::Long>(GLL.LimitID), "GLLimits"))
      return false;
  }
  if (GLL.SelectedDates == 1 && (GLT.TransDate < GLL.DateFrom || GLT.TransDate > GLL.DateTo)) return false;
  if (GLL.SelectedChecks == 1 && !CheckNumberInRange(clip(GLT.CheckNo), clip(GLL.CheckFrom), clip(GLL.CheckTo)))
    return false;
  if (GLL.SkipInactive == 1 && GLT.VoidReference != 0) return false;
  return !clip(GLT.CheckNo).empty();
}

}  // namespace

bool IsNumericText(const std::string& s) {
  const std::string t = register_trimmed(s);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digit = false, point = false;
  for (; i < t.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(t[i])))
      digit = true;
    else if (t[i] == '.' && !point)
      point = true;
    else
      return false;
  }
  return digit;
}

bool CheckNumberInRange(const std::string& check, const std::string& from, const std::string& to) {
  if (IsNumericText(from) && IsNumericText(to)) {
    // Numeric bounds: a check number that is no number counts by the number it begins with.
    const long double n = leading_number(check);
    return n >= leading_number(from) && n <= leading_number(to);
  }
  return compare_padded(check, from) >= 0 && compare_padded(check, to) <= 0;
}

std::vector<CheckRegisterEntry> SelectRegisterChecks() {
  std::vector<CheckRegisterEntry> out;
  const bool vendorTests = has_vendor_tests();
  const klv::abc::BufferGuard keep(GLT);
  const std::string account = clip(GLL.AccountFrom);
  GLTRANS.clear();
  GLT.AccountNumber = GLL.AccountFrom;
  int err;
  if (GLL.SelectedFP == 1) {
    GLT.FiscalPeriod = GLL.FPFrom;
    err = GLTRANS.set(GLTRANS.KeyAccountFP, GLTRANS.KeyAccountFP);
  } else {
    err = GLTRANS.set(GLTRANS.KeyAccountNumber, GLTRANS.KeyAccountNumber);
  }
  if (err != 0) return out;
  while (GLTRANS.next() == 0) {
    if (clip(GLT.AccountNumber) != account) break;
    if (GLL.SelectedFP == 1 && GLT.FiscalPeriod > GLL.FPTo) break;
    const klv::abc::BufferGuard row(GLT);  // the tests read other files, never this one
    if (!row_selected(vendorTests)) continue;
    CheckRegisterEntry e;
    e.CheckNo = clip(GLT.CheckNo);
    e.SortKey = e.CheckNo;
    e.GLTRecordID = GLT.RecordID;
    e.CheckAmountCents = clip(GLT.DebitCredit) == "C" ? GLT.Amount.units() : -GLT.Amount.units();
    e.VoidReference = GLT.VoidReference;
    const bool known = std::any_of(out.begin(), out.end(), [&](const CheckRegisterEntry& o) {
      return o.GLTRecordID == e.GLTRecordID && o.SortKey == e.SortKey;
    });
    if (!known) out.push_back(std::move(e));
  }
  SortRegisterChecks(out);
  return out;
}

void SortRegisterChecks(std::vector<CheckRegisterEntry>& entries) {
  std::size_t longest = 0;
  for (const auto& e : entries) longest = std::max(longest, clip(e.SortKey).size());
  for (auto& e : entries) {
    e.SortKey = clip(e.SortKey);
    if (e.SortKey.size() < longest) e.SortKey.insert(0, longest - e.SortKey.size(), '0');
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CheckRegisterEntry& a, const CheckRegisterEntry& b) { return a.SortKey < b.SortKey; });
}

bool RegisterMayBeInaccurate(const std::vector<CheckRegisterEntry>& entries) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const auto& a = entries[i - 1];
    const auto& b = entries[i];
    if (a.SortKey != b.SortKey) continue;
    const bool checkAndVoid = (a.VoidReference != 0 && static_cast<klv::rt::ULong>(a.VoidReference) == b.GLTRecordID) ||
                              (b.VoidReference != 0 && static_cast<klv::rt::ULong>(b.VoidReference) == a.GLTRecordID);
    if (!checkAndVoid) return true;
  }
  return false;
}

RegisterLine RegisterLineOf(int retentionShare) {
  RegisterLine l;
  const std::string type = clip(API.Type);
  const std::int64_t paid = APIP.AmountPaid.units(), retained = APIP.RetentionPaid.units();
  if (type == "S" || type == "R") {
    l.Retention = retentionShare * (API.Retention.units() - API.RetentionBillingsApplied.units());
    l.Gross = paid + retained + l.Retention;
  } else {
    l.Trade = paid + APIP.DiscountTaken.units();
    l.Discount = APIP.DiscountTaken.units();
  }
  l.Net = paid + retained;
  return l;
}

std::vector<std::pair<klv::rt::Long, int>> RegisterRetentionShares(klv::rt::Long invoiceId) {
  struct Payment {
    klv::rt::Long id = 0;
    klv::rt::ULong row = 0;       // its ledger row
    bool onLedger = false;        // that row is on file: the payment is a check's line
    bool voided = false;          // its ledger row was voided
    klv::rt::ULong checkRow = 0;  // a reversal's: the ledger row of the check it takes back
    int share = 0;
  };
  std::vector<Payment> payments;
  {
    const klv::abc::BufferGuard keep(APIP);
    APINVPMT.clear();
    APIP.InvoiceID = invoiceId;
    if (APINVPMT.set(APINVPMT.KeyInvoiceID, APINVPMT.KeyInvoiceID) == 0)
      while (APINVPMT.next() == 0 && APIP.InvoiceID == invoiceId)
        if (APIP.Posted == 1) payments.push_back({APIP.RecordID, APIP.GLTID, false, false, 0, 0});
  }
  std::sort(payments.begin(), payments.end(), [](const Payment& a, const Payment& b) { return a.id < b.id; });
  {
    const klv::abc::BufferGuard keep(GLT);
    for (Payment& p : payments) {
      GLTRANS.clear();
      GLT.RecordID = p.row;
      if (p.row == 0 || GLTRANS.get(GLTRANS.KeyRecordID) != 0) continue;
      p.onLedger = true;
      if (GLT.VoidReference == 0) continue;
      // A check and its void name each other; the void is the later row.
      if (static_cast<klv::rt::ULong>(GLT.VoidReference) < GLT.RecordID)
        p.checkRow = static_cast<klv::rt::ULong>(GLT.VoidReference);
      else
        p.voided = true;
    }
  }
  // The first payment on a check shows the retention; when that check was voided, so does
  // the first payment whose check stands. A payment without a ledger row (one brought
  // over from before the books) is no check's line and shows nothing.
  bool first = true, standing = false;
  for (Payment& p : payments) {
    if (p.checkRow != 0 || !p.onLedger) continue;
    if (first || (!standing && !p.voided)) p.share = 1;
    first = false;
    standing = standing || !p.voided;
  }
  // Each reversal takes back what the payment it reverses showed: the n-th reversal of a
  // check on this invoice pairs with the check's n-th payment of it.
  std::vector<bool> paired(payments.size(), false);
  for (Payment& r : payments) {
    if (r.checkRow == 0) continue;
    for (std::size_t i = 0; i < payments.size(); ++i) {
      const Payment& p = payments[i];
      if (paired[i] || p.checkRow != 0 || p.row != r.checkRow) continue;
      paired[i] = true;
      r.share = -p.share;
      break;
    }
  }
  std::vector<std::pair<klv::rt::Long, int>> out;
  out.reserve(payments.size());
  for (const Payment& p : payments) out.emplace_back(p.id, p.share);
  return out;
}

std::vector<std::string> RegisterVendorFooterLines() {
  std::vector<std::string> out;
  if (GLL.SelectedRef == 1)
    out.push_back("Vendors from " + std::to_string(GLL.RefFrom) + " to " + std::to_string(GLL.RefTo));
  if (GLL.SelectedRef == 2) {
    std::string line = "Vendors:";
    const klv::abc::BufferGuard keep(LL);
    LIMLIST.clear();
    LL.LimitFile = "GLLimits";
    LL.LimitID = static_cast<klv::rt::Long>(GLL.LimitID);
    LL.LimitType = "VendorID";
    if (LIMLIST.set(LIMLIST.KeyLimit, LIMLIST.KeyLimit) == 0)
      while (LIMLIST.next() == 0) {
        if (clip(LL.LimitFile) != "GLLimits" || LL.LimitID != static_cast<klv::rt::Long>(GLL.LimitID) ||
            clip(LL.LimitType) != "VendorID")
          break;
        line += " " + std::to_string(LL.NumericValue);
      }
    out.push_back(klvmisc::CutListLine(line));
  }
  if (GLL.SkipInactive == 1) out.push_back("Excludes Voided Transactions");
  return out;
}

std::string RegisterExportAmount(std::int64_t cents) {
  return register_trimmed(klv::rt::format(klv::rt::Value(klv::rt::Dec::from_parts(cents, 2)), "@n-18.2"));
}

}  // namespace klvap
