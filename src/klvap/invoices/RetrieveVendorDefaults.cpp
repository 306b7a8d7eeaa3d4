// The trade invoice form: what a chosen vendor gives the invoice (terms dates, discount,
// accounts, pay type, province), and the vendor's warnings and important notes.
#include <string>
#include <vector>

#include "klvap/invoices/CalcDiscountExpires.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPInv_Form.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/Province.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::invoice_form {

using namespace klvap::window_names;

namespace {

bool ReadSystems() {
  SYSTEMS.clear();
  return SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
}

std::string d01(klv::rt::Long date) { return klv::rt::clip(klv::rt::format(klv::rt::Value(date), "@d01")); }

// The vendor's other documents with their expiry dates (the EXPIRE rows of the vendor in APV).
std::vector<EXPIRE_Record> VendorDocuments() {
  std::vector<EXPIRE_Record> rows;
  const klv::abc::BufferGuard keep(EXP);
  EXPIRE.clear();
  EXP.VendorID = static_cast<klv::rt::Long>(APV.VendorID);
  if (EXPIRE.set(EXPIRE.KeyVendorID, EXPIRE.KeyVendorID) == 0)
    while (EXPIRE.next() == 0 && EXP.VendorID == static_cast<klv::rt::Long>(APV.VendorID)) rows.push_back(EXP);
  return rows;
}

}  // namespace

// A note's text broken into lines: from the 50th character on, a blank at each 50-character
// step (or the first after it) becomes a line break.
std::string WrapNote(std::string text) {
  // Only the clipped text is broken: the blanks that fill the note's field are no places
  // for a line break (they made a box of empty lines).
  text = clip(text);
  std::size_t at = 49;
  while (at < text.size()) {
    if (text[at] == ' ') {
      text[at] = '|';
      at += 50;
    } else {
      ++at;
    }
  }
  return text;
}

void Form::RetrieveVendorDefaults() {
  if (AcceptAll) return;
  APVENDOR.clear();
  APV.VendorID = APIB.VendorID;
  if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) return;
  if (APV.DefaultInvoiceType == 2 &&
      klv::ui::message("The preferred invoice type for this vendor is a Subcontract Invoice. |Are you sure you want to "
                       "enter a Trade Invoice for this vendor?",
                       "Preferred Invoice Type Warning", MessageIcon::Question, "&Yes|&No", 2) != 1) {
    EnteredVendor = "";
    LocalVendorName = "";
    w_.display();
    w_.select("?ENTEREDVENDOR");
    return;
  }
  // The vendor name list keeps this vendor under its current name.
  {
    long found = 0;
    for (long i = 1; i <= klvap::VendorQueue.records(); ++i)
      if (klvap::VendorQueue.at(i).VQVendorID == APV.VendorID) found = i;
    if (found == 0) {
      klvap::VendorQueue.clear();
      klvap::VendorQueue.buf.VQVendorName = APV.VendorName;
      klvap::VendorQueue.buf.VQVendorID = APV.VendorID;
      klvap::VendorQueue.add();
      klvap::VendorQueue.sort(klv::rt::by(&klvap::VendorRow::VQVendorName));
    } else if (clip(klvap::VendorQueue.at(found).VQVendorName) != clip(APV.VendorName)) {
      klvap::VendorQueue.get(found);
      klvap::VendorQueue.buf.VQVendorName = APV.VendorName;
      klvap::VendorQueue.put();
      klvap::VendorQueue.sort(klv::rt::by(&klvap::VendorRow::VQVendorName));
    }
  }
  if (APV.Active == 0 && APIB.POID == 0)
    klv::ui::message(clip(APV.VendorName) + " has been marked inactive!", "Inactive Vendor Selected",
                     MessageIcon::Information);
  LocalVendorName = APV.VendorName;
  ReadSystems();
  ShowVendorBox();
  {
    const klv::abc::BufferGuard keep(ARS);
    ARSHIPTO.clear();
    const std::string id = clip(APV.DefaultRemitTo);
    APIB.RemitToID = 0;
    if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos && id.size() < 10) {
      ARS.RecordID = static_cast<klv::rt::ULong>(std::stoul(id));
      if (ARSHIPTO.get(ARSHIPTO.KeyRecordID) == 0 && ARS.VendorID == APV.VendorID) APIB.RemitToID = ARS.RecordID;
    }
  }
  DiscountRate = APV.DiscountRate.to_double();
  RetentionRate = APV.RetentionRate;
  APIB.HoldPayment = APV.HoldPayment;
  APIB.LineItemCheckStub = APV.LineItemCheckStub;
  APIB.APAccount = APV.APAccount;
  if (!clip(APV.CustomerAccount).empty() && APV.AccountOnCheck >= 2)
    APIB.Description = APV.CustomerAccount.str().substr(0, 50);
  else
    APIB.Description = "";
  if (clip(APIB.APAccount).empty()) APIB.APAccount = SYS.DefaultAPAccount;
  APIB.DueDate = invoices::TermsDate(clip(APV.DueType), APV.DueDays, APV.DueCutoff, APIB.InvoiceDate);
  CalcDiscountExpires();
  APIB.Terms = APV.DueTerms;
  if (SYS.VATaxPercent != 0) {
    APIB.VATaxPercent = SYS.VATaxPercent;
    if (APIB.ApprovedAmount != 0) {
      APIB.VATAXAMOUNT = (APIB.PreTaxAmount * klv::rt::Dec::from_double(APIB.VATaxPercent) / 100).round(2);
      invoices::MOD::RecalcPending = 1;
    }
  }
  if (clip(APIB.PSTPROVINCE).empty() && SYS.VATaxPercent != 0) {
    const std::string state = APV.State.str();
    if (CanadianProvince(state)) APIB.PSTPROVINCE = state;
  }
  const klv::rt::Byte before = APIB.Prepaid;
  switch (APV.DefaultPayType) {
    case 0:
    case 1: APIB.Prepaid = 0; break;
    case 2: APIB.Prepaid = 1; break;
    case 3: APIB.Prepaid = 2; break;
    default: break;
  }
  if (APIB.Prepaid != before) w_.post(klv::ui::Event::Accepted, "?APIB:PREPAID");
  SetTaxButtonTip();
  w_.display();
}

