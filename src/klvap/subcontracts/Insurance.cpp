// The insurance warnings of the subcontract forms: the subcontractor's policies and
// certificates, the questions about policies expiring or expired, the surcharge, the
// Insurance tab, and the vendor's important notes.
#include "klvap/subcontracts/Insurance.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/shared/FormControls.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/subcontracts/SubFormCommon.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::subcontracts {

using namespace klvap::window_names;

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

std::string Date2(klv::rt::Long d) { return clip(klv::rt::left(klv::rt::format(klv::rt::Value(d), "@d01"))); }
std::string Date4(klv::rt::Long d) { return clip(klv::rt::left(klv::rt::format(klv::rt::Value(d), "@d02"))); }

using form_controls::Beep;

bool Ask(const std::string& text, const char* title) {
  return klv::ui::message(text, title, MessageIcon::Exclamation, "&Yes|&No", 2) == 1;
}

void Tell(const std::string& text) { klv::ui::message(text, "Expiration Warning!", MessageIcon::Exclamation); }

std::vector<EXPIRE_Record> Certificates(klv::rt::ULong vendor) {
  return klv::db::rows(EXPIRE, EXPIRE.KeyVendorID, static_cast<klv::rt::Long>(vendor));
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

bool InsuranceSurcharged(const APVENDOR_Record& v) {
  if (v.WCompSurcharge != 0 || v.LiabSurcharge != 0) return true;
  for (const auto& c : Certificates(v.VendorID))
    if (c.Surcharge != 0) return true;
  return false;
}

InsuranceTab::InsuranceTab(klv::ui::WindowController& manager) : Certificates(manager, "?INSURANCELIST", EXPIRE) {}

klv::ui::Control& InsuranceTab::Build(klv::ui::Window& w, klv::ui::Control& sheet) {
  using klv::ui::ControlKind;
  auto& tab = w.add(ControlKind::Tab, "?INSURANCETAB", "&Insurance", &sheet);
  auto shown = [&](const char* equate, klv::rt::Ref r, const char* pict) {
    auto& c = w.add(ControlKind::Entry, equate, "", &tab).bind(r).pict(pict);
    c.read_only = true;
  };
  w.add(ControlKind::Prompt, "?INSEXPIRES:HEAD", "Expires", &tab);
  w.add(ControlKind::Prompt, "?INSSURCHARGE:HEAD", "Surcharge", &tab);
  w.add(ControlKind::Prompt, "?INSWCOMP:PROMPT", "Workers Comp", &tab);
  shown("?INSWCOMPEXPIRE", klv::rt::ref(WCompExpire), "@d1b");
  shown("?INSWCOMPSURCHARGE", klv::rt::ref(WCompSurcharge), "@n6.2~%~");
  w.add(ControlKind::Prompt, "?INSLIAB:PROMPT", "Liability", &tab);
  shown("?INSLIABEXPIRE", klv::rt::ref(LiabExpire), "@d1b");
  shown("?INSLIABSURCHARGE", klv::rt::ref(LiabSurcharge), "@n6.2~%~");
  w.add(ControlKind::List, "?INSURANCELIST", "", &tab)
      .list_format("100L(2)|M*~Insurance Type~@s20@52R(2)|M*~Expires~C(0)@d1b@44R(2)|M*~Surcharge~C(0)@s8@");
  Certificates.AddSortOrder(EXPIRE.KeyVendorID);
  Certificates.AddRange("EXP:VendorID", klv::rt::ref(VendorID));
  Certificates.AddResetField(klv::rt::ref(VendorID));
  if (!ListsVendorZero) Certificates.SetFilter("EXP:VendorID <> 0");
  Certificates.AddField("EXP:Document");
  Certificates.AddField("EXP:ExpireDate");
  Certificates.AddField(
      [] { return klv::rt::Value(clip(klv::rt::left(klv::rt::format(klv::rt::Value(EXP.Surcharge.dec()), "@n6.2"))) + "%"); });
  Certificates.GreenBarColour = GLO::ListBoxGreenBar;
  return tab;
}

void InsuranceTab::Place(klv::ui::Window& w) {
  const auto& tab = w.control("?INSURANCETAB");
  const int x = tab.x, y = tab.y;
  w.control("?INSEXPIRES:HEAD").place(x + 106, y + 22, 60, 10);
  w.control("?INSSURCHARGE:HEAD").place(x + 176, y + 22, 60, 10);
  w.control("?INSWCOMP:PROMPT").place(x + 10, y + 38, 90, 10);
  w.control("?INSWCOMPEXPIRE").place(x + 106, y + 36, 60, 12);
  w.control("?INSWCOMPSURCHARGE").place(x + 176, y + 36, 50, 12);
  w.control("?INSLIAB:PROMPT").place(x + 10, y + 54, 90, 10);
  w.control("?INSLIABEXPIRE").place(x + 106, y + 52, 60, 12);
  w.control("?INSLIABSURCHARGE").place(x + 176, y + 52, 50, 12);
  w.control("?INSURANCELIST").place(x + 10, y + 72, std::min(tab.width - 20, 230), tab.height - 80);
}

void InsuranceTab::Show(klv::ui::Window& w, const APVENDOR_Record& v) {
  const bool entered = v.VendorID != 0;
  WCompExpire = entered ? v.WCompExpire : 0;
  LiabExpire = entered ? v.LiabExpire : 0;
  WCompSurcharge = entered ? v.WCompSurcharge : klv::rt::Decimal<5, 2>();
  LiabSurcharge = entered ? v.LiabSurcharge : klv::rt::Decimal<5, 2>();
  VendorID = static_cast<klv::rt::Long>(v.VendorID);
  bool bold = false;
  if (entered) {
    bold = InsuranceSurcharged(v);
  } else if (ListsVendorZero) {
    APVENDOR_Record none{};
    bold = InsuranceSurcharged(none);
  }
  w.control("?INSURANCETAB").font_weight = bold ? 700 : 400;
}

void ShowImportantVendorNotes(klv::rt::ULong id) {
  if (id == 0) return;
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& note : klv::db::rows(NOTES, NOTES.KeyVendorID, id))
    if (note.RemindIn.str().find('A') != std::string::npos) shown.emplace_back(clip(note.Heading), note.Note.str());
  for (const auto& [heading, text] : shown)
    klv::ui::message(heading + "|" + clip(WrapNoteText(text)), "Important Vendor Note", "~bell.ico", "&OK");
}

}  // namespace klvap::subcontracts
