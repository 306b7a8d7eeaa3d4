#pragma once
// Invoices, purchase orders and payments of vendor 7 for the history lists' tests.
#include <functional>
#include <string>
#include <vector>

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"
#include "vendors_fixture_v2.hpp"

namespace histlists {

using namespace klvdata;

// An invoice of vendor 7; `edit` sets what the test needs besides id, number and status.
inline void add_invoice(klv::rt::Long id, const char* number, const char* status,
                        const std::function<void()>& edit = {}) {
  APINV.clear();
  API.InvoiceID = id;
  API.VendorID = 7;
  API.InvoiceNo = number;
  API.PayStatusFlag = status;
  if (edit) edit();
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
}

inline void add_po(klv::rt::ULong id, const char* number, klv::rt::Long issued, const char* job, const char* amount,
                   const char* reconciled, int attachments = 0) {
  POMASTER.clear();
  POM.POID = id;
  POM.VendorID = 7;
  POM.PONumber = number;
  POM.IssueDate = issued;
  POM.DefaultJob = job;
  POM.POAmount = std::string_view(amount);
  POM.AmountReconciled = std::string_view(reconciled);
  POM.Attachments = static_cast<klv::rt::Byte>(attachments);
  ASSERT_EQ(POMASTER.add(), 0) << POMASTER.error();
}

inline void add_payment(klv::rt::Long invoice, klv::rt::ULong transaction, const char* check, klv::rt::Long paid) {
  APINVPMT.clear();
  APIP.VendorID = 7;
  APIP.InvoiceID = invoice;
  APIP.GLTID = transaction;
  APIP.CheckNo = check;
  APIP.PaidDate = paid;
  APIP.AmountPaid = std::string_view("10.00");
  ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
}

// A column of a list, clipped, row by row.
inline std::vector<std::string> column(klv::ui::Window& w, const char* list, int c) {
  std::vector<std::string> out;
  auto& l = w.control(list);
  for (long r = 1; r <= l.row_count(); ++r) {
    std::string s = klv::rt::clip(l.cell(r, c));
    const auto a = s.find_first_not_of(' ');
    out.push_back(a == std::string::npos ? std::string() : s.substr(a));
  }
  return out;
}

// The highlighted row's cell, clipped.
inline std::string highlighted(klv::ui::Window& w, const char* list, int c) {
  auto& l = w.control(list);
  return l.selected >= 1 ? klv::rt::clip(l.cell(l.selected, c)) : std::string();
}

}  // namespace histlists
