#include "klvap/subcontracts/Insurance.hpp"

#include <string>
#include <vector>

#include "klvap/subcontracts/SubFormCommon.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::subcontracts {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::MessageIcon;

namespace {

struct Policy {
  const klv::rt::Byte& on_file;
  const klv::rt::Long& expires;
  const klv::rt::Decimal<5, 2>& rate;
  const klv::rt::Text<1>& compliance;
  const char* name;  // "workers comp"
};

std::vector<Policy> Policies(const APVENDOR_Record& v) {
  return {{v.WCompFile, v.WCompExpire, v.WCompSurcharge, v.WCompCompliance, "workers comp"},
          {v.LiabFile, v.LiabExpire, v.LiabSurcharge, v.LiabCompliance, "general liability"},
          {v.ExLiabFile, v.ExLiabExpire, v.ExLiabSurcharge, v.ExLiabCompliance, "excess liability"},
          {v.AutoFile, v.AutoExpire, v.AutoSurcharge, v.AutoCompliance, "auto"}};
}

std::string Date2(klv::rt::Long d) { return clip(klv::rt::left(klv::rt::format(klv::rt::Value(d), "@d1"))); }
std::string Date4(klv::rt::Long d) { return clip(klv::rt::left(klv::rt::format(klv::rt::Value(d), "@d2"))); }

void Beep() {
  if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
}

bool Ask(const std::string& text, const char* title) {
  return klv::ui::message(text, title, MessageIcon::Exclamation, "&Yes|&No", 2) == 1;
}

void Tell(const std::string& text) { klv::ui::message(text, "Expiration Warning!", MessageIcon::Exclamation); }

std::vector<EXPIRE_Record> Certificates(klv::rt::ULong vendor) {
  const klv::abc::BufferGuard keep(EXP);
  std::vector<EXPIRE_Record> rows;
  EXPIRE.clear();
  EXP.VendorID = static_cast<klv::rt::Long>(vendor);
  if (EXPIRE.set(EXPIRE.KeyVendorID, EXPIRE.KeyVendorID) == 0)
    while (EXPIRE.next() == 0 && EXP.VendorID == static_cast<klv::rt::Long>(vendor)) rows.push_back(EXP);
  return rows;
}

}  // namespace

std::string RateText(const klv::rt::Decimal<5, 2>& rate) { return klv::rt::format_number(rate.dec()); }

void WarnInsuranceExpiring(const APVENDOR_Record& v, klv::rt::Date today) {
  if (v.WarnAdvance != 1) return;
  for (const Policy& p : Policies(v))
    if (p.on_file && today < p.expires && today >= p.expires - 30) {
      Beep();
      Tell(std::string("This subcontractor's ") + p.name + " insurance will expire " + Date2(p.expires) + ".||");
    }
  for (const auto& c : Certificates(v.VendorID))
    if (today < c.ExpireDate && today >= c.ExpireDate - 30) {
      Beep();
      Tell("This subcontractor's " + clip(c.Document) + "|will expire " + Date2(c.ExpireDate) + ".||");
    }
}

klv::rt::Real WarnInsuranceExpired(const APVENDOR_Record& v, klv::rt::Date today) {
  klv::rt::Real rate = 0;
  const std::string id = std::to_string(v.VendorID), name = clip(v.VendorName);
  for (const Policy& p : Policies(v)) {
    const std::string code = clip(p.compliance);
    const bool expired = p.on_file && p.expires != 0 && p.expires < today;
    const std::string what = p.name;
    if (code == "N") {
      if (Ask("Vendor " + id + " - " + name + "|This " + "subcontractor's " + what +
                  " insurance is non-compliant.||" + "Apply Insurance Surcharge rate of " + RateText(p.rate) +
                  "% to this invoice?",
              "Non Compliance Warning!"))
        rate += p.rate.to_double();
    } else if (code.empty() && expired && p.rate > 0) {
      Beep();
      std::string text;
      if (what == "workers comp")
        text = "Vendor " + id + " - " + name + "|This " + "subcontractor's workers comp insurance expired " +
               Date2(p.expires) + ".||" + "Apply Insurance Surcharge rate of " + RateText(p.rate) + "% to this invoice?";
      else if (what == "auto")
        text = "Vendor " + id + "  " + name + "|This " + "subcontractor's auto insurance expired " + Date2(p.expires) +
               ".||" + "|Apply surcharge rate of " + RateText(p.rate) + "% to this invoice?";
      else
        text = "Vendor " + id + "  " + name + "|This " + "subcontractor's " + what + " insurance expired " +
               Date2(p.expires) + ".||" + "|Apply Insurance Surcharge rate of " + RateText(p.rate) +
               "% to this invoice?";
      if (Ask(text, "Expiration Warning!")) rate += p.rate.to_double();
    } else if (code.empty() && expired && v.WarnInvoice) {
      Beep();
      Tell("Vendor " + id + "  " + name +
           (what == "workers comp" ? std::string("|This subcontractor's workers comp insurance has expired ")
                                   : "|This subcontractor's " + what + " insurance expired ") +
           Date2(p.expires) + ".||");
    }
  }
  for (const auto& c : Certificates(v.VendorID)) {
    const std::string code = clip(c.Compliance), document = clip(c.Document);
    if (code == "N") {
      if (Ask("Vendor " + id + " - " + name + "|This " + "subcontractor's " + document + " is non-compliant.||" +
                  "Apply Insurance Surcharge rate of " + RateText(c.Surcharge) + "% to this invoice?",
              "Non Compliance Warning!"))
        rate += c.Surcharge.to_double();
      continue;
    }
    if (!code.empty() || !c.Certificate || c.ExpireDate == 0 || !(c.ExpireDate < today)) continue;
    Beep();
    if (c.Surcharge > 0) {
      if (Ask("Vendor " + id + "  " + name + "|This subcontractor's " + document + " expired " + Date4(c.ExpireDate) +
                  "!||" + "|Apply surcharge rate of " + RateText(c.Surcharge) + "% to this invoice?",
              "Expiration Warning!"))
        rate += c.Surcharge.to_double();
    } else if (v.WarnInvoice) {
      Tell("Vendor " + id + "  " + name + "|This subcontractor's " + document + " expired " + Date4(c.ExpireDate) +
           "!||");
    }
  }
  return rate;
}

void ShowImportantVendorNotes(klv::rt::ULong id) {
  if (id == 0) return;
  const klv::abc::BufferGuard keep(NOTE);
  std::vector<std::pair<std::string, std::string>> shown;
  NOTES.clear();
  NOTE.VendorID = id;
  if (NOTES.set(NOTES.KeyVendorID, NOTES.KeyVendorID) == 0)
    while (NOTES.next() == 0 && NOTE.VendorID == id)
      if (NOTE.RemindIn.str().find('A') != std::string::npos) shown.emplace_back(clip(NOTE.Heading), NOTE.Note.str());
  for (const auto& [heading, text] : shown)
    klv::ui::message(heading + "|" + clip(WrapNoteText(text)), "Important Vendor Note", "~bell.ico", "&OK");
}

}  // namespace klvap::subcontracts