void Form::SetTaxButtonTip() {
  auto& b = w_.control("?CALCTAX");
  auto pct = [](double v) { return clip(klv::rt::format(klv::rt::Value(v), "@n10.3~%~")); };
  if (SYS.VATaxPercent != 0 || InCanada()) {
    b.tip = "Calculate GST at " + pct(SYS.VATaxPercent) + "\r" + "and PST at " + pct(PSTProvincePercent.to_double());
    b.hidden = false;
  } else if (APV.DefaultTax != 0) {
    b.tip = "Calculate sales \rtax at " + pct(APV.DefaultTax);
    b.hidden = false;
  } else {
    b.hidden = true;
  }
}

void Form::CalcDiscountExpires() {
  if (APV.DiscountDays == 0) return;
  const std::string type = clip(APV.DiscountType);
  if (type == "N" || type == "D")
    APIB.DiscountExpires = invoices::TermsDate(type, APV.DiscountDays, APV.DiscountCutoff, APIB.InvoiceDate);
  w_.display("?APIB:DISCOUNTEXPIRES");
}

void Form::CalcDiscount() {
  const klv::rt::Dec base = APIB.ApprovedAmount - APIB.NonDiscountable;
  APIB.Discount = (klv::rt::Dec::from_double(DiscountRate) / 100 * base).round(2);
  ShowDiscountTotals();
  w_.display("?APIB:DISCOUNT");
}

void Form::ShowDiscountTotals() {
  const bool on = APIB.Discount != 0;
  w_.control("?APIB:DISCOUNT:PROMPT:2").hidden = !on;
  w_.control("?APIB:DISCOUNT:2").hidden = !on;
  w_.display("?APIB:DISCOUNT:2");
}

void Form::ShowVendorNotes() {
  const klv::abc::BufferGuard keep(NOTE);
  std::vector<NOTES_Record> flagged;
  NOTES.clear();
  NOTE.VendorID = APIB.VendorID;
  if (NOTES.set(NOTES.KeyVendorID, NOTES.KeyVendorID) == 0)
    while (NOTES.next() == 0 && NOTE.VendorID == APIB.VendorID)
      if (NOTE.RemindFlags.str().find('A') != std::string::npos) flagged.push_back(NOTE);
  for (const auto& n : flagged)
    klv::ui::message(clip(n.Heading) + "|" + clip(WrapNote(n.Note.str())), "Important Vendor Note", "~bell.ico", "", 1);
}

void Form::WarnInsuranceExpired() {
  if (AcceptAll || APV.WarnInvoice != 1) return;
  const klv::rt::Long today = klv::rt::today();
  const std::string head = "Vendor " + std::to_string(APV.VendorID) + "  " + clip(APV.VendorName);
  auto warn = [&](const std::string& what, klv::rt::Long date) {
    if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
    klv::ui::message(head + what + d01(date) + "!", "Expiration Warning!", MessageIcon::Exclamation);
  };
  if (APV.WCompExpire > 0 && APV.WCompExpire < today)
    warn("|This vendor's workers comp insurance expired ", APV.WCompExpire);
  if (APV.LiabExpire > 0 && APV.LiabExpire < today)
    warn("|This vendor's general liability insurance expired ", APV.LiabExpire);
  if (APV.ExLiabFile && APV.ExLiabExpire < today)
    warn("|This vendor's general liability insurance expired ", APV.ExLiabExpire);
  if (APV.AutoFile && APV.AutoExpire < today) warn("|This vendor's general liability insurance expired ", APV.AutoExpire);
  for (const auto& r : VendorDocuments())
    if (r.ExpireDate > 0 && r.ExpireDate < today) warn("|This vendor's " + clip(r.Document) + " expired ", r.ExpireDate);
}

void Form::WarnInsuranceExpiring() {
  if (AcceptAll || APV.WarnAdvance != 1) return;
  const klv::rt::Long today = klv::rt::today();
  auto soon = [&](klv::rt::Long date) { return today < date && date - today <= 30; };
  auto warn = [&](const std::string& text) {
    if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
    klv::ui::message(text, "Expiration Warning!", MessageIcon::Exclamation);
  };
  if (soon(APV.WCompExpire)) warn("This vendor's workers comp |insurance will expire " + d01(APV.WCompExpire) + ".");
  for (klv::rt::Long d : {static_cast<klv::rt::Long>(APV.LiabExpire), static_cast<klv::rt::Long>(APV.ExLiabExpire),
                          static_cast<klv::rt::Long>(APV.AutoExpire)})
    if (soon(d)) warn("This vendor's liability |insurance will expire " + d01(d) + ".");
  for (const auto& r : VendorDocuments())
    if (soon(r.ExpireDate)) warn("This vendor's " + clip(r.Document) + "|will expire " + d01(r.ExpireDate) + ".");
}

}  // namespace klvap::invoice_form
