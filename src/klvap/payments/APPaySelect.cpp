// "Invoice Payment Selection": the window over the open posted invoices under the saved
// limits, the selecting commands in their transaction, the vendor insurance questions and
// Select All's report of skipped and warned vendors, and the hand payments.
#include "klvap/payments/APPaySelect.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/payments/GetHandcheckInfo.hpp"
#include "klvap/payments/PaySelectLimits.hpp"
#include "klvap/payments/PaySelectModule.hpp"
#include "klvap/payments/PaymentDialogs.hpp"
#include "klvap/payments/PaymentRights.hpp"
#include "klvap/payments/UpdateAPPaySelect.hpp"
#include "klvap/payments/UpdateAPPaymentLimits.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/LBFMT.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/PLAYTRAINING.hpp"

namespace klvap {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Long;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
using klv::ui::MessageIcon;
namespace Key = klv::ui::Key;

namespace {

std::string SetupIni() { return clip(INIPATH) + "/KLSetup.ini"; }

std::string date_text(klv::rt::Date d) { return klv::rt::format(klv::rt::Value(d), "@d01"); }
std::string amount_text(const PayAmount& v) {
  return klv::rt::format_text(klv::rt::Value(v), "@n12.2");
}

bool read_invoice(Long id, bool report) {
  APINV.clear();
  API.InvoiceID = id;
  if (APINV.get(APINV.KeyInvoiceID) == 0) return true;
  if (report) klv::ui::message(klv::db::error() + " Reading APInv Record");
  return false;
}

bool read_vendor(Long id) {
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(id);
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

// The vendor's bank data row (PRDDEP); false when it has none.
bool read_bank(Long vendor) {
  PRDDEP.clear();
  PRDD.VendorID = static_cast<klv::rt::ULong>(vendor);
  if (PRDDEP.set(PRDDEP.KeyVendorID, PRDDEP.KeyVendorID) != 0) return false;
  return PRDDEP.next() == 0 && PRDD.VendorID == static_cast<klv::rt::ULong>(vendor);
}

void reset_hand_payment() {
  auto& m = PaySelectModule();
  m.PaymentMethod = 0;
  m.HandCheckNumber = "";
  m.HandCheckDate = 0;
  m.HandCheckAccount = "";
}

// The transaction of the selecting commands: the writes happen whether or not it opened
// and are committed only when it did.
struct SelectionTransaction {
  klv::db::Transaction tx;
  bool open = false;
  SelectionTransaction() { open = tx.begin(5, {&APINV, &APDETAIL, &APINVPMT, &APDETPMT}) == 0; }
  void commit() {
    if (open) (void)tx.commit();
    open = false;
  }
};

// ---- vendor insurance ------------------------------------------------------------------

struct Insurance {
  const char* ask_prefix;
  const char* non_compliant_title;
  const char* expired_title;
  const char* notice_title;
  const char* collect_prefix;
  const char* collect_non_compliant_prefix;
  klv::rt::Byte file;
  klv::rt::Date expire;
  std::string compliance;
};

std::vector<Insurance> insurance_kinds() {
  return {
      {"The Workers Compensation Insurance for ", "Workers Comp Non-Compliant", "Workers Comp Expired",
       "Workers Comp Expiration Notice", "Workers Comp Insurance for ", "Workers Comp Insurance for ", APV.WCompFile,
       APV.WCompExpire, clip(APV.WCompCompliance)},
      {"The General Liability Insurance for ", "General Liability Non-Compliant", "General Liability Expired",
       "General Liability Expiration Notice", "General Liability Insurance for ", "General Liability Insurance for ",
       APV.LiabFile, APV.LiabExpire, clip(APV.LiabCompliance)},
      {"The Excess Liability Insurance for ", "Excess Liability Non-Compliant", "Excess Liability Expired",
       "Excess Liability Expiration Notice", "Excess Liability Insurance for ",
       "Excess General Liability Insurance for ", APV.ExLiabFile, APV.ExLiabExpire, clip(APV.ExLiabCompliance)},
      {"The Auto Insurance for ", "Auto Insurance Non-Compliant", "Auto Insurance Expired",
       "Auto Insurance Expiration Notice", "Auto Insurance for ", "Auto Insurance for ", APV.AutoFile, APV.AutoExpire,
       clip(APV.AutoCompliance)},
  };
}

std::vector<EXPIRE_Record> certificates(Long vendor) {
  std::vector<EXPIRE_Record> out;
  EXPIRE.clear();
  EXP.VendorID = vendor;
  if (EXPIRE.set(EXPIRE.KeyVendorID, EXPIRE.KeyVendorID) != 0) return out;
  while (EXPIRE.next() == 0 && EXP.VendorID == vendor) out.push_back(EXP);
  return out;
}

// Asks about the vendor's insurance (APV) before an invoice is selected; false when the
// user declines.
bool insurance_asked() {
  const auto today = klv::rt::today();
  const std::string name = clip(APV.VendorName);
  const std::string sure = "Are you certain you wish to select this invoice for payment?";
  auto ask = [&](const std::string& text, const std::string& title) {
    return klv::ui::message(text, title, MessageIcon::Question, "&Yes|&No", 2) == 1;
  };
  auto check = [&](const std::string& prefix, const std::string& nc, const std::string& ex, const std::string& no,
                   const std::string& compliance, bool onFile, klv::rt::Date expire, bool liability) {
    if (compliance == "N") return ask(prefix + name + "|is non-compliant.|" + sure, nc);
    if (!compliance.empty() || !onFile || expire == 0) return true;
    if (APV.WarnInvoice && expire < today && !ask(prefix + name + " expired on " + date_text(expire) + ".|" + sure, ex))
      return false;
    if (APV.WarnAdvance && expire >= today && expire < today + 30)
      klv::ui::message(prefix + name + " will expire on " + date_text(expire) + (liability ? "." : ".|"), no,
                       MessageIcon::Information);
    return true;
  };
  int n = 0;
  for (const auto& k : insurance_kinds()) {
    if (!check(k.ask_prefix, k.non_compliant_title, k.expired_title, k.notice_title, k.compliance, k.file != 0,
               k.expire, n == 1))
      return false;
    ++n;
  }
  for (const auto& c : certificates(static_cast<Long>(APV.VendorID))) {
    const std::string doc = clip(c.Document);
    if (!check("The " + doc + " for ", doc + " Non-Compliant", doc + " Expired", doc + " Expiration Notice",
               clip(c.Compliance), c.Certificate != 0, c.ExpireDate, false))
      return false;
  }
  return true;
}

struct VendorLine {
  Long vendor;
  std::string text;
};

// Select All's insurance checks: no question; the vendor's first reason becomes its one
// line among the skipped (false: the invoice is skipped) or the warned.
bool insurance_collected(std::vector<VendorLine>& skipped, std::vector<VendorLine>& warned) {
  const auto today = klv::rt::today();
  const Long vendor = static_cast<Long>(APV.VendorID);
  const std::string name = clip(APV.VendorName);
  auto has = [vendor](const std::vector<VendorLine>& v) {
    return std::any_of(v.begin(), v.end(), [vendor](const VendorLine& l) { return l.vendor == vendor; });
  };
  auto skip = [&](const std::string& text) {
    if (!has(skipped)) skipped.push_back({vendor, text});
    return false;
  };
  auto check = [&](const std::string& prefix, const std::string& ncPrefix, const std::string& compliance, bool onFile,
                   klv::rt::Date expire) {
    if (compliance == "N") return skip(ncPrefix + name + " is non-compliant");
    if (!compliance.empty() || !onFile || expire == 0) return true;
    if (APV.WarnInvoice && expire < today) return skip(prefix + name + " expired " + date_text(expire));
    if (APV.WarnAdvance && expire >= today && expire < today + 30 && !has(warned))
      warned.push_back({vendor, prefix + name + " will expire " + date_text(expire)});
    return true;
  };
  for (const auto& k : insurance_kinds())
    if (!check(k.collect_prefix, k.collect_non_compliant_prefix, k.compliance, k.file != 0, k.expire)) return false;
  for (const auto& c : certificates(vendor)) {
    const std::string prefix = clip(c.Document) + " for ";
    if (!check(prefix, prefix, clip(c.Compliance), c.Certificate != 0, c.ExpireDate)) return false;
  }
  return true;
}

std::string cut500(std::string s) { return s.size() > 500 ? s.substr(0, 500) : s; }

bool only_retention(const PaySelectRow& r) {
  return r.SQAmountSelected.is_zero() && r.SQOpenAmount.is_zero() && !r.SQOpenRetention.is_zero();
}

void add_job(PaySelection& s, const std::string& job) {
  if (job.empty()) return;
  if (std::find(s.NoteJobs.begin(), s.NoteJobs.end(), job) == s.NoteJobs.end()) s.NoteJobs.push_back(job);
}

// Select All's pass without questions; answers the skipped and warned vendors' lines.
void select_all_rows(PaySelection& s, long first, long last, bool hand, std::vector<VendorLine>& skipped,
                     std::vector<VendorLine>& warned) {
  auto& m = PaySelectModule();
  s.CoPayeeAnswers.clear();
  s.Disputed.clear();
  s.DataMismatchFound = 0;
  struct Pick {
    long row;
    Long invoice;
    klv::rt::Byte method;
  };
  std::vector<Pick> picks;
  const bool block = first != 0 && last != 0;
  const long from = block ? first : 1, to = block ? std::min<long>(last, s.Rows.records()) : s.Rows.records();
  // A vendor's notes and insurance are looked at once in a run: the notes are shown the
  // first time and the insurance gives the same answer for each of its invoices.
  std::map<Long, bool> insured;
  std::set<Long> noted;
  for (long n = from; n <= to; ++n) {
    s.Current = n;
    const PaySelectRow& r = s.Rows.at(n);
    if (noted.insert(r.SQVendorID).second) ShowImportantVendorNotes(s);
    const Long vendor = r.SQVendorID;
    auto known = insured.find(vendor);
    if (known == insured.end()) {
      read_vendor(vendor);
      known = insured.emplace(vendor, insurance_collected(skipped, warned)).first;
    }
    if (!known->second) continue;
    // Held as listed; the invoice read below tells whether it still is.
    if (r.SQHoldPayment != 0) continue;
    if (!hand) m.PaymentMethod = 0;
    picks.push_back({n, r.SQInvoiceID, m.PaymentMethod});
    add_job(s, clip(r.SQJobID));
  }
  SelectionTransaction tx;
  // The rows keep their places while the run selects.
  for (const auto& p : picks) {
    s.Current = p.row;
    if (!read_invoice(p.invoice, false) || API.HoldPayment != 0) continue;
    if (static_cast<Long>(APV.VendorID) != API.VendorID) read_vendor(API.VendorID);
    m.PaymentMethod = p.method;
    SelectInvoiceForPayment(s);
  }
  tx.commit();
}

// The lines of the skipped and warned vendors as Select All reports them.
std::vector<std::string> texts(const std::vector<VendorLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

// ---- the window ------------------------------------------------------------------------

struct PaySelectWindow : klv::ui::WindowController {
  klv::ui::Window w{"Invoice Payment Selection"};
  PaySelection s;
  klv::abc::QueueList<PaySelectRow> List{s.Rows};
  klv::rt::Text<16> SearchType{};
  klv::rt::Text<15> StringSearchField{};
  PayAmount AmountSearchField{};
  Long NumericSearchField = 0;
  klv::rt::Text<20> RecordCountDisplay{};
  PayAmount TotalSelected{}, TotalOpenAmount{}, TotalOpenRet{}, TotalAvailableDiscount{};
  klv::rt::Byte ForceDiscount = 0;
  klv::rt::Byte ColorCoding = 1;
  Long RestoreInvoiceID = 0;
  bool MoveDownAfterSelect = false;
  long BlockFirst = 0, BlockLast = 0;
  long LastHighlighted = 0;
  bool EFTHighlightedOnly = false;
  std::string DefaultFormat;

  klv::ui::Control& Browse() { return w.control("?Browse:1"); }

  static char& LastSearchField() {
    static char last = 0;
    return last;
  }

  void build() {
    using klv::rt::ref;
    w.help = "html/AP_Select_Invoices.htm";
    w.add(ControlKind::Prompt, "?SearchType:Prompt", "Search for:");
    w.add(ControlKind::DropList, "?SearchType")
        .bind(ref(SearchType))
        .choices(GENERIC ? "Record Number|Vendor Name|Invoice Number|Open Amount"
                         : "Record Number|Vendor Name|Invoice Number|Open Amount|Job ID");
    w.add(ControlKind::Entry, "?StringSearchField").bind(ref(StringSearchField)).pict("@s15");
    w.add(ControlKind::Entry, "?AmountSearchField").bind(ref(AmountSearchField)).pict("@n-14.2");
    w.add(ControlKind::Entry, "?NumericSearchField").bind(ref(NumericSearchField)).pict("@n_13");
    w.add(ControlKind::Button, "?Search", "Search (F3)").hot_key(Key::F3);
    w.add(ControlKind::String, "?RecordCount").bind(ref(RecordCountDisplay));
    auto& list = w.add(ControlKind::List, "?Browse:1")
                     .list_format(
                         "10C|*J@s1@10C|*J@s1@32R(2)|*~Rec~C(0)@n_13@"
                         "[26R(2)|M*~ID~C(0)@n_6@92L(2)|M*~Name~C(0)@s30@10C|*J@s1@](128)|~Vendor~C"
                         "56L(2)|M*~Invoice #~C(0)@s30@"
                         "[34C|*~Invoice~C(0)@d1b@34C|*~Due~C(0)@d1b@34C|*~Discount~C(0)@d1b@](102)|~Dates~C"
                         "56L(2)|M*~Job~C(0)@s30@48R(2)|M*~Open Amt.~C(0)@n-14.2b@48R(2)|M*~Open Ret.~C(0)@n-14.2b@"
                         "44R(2)|M*~Discount~C(0)@n-14.2b@48R(2)|*~Selected~C(0)@n-14.2b@");
    list.icons = {"~Checkoff.ico", "~Partial.ico", "~Full.ico",     "~eft.ico",   "~check.ico",
                  "~cc.ico",       "~fulleft.ico", "~multiple.ico", "~attach.ico"};
    List.Attach(list);
    List.SetColumnIcon(1, [](const PaySelectRow& r) { return r.SQFlag_Icon; });
    List.SetColumnIcon(2, [](const PaySelectRow& r) { return r.SQAttachments_Icon; });
    List.SetColumnIcon(6, [](const PaySelectRow& r) { return r.SQVendorEFT_Icon; });
    List.SetRowColours([](const PaySelectRow& r, long n) {
      klv::abc::CellColours c;
      c.normal_fg = r.TextColour;
      c.selected_fg = r.SelectedTextColour;
      if (n % 2 == 1) c.normal_bg = GLO::ListBoxGreenBar;
      return c;
    });
    list.alert(Key::Space);
    list.alert(Key::MouseRight);
    list.alert(Key::MouseLeft2);
    list.alert(Key::ShiftMouseLeft);
    w.add(ControlKind::Button, "?SendTo").tip = "Send List Contents To...";
    w.control("?SendTo").icon = "sendto.ico";
    w.add(ControlKind::Button, "?ResetList").tip = "Reset column widths";
    w.control("?ResetList").icon = "reset.ico";
    auto& hi = w.add(ControlKind::Group, "?HighlightedGroup", "Highlighted Invoice");
    w.add(ControlKind::Button, "?PayInFullButton", "&Select", &hi);
    w.add(ControlKind::Button, "?DeselectButton", "&Deselect", &hi);
    w.add(ControlKind::Button, "?SelectHandCheck", "&Record Hand Payment", &hi);
    w.add(ControlKind::Button, "?EFT", "E&FT", &hi);
    w.add(ControlKind::Button, "?Change", "&Partial Payments / Other Options", &hi);
    auto& all = w.add(ControlKind::Group, "?DisplayedGroup", "Displayed Invoices");
    w.add(ControlKind::Button, "?PayAllButton", "Select &All", &all);
    w.add(ControlKind::Button, "?DeselectAllButton", "D&eselect All", &all);
    w.add(ControlKind::Button, "?ChangeLimitsButton", "&Change Limits");
    w.add(ControlKind::Button, "?ClearLimitsButton", "C&lear Limits");
    w.add(ControlKind::Prompt, "?AllPrompt", "Browse Includes All Open Invoices");
    w.add(ControlKind::Prompt, "?LimitedPrompt", "Records Have Been Limited Using Change Limits Button");
    w.add(ControlKind::Prompt, "?TotalsPrompt", "Totals:").under_list = "?Browse:1";
    w.control("?TotalsPrompt").under_column = 11;
    w.add(ControlKind::String, "?TotalOpenAmount").bind(ref(TotalOpenAmount)).pict("@n-14.2");
    w.add(ControlKind::String, "?TotalOpenRet").bind(ref(TotalOpenRet)).pict("@n-14.2");
    w.add(ControlKind::String, "?TotalAvailableDiscount").bind(ref(TotalAvailableDiscount)).pict("@n-14.2");
    w.add(ControlKind::String, "?TotalSelected").bind(ref(TotalSelected)).pict("@n-14.2");
    for (auto [equate, column] : {std::pair{"?TotalOpenAmount", 12}, {"?TotalOpenRet", 13},
                                  {"?TotalAvailableDiscount", 14}, {"?TotalSelected", 15}}) {
      w.control(equate).under_list = "?Browse:1";
      w.control(equate).under_column = column;
    }
    w.add(ControlKind::Prompt, "?PartialPrompt", "*Partially Paid");
    w.add(ControlKind::Check, "?ForceDiscount", "Take Discounts Regardless of Expiration Date")
        .bind(ref(ForceDiscount));
    w.add(ControlKind::Check, "?ColorCoding", "Color code by due date").bind(ref(ColorCoding));
    auto legend = [&](const char* equate, const char* text, Long colour) {
      auto& p = w.add(ControlKind::Prompt, equate, text);
      p.font_colour = colour;
    };
    legend("?OnHoldPrompt", "On Hold", PayRed);
    legend("?OverduePrompt", "Overdue", PayGreen);
    legend("?DueSoonPrompt", "Due Next 10 Days", PayBlue);
    w.add(ControlKind::Button, "?View", "&View Detail for Highlighted Invoice");
    w.add(ControlKind::Button, "?ViewIconLegendButton", "View Legend of Payment Icons");
    auto& hold = w.add(ControlKind::Button, "?PlacePaymentHold");
    hold.icon = "redlist.ico";
    hold.tip = "Place highlighted invoice on payment hold";
    auto& release = w.add(ControlKind::Button, "?RemovePaymentHold");
    release.icon = "grnlist.ico";
    release.tip = "Remove payment hold";
    w.add(ControlKind::Button, "?PrintChecks", "Print Checks/Post Hand Payments Now");
    w.add(ControlKind::Button, "?PrintListing", "Print Ready to Pay List").alert(Key::MouseRight);
    auto& training = w.add(ControlKind::Button, "?Training");
    training.icon = "video.ico";
    training.tip = "Play training video";
    w.add(ControlKind::Button, "?Close", "Close").hot_key(Key::F10);
    w.add(ControlKind::Button, "?Help", "Help");
    window = &w;
  }

  Level Init() override {
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "APPaySelect";
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    s.Generic = GENERIC != 0;
    s.FirstPageLoaded = [this] {
      if (w.is_open()) w.display("?Browse:1");
    };
    build();
    RestorePosition = PRESERVEWINDOWLOCATIONS != 0;
    SavePosition = PRESERVEWINDOWLOCATIONS != 0;
    load_list_format();
    ColorCoding = klv::rt::IniFile(SetupIni()).get("Brintacor Kelvora", "PaySelectColorCoding", "1") == "0" ? 0 : 1;
    s.ColorCoding = ColorCoding;
    show_legend();
    s.RemindedVendors.clear();
    w.control("?RecordCount").hidden = GLO::RecordCounts == 0;
    SearchType = "Record Number";
    show_search_field();
    ForceDiscount = PaySelectModule().ForceDiscount;
    reload();
    s.SortColumn = 5;
    s.SortDescending = false;
    SortPaySelectList(s, 5, false, true, 0);
    show_sort();
    Open();
    return Level::Benign;
  }

  // The list's format as this user left it, when window places are kept.
  void load_list_format() {
    auto& list = Browse();
    DefaultFormat = list.format_text();
    if (!PRESERVEWINDOWLOCATIONS) {
      w.control("?ResetList").hidden = true;
      return;
    }
    LBFMT.clear();
    LBF.UserID = USERID;
    LBF.ListBox = "APPaySelect";
    if (LBFMT.get(LBFMT.KeyUserListBox) == 0 && clip(LBF.Format) != DefaultFormat) {
      list.set_format(clip(LBF.Format));
      list.format.columns[4].header = "Name";
    }
  }
  void save_list_format() {
    if (!PRESERVEWINDOWLOCATIONS) return;
    LBFMT.clear();
    LBF.UserID = USERID;
    LBF.ListBox = "APPaySelect";
    const bool found = LBFMT.get(LBFMT.KeyUserListBox) == 0;
    LBF.Format = Browse().format_text();
    if (found ? LBFMT.put() != 0 : LBFMT.add() != 0)
      klv::ui::message(LBFMT.error() + (found ? " Saving LBFmt" : " Inserting LBFmt"));
  }

  // ---- showing ---------------------------------------------------------------------------
  void show_legend() {
    w.control("?OverduePrompt").hidden = !ColorCoding;
    w.control("?DueSoonPrompt").hidden = !ColorCoding;
  }
  void show_search_field() {
    const std::string t = clip(SearchType);
    w.control("?NumericSearchField").hidden = t != "Record Number";
    w.control("?AmountSearchField").hidden = t != "Open Amount";
    w.control("?StringSearchField").hidden = t == "Record Number" || t == "Open Amount";
  }
  void show_totals() {
    TotalSelected = s.TotalSelected;
    TotalOpenAmount = s.TotalOpenAmount;
    TotalOpenRet = s.TotalOpenRet;
    TotalAvailableDiscount = s.TotalAvailableDiscount;
    RecordCountDisplay = s.RecordCountDisplay;
  }
  void show_sort() {
    auto& cols = Browse().format.columns;
    for (int c = 1; c <= static_cast<int>(cols.size()); ++c) {
      const std::string h = PaySelectHeader(s, c);
      if (!h.empty() || c == 11) cols[static_cast<std::size_t>(c - 1)].header = h;
    }
    if (s.Generic && cols.size() >= 13) cols[12].header = "";
    Browse().selected = s.Current;
    show_totals();
    if (w.is_open()) w.display();
  }
  void reload() {
    LoadPaySelectList(s);
    w.control("?LimitedPrompt").hidden = !s.LimitsSet;
    w.control("?AllPrompt").hidden = s.LimitsSet;
    w.control("?PartialPrompt").hidden = !s.PostedPaymentFound;
  }
  void reload_sorted(Long restore) {
    reload();
    SortPaySelectList(s, s.SortColumn, false, true, restore);
    show_sort();
  }
  Long highlighted_id() {
    s.Current = Browse().selected;
    auto* r = s.Row();
    return r ? r->SQInvoiceID : 0;
  }
  void after_refresh() {
    show_totals();
    w.display();
  }
  void return_focus(bool moveDown) {
    const char last = LastSearchField();
    if (last == 'A') w.select("?AmountSearchField");
    else if (last == 'N') w.select("?NumericSearchField");
    else if (last == 'S') w.select("?StringSearchField");
    else if (moveDown && MoveDownAfterSelect) {
      MoveDownAfterSelect = false;
      w.select("?Browse:1");
      w.press_key(Key::Down);
    } else {
      w.select("?Browse:1");
    }
  }

  // ---- commands ---------------------------------------------------------------------------
  PaySelectRow* current_row() {
    s.Current = Browse().selected;
    return s.Row();
  }

  void Select() {
    auto* r = current_row();
    if (!r || !MaySelectPayments()) return;
    auto& m = PaySelectModule();
    m.ForceDiscount = ForceDiscount;
    if (!GENERIC) RemindOutstandingLienWaiver(s, r->SQVendorID);
    {
      klv::ui::WaitCursor busy;
      s.MultiMode = 0;
      reset_hand_payment();
      read_invoice(r->SQInvoiceID, true);
      read_vendor(API.VendorID);
      ShowImportantVendorNotes(s);
    }
    if (!insurance_asked()) return;
    if (!API.NotApproved.is_zero() &&
        klv::ui::message("This invoice has a disputed amount of " + amount_text(API.NotApproved) +
                             ".|Are you certain you wish to select the invoice|for payment in full?",
                         "Select Despite Disputed Amount?", MessageIcon::Question, "&Yes|&No", 2) != 1)
      return;
    if (API.HoldPayment == 1) {
      held_notice();
      return;
    }
    if (no_amounts()) {
      if (klv::ui::message("This invoice has no amounts, and does not |currently affect the A/P Aging.||Would you "
                           "like to mark this invoice as paid, |thus removing it from Payment Selection and |Aging "
                           "lists?",
                           "Mark Invoice Paid?", MessageIcon::Question, "&Yes|&No") == 1) {
        API.PayStatusFlag = "P";
        if (APINV.put() != 0) klv::ui::message(klv::db::error() + " Saving APInv");
        s.Rows.get(s.Current);
        s.Rows.del();
        CountPaySelectRows(s);
        s.Current = std::min<long>(s.Current, s.Rows.records());
        Browse().selected = s.Current;
        after_refresh();
      }
      return;
    }
    if (!clip(API.JobID).empty()) {
      s.NoteJobs = {clip(API.JobID)};
      ShowImportantJobNotes(s);
    }
    if (only_retention(*r)) {
      if (klv::ui::message("Do you wish to select the retention amount of the |highlighted invoice for payment?",
                           "Select Retention for Payment?", MessageIcon::Question, "&Yes|&No") != 1)
        return;
      SelectionTransaction tx;
      SelectRetentionForPayment(s);
      tx.commit();
    } else {
      SelectionTransaction tx;
      SelectInvoiceForPayment(s);
      tx.commit();
    }
    RefreshPaySelectRow(s);
    after_refresh();
    return_focus(true);
  }

  static bool no_amounts() {
    return API.DiscountTaken.is_zero() && API.Discount.is_zero() && API.Retention.is_zero() &&
           API.ApprovedAmount.is_zero() && API.RetentionBillingsApplied.is_zero() &&
           API.RetentionToBePosted.is_zero() && API.DiscountToBePosted.is_zero() && API.PreTaxAmount.is_zero() &&
           API.Payments.is_zero() && API.PendingPayments.is_zero();
  }

  void held_notice() {
    if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
    if (!clip(API.HoldReason).empty())
      klv::ui::message("This invoice is currently held for the following reason:||" + clip(API.HoldReason) +
                           "||The invoice cannot be selected for payment at this time.|In order to release the hold "
                           "on this invoice, click the|'Partial Payments / Other Options' button.",
                       "Invoice Held!", MessageIcon::Exclamation);
    else
      klv::ui::message("This invoice is currently held and cannot be selected for|payment.  In order to release the "
                       "hold on this invoice,|click the 'Partial Payments / Other Options' button.",
                       "Invoice Held!", MessageIcon::Exclamation);
  }

  void held_by_vendor_notice() {
    klv::ui::message("This invoice from " + clip(APV.VendorName) +
                     " is currently |being held and cannot be selected for payment.|In order to release the hold on "
                     "this invoice, click the |'Partial Payments / Other Options' button.",
                     "Invoice Held!");
  }

  void Deselect() {
    auto* r = current_row();
    if (!r || !MaySelectPayments()) return;
    {
      klv::ui::WaitCursor busy;
      read_invoice(r->SQInvoiceID, true);
      SelectionTransaction tx;
      DeselectInvoiceForPayment(s);
      tx.commit();
    }
    RefreshPaySelectRow(s);
    after_refresh();
    return_focus(true);
  }

  // Runs the routine the row calls for (its retention, else in full) in the transaction.
  void select_chosen(const PaySelectRow& r) {
    SelectionTransaction tx;
    if (only_retention(r)) SelectRetentionForPayment(s);
    else SelectInvoiceForPayment(s);
    tx.commit();
  }

  void HandPayment() {
    auto* r = current_row();
    if (!r || !MaySelectPayments()) return;
    auto& m = PaySelectModule();
    m.ForceDiscount = ForceDiscount;
    ShowImportantVendorNotes(s);
    read_invoice(r->SQInvoiceID, true);
    read_vendor(API.VendorID);
    if (API.HoldPayment == 1) {
      held_by_vendor_notice();
      w.select("?Browse:1");
      return;
    }
    auto ask = [](const std::string& text, const std::string& title) {
      return klv::ui::message(text, title, MessageIcon::Question, "&Yes|&No") == 1;
    };
    if (!API.PendingPayments.is_zero()) {
      const std::string check = clip(API.PendingHandCheck);
      bool yes;
      if (!check.empty() && check != "Card") {
        yes = ask("This invoice has already been selected for payment|by handcheck number " + check +
                      ".|Do you wish to change the payment selection?",
                  "Change Payment Selection Information?");
        if (yes) m.PaymentMethod = 1;
      } else if (check == "Card") {
        yes = ask("This invoice has already been selected for |payment by credit card.|Do you wish to change the "
                  "payment selection?",
                  "Change Payment Selection Information?");
        if (yes) m.PaymentMethod = 2;
      } else {
        yes = ask("This invoice has already been selected for payment.  Do |you wish to select the invoice as paid "
                  "by hand check?",
                  "Select for Payment by Handcheck?");
        if (yes) {
          reset_hand_payment();
          m.PaymentMethod = 1;
        }
      }
      if (!yes) {
        w.select("?Browse:1");
        return;
      }
      if (!check.empty()) {
        m.HandCheckNumber = check;
        m.HandCheckDate = API.PendingHandCheckDate;
        m.HandCheckAccount = API.PendingCheckingAccount;
      }
    } else {
      reset_hand_payment();
      m.PaymentMethod = 1;
    }
    if (!clip(API.JobID).empty()) {
      s.NoteJobs = {clip(API.JobID)};
      ShowImportantJobNotes(s);
    }
    m.DefaultCreditCardAccount = APV.DefaultCreditCard;
    GetHandcheckInfo();
    if (m.HandPaymentCancelled == 1) {
      reset_hand_payment();
      w.select("?Browse:1");
      return;
    }
    read_invoice(r->SQInvoiceID, true);
    read_vendor(API.VendorID);
    s.MultiMode = 0;
    select_chosen(*r);
    RefreshPaySelectRow(s);
    after_refresh();
    return_focus(true);
  }

  void EFT() {
    if (!MaySelectPayments()) return;
    auto& m = PaySelectModule();
    m.ForceDiscount = ForceDiscount;
    s.EFTMode = 0;
    s.EFTSelectedCount = 0;
    s.NoteJobs.clear();
    if (EFTHighlightedOnly) {
      s.EFTMode = 1;
    } else {
      switch (klv::ui::message("Do you wish to select just the highlighted invoice or |all invoices from EFT-Ready "
                               "vendors?",
                               "Select Highlighted or All?", MessageIcon::Question, "&Highlighted|&All|&Cancel")) {
        case 1:
          s.EFTMode = 1;
          EFTHighlightedOnly = true;
          break;
        case 2: s.EFTMode = 2; break;
        default: return;
      }
    }
    const long highlighted = Browse().selected;
    if (s.EFTMode == 1 && (highlighted < 1 || highlighted > s.Rows.records())) {
      s.EFTMode = 0;
      return;
    }
    bool switchSelected = false;
    if (s.EFTMode == 2) {
      int count = 0;
      for (long n = 1; n <= s.Rows.records(); ++n) {
        read_invoice(s.Rows.at(n).SQInvoiceID, true);
        if (!API.PendingPayments.is_zero() && read_bank(API.VendorID)) ++count;
      }
      if (count != 0)
        switchSelected = klv::ui::message("It has been determined that one or more invoices from EFT |vendors have "
                                          "already been selected for payment. Would you |like to switch these to "
                                          "Payment by EFT?",
                                          "Switch Payment Selection Status?", MessageIcon::Question, "&Yes|&No") == 1;
    }
    {
      klv::ui::WaitCursor busy;
      const long from = s.EFTMode == 1 ? highlighted : 1, to = s.EFTMode == 1 ? highlighted : s.Rows.records();
      for (long n = from; n <= to; ++n) {
        s.Current = n;
        const PaySelectRow row = s.Rows.at(n);
        ShowImportantVendorNotes(s);
        read_invoice(row.SQInvoiceID, true);
        m.PreNoteChoice = 0;
        if (!read_bank(API.VendorID)) {
          if (s.EFTMode == 1) {
            read_vendor(API.VendorID);
            klv::ui::message("Vendor (" + std::to_string(APV.VendorID) + ") " + clip(APV.VendorName) +
                                 "|has not been set up for Electronic|Funds Transfer. To do so, edit this|vendor's "
                                 "information through Accounts|Payable Vendor Entry.",
                             "Missing EFT Setup", MessageIcon::Information);
          }
          continue;
        }
        if (s.EFTMode == 2) {
          // Paying every EFT-ready vendor needs its routing and account and a
          // pre-notification already sent (or switched off).
          if (clip(PRDD.Routing).empty() || clip(PRDD.Account).empty() || PRDD.PreNoteStatus.is_zero()) continue;
        } else if (PRDD.PreNoteStatus.is_zero()) {
          VendorPreNotification();
          if (m.PreNoteChoice == 0) continue;
          if (m.PreNoteChoice == 2) {
            PRDD.PreNoteStatus = 1;
            if (PRDDEP.put() != 0) klv::ui::message(klv::db::error() + " Saving PRDDep");
          }
        }
        if (API.HoldPayment == 1) {
          if (s.EFTMode == 1) {
            read_vendor(API.VendorID);
            held_by_vendor_notice();
            w.select("?Browse:1");
          }
          continue;
        }
        if (!API.PendingPayments.is_zero()) {
          const std::string check = clip(API.PendingHandCheck);
          if (s.EFTMode == 1) {
            if (!check.empty()) {
              klv::ui::message(check == "Card"
                                   ? std::string("This invoice has already been selected for |payment by credit "
                                                 "card. If you wish to select|it for payment by EFT, please deselect it "
                                                 "first.")
                                   : "This invoice has already been selected for payment|by handcheck number " + check +
                                         ".|If you wish to select it for payment by EFT, please |deselect it first.",
                               "Already Selected", MessageIcon::Information);
              continue;
            }
            if (klv::ui::message("This invoice has already been selected for payment.  Do |you wish to select the "
                                 "invoice for payment by Electronic|Funds Transfer?",
                                 "Select for Payment by EFT?", MessageIcon::Question, "&Yes|&No") != 1) {
              w.select("?Browse:1");
              continue;
            }
          } else {
            // A recorded hand check or card payment never turns into EFT.
            if (!switchSelected || !check.empty()) continue;
          }
        }
        reset_hand_payment();
        m.PaymentMethod = m.PreNoteChoice == 1 ? 4 : 3;
        read_invoice(row.SQInvoiceID, true);
        read_vendor(API.VendorID);
        s.MultiMode = s.EFTMode == 2 ? 1 : 0;
        add_job(s, clip(API.JobID));
        select_chosen(row);
        RefreshPaySelectRow(s);
      }
    }
    Browse().selected = highlighted;
    after_refresh();
    return_focus(false);
    if (!s.NoteJobs.empty()) ShowImportantJobNotes(s);
    if (s.EFTMode == 2) {
      const auto n = s.EFTSelectedCount;
      if (n == 0)
        klv::ui::message("No invoices from EFT-Ready vendors were found|for payment selection.",
                         "No Invoices Selected", MessageIcon::Information);
      else if (n == 1)
        klv::ui::message("One invoice from an EFT-Ready vendor was found|and selected for payment by EFT.",
                         "One Invoice Selected", MessageIcon::Information);
      else
        klv::ui::message(std::to_string(n) + " invoices from EFT-Ready vendors were found|and selected for payment "
                                             "by EFT.",
                         "Invoices Selected", MessageIcon::Information);
    }
    s.EFTMode = 0;
  }

  void Partial() {
    auto* r = current_row();
    if (!r || !MaySelectPayments()) return;
    const PaySelectRow before = *r;
    s.TotalSelected = PayAmount(s.TotalSelected - r->SQAmountSelected);
    s.TotalOpenAmount = PayAmount(s.TotalOpenAmount - r->SQOpenAmount);
    s.TotalOpenRet = PayAmount(s.TotalOpenRet - r->SQOpenRetention);
    read_invoice(r->SQInvoiceID, false);
    GLOBALREQUEST = ChangeRecord;
    GLOBALRESPONSE = 0;
    UpdateAPPaySelect();
    if (GLOBALRESPONSE == RequestCompleted) {
      RefreshPaySelectRow(s);
      after_refresh();
      return_focus(false);
      return;
    }
    s.TotalSelected = PayAmount(s.TotalSelected + before.SQAmountSelected);
    s.TotalOpenAmount = PayAmount(s.TotalOpenAmount + before.SQOpenAmount);
    s.TotalOpenRet = PayAmount(s.TotalOpenRet + before.SQOpenRetention);
    after_refresh();
  }

  void SelectAll() {
    if (!MaySelectPayments()) return;
    auto& m = PaySelectModule();
    m.ForceDiscount = ForceDiscount;
    s.MultiMode = 1;
    s.NoteJobs.clear();
    bool hand = false;
    if (BlockFirst > BlockLast) std::swap(BlockFirst, BlockLast);
    const bool block = BlockFirst != 0 && BlockLast != 0;
    const long from = block ? BlockFirst : 1, to = block ? std::min<long>(BlockLast, s.Rows.records()) : s.Rows.records();
    if (s.Rows.records() >= 2) {
      bool oneVendor = true;
      for (long n = from; n <= to; ++n)
        if (s.Rows.at(n).SQVendorID != s.Rows.at(from).SQVendorID) oneVendor = false;
      if (oneVendor && to >= from) {
        const int a = klv::ui::message("Indicate whether you would like to select these invoices for payment, or|mark "
                                       "them as having been paid by a handwritten check or credit card.",
                                       "Select for Payment or Handcheck", MessageIcon::Question,
                                       "&Select|&Handcheck/Card|&Cancel");
        if (a == 2) {
          m.PaymentMethod = 1;
          hand = true;
          GetHandcheckInfo();
          if (m.HandPaymentCancelled == 1) {
            BlockFirst = BlockLast = 0;
            return;
          }
        } else if (a == 1) {
          reset_hand_payment();
        } else {
          BlockFirst = BlockLast = 0;
          return;
        }
      } else {
        reset_hand_payment();
      }
    }
    RestoreInvoiceID = highlighted_id();
    std::vector<VendorLine> skipped, warned;
    {
      klv::ui::WaitCursor busy;
      select_all_rows(s, block ? from : 0, block ? to : 0, hand, skipped, warned);
    }
    if (!s.NoteJobs.empty()) ShowImportantJobNotes(s);
    BlockFirst = BlockLast = 0;
    reload_sorted(RestoreInvoiceID);
    report_select_all(texts(skipped), texts(warned));
  }

  void report_select_all(const std::vector<std::string>& skipped, const std::vector<std::string>& warned) {
    if (s.DataMismatchFound)
      klv::ui::message(cut500("One or more invoices were not selected for payment.|Please use the Partial "
                              "Payments/Other Options button |to select these invoices."),
                       "Data Integrity Mismatch", MessageIcon::Information);
    if (s.Disputed.size() == 1) {
      const auto& d = s.Disputed.front();
      klv::ui::message(cut500("Invoice number " + d.InvoiceNo + " from Vendor " + std::to_string(d.VendorID) +
                              " was not selected|for payment because of a disputed amount of " + amount_text(d.Amount) +
                              ".||Please use the Partial Payments/Other Options button|to select this invoice."),
                       "Invoice With Disputed Amount Was Skipped", MessageIcon::Information);
    } else if (s.Disputed.size() > 1) {
      std::string t = "The following invoices were not selected for payment because of disputed amounts.||";
      for (const auto& d : s.Disputed)
        t += "Invoice number " + d.InvoiceNo + " from Vendor " + std::to_string(d.VendorID) + ", disputed amount of " +
             amount_text(d.Amount) + ".|";
      t += "|Please use the Partial Payments/Other Options|button to select these invoices.";
      klv::ui::message(cut500(t), "Invoices With Disputed Amounts Were Skipped", MessageIcon::Information);
    }
    if (!skipped.empty()) {
      std::string t = "Invoices from the following vendors were not selected for payment|because of expired or "
                      "non-compliant insurance:||";
      for (const auto& l : skipped) t += l + ".|";
      t += "|Please select invoices from these vendors individually.";
      klv::ui::message(cut500(t), "Invoices Were Skipped", MessageIcon::Exclamation);
    }
    if (!warned.empty()) {
      std::string t = "Invoices were selected for payment from the following vendors |who have insurance which will "
                      "expire within the next 30 days:||";
      for (const auto& l : warned) t += l + ".|";
      klv::ui::message(cut500(t), "Insurance Expiration Notice", MessageIcon::Information);
    }
  }

  void DeselectAll() {
    if (!MaySelectPayments()) return;
    RestoreInvoiceID = highlighted_id();
    {
      klv::ui::WaitCursor busy;
      PayDeselectAll(s);
    }
    SortPaySelectList(s, s.SortColumn, false, true, RestoreInvoiceID);
    reload_flags();
    show_sort();
  }

  void reload_flags() {
    w.control("?LimitedPrompt").hidden = !s.LimitsSet;
    w.control("?AllPrompt").hidden = s.LimitsSet;
    w.control("?PartialPrompt").hidden = !s.PostedPaymentFound;
  }

  void ClearLimits() {
    if (!MaySelectPayments()) return;
    if (ReadPaySelectLimits()) {
      APL.DateFrom = APL.DateTo = APL.DueDate = APL.DiscountDate = 0;
      APL.RefFrom = 0;
      APL.RefTo = 0;
      APL.SelectedVendors = 0;
      APL.VendorFrom = APL.VendorTo = 0;
      APL.SelectedJobs = 0;
      APL.JobFrom = "";
      APL.JobTo = "";
      APL.JobNonJob = "B";
      APL.InvoiceType = "B";
      APL.Overpayments = 0;
      APL.RetentionInAging = 0;
      APL.DuplicateNumber = 0;
      if (APLIMITS.put() != 0) klv::ui::message(klv::db::error() + " Saving APLimits");
    }
    reload_sorted(highlighted_id());
  }

  void PrintListing() {
    const std::string filter = clip(REPORTFILTER.str().substr(0, 255));
    APLIMITS.clear();
    APL.Report = PaySelectListingReport;
    const bool found = APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
                       clip(APL.Report) == PaySelectListingReport;
    if (!found) {
      APLIMITS.clear();
      APL.Report = PaySelectListingReport;
      APL.ReportTitle = "Temporary Ready To Pay Listing";
      APL.UserID = USERID;
      APL.InvoiceType = "B";
      APL.NonJob = 1;
      APL.PayStatusReady = 1;
      APL.ReportFormat = "St";
      APL.InvoicePrintOrder = "P";
      APL.JobNonJob = "B";
      APL.CostCodeTo = "A";
      if (APLIMITS.add() != 0) klv::ui::message(klv::db::error() + " Inserting APLimits");
    }
    REPORTFILTER = std::to_string(APL.LimitID);
    OpenLinked("PrintAPAgingServer", "The ready to pay listing");
    REPORTFILTER = filter;
    if (GLO::PrintPreview == 0) GLO::PrintPreview = 1;
  }

  void PrintChecks() {
    const Long keep = highlighted_id();
    const std::string filter = clip(REPORTFILTER.str().substr(0, 255));
    OpenLinked("CheckOptions", "The check printing window");
    REPORTFILTER = filter;
    reload_sorted(keep);
  }

  void View() {
    auto* r = current_row();
    if (!r) return;
    read_invoice(r->SQInvoiceID, false);
    CLOSEALL = 0;
    BADTYPE = "*";
    GLOBALREQUEST = ChangeRecord;
    klvmisc::OVVIEWAPINV();
    BADTYPE = "";
    take_out_and_refresh();
  }

  void take_out_and_refresh() {
    if (auto* r = s.Row()) {
      s.TotalSelected = PayAmount(s.TotalSelected - r->SQAmountSelected);
      s.TotalOpenAmount = PayAmount(s.TotalOpenAmount - r->SQOpenAmount);
      s.TotalOpenRet = PayAmount(s.TotalOpenRet - r->SQOpenRetention);
      RefreshPaySelectRow(s);
      after_refresh();
    }
  }

  void Hold(bool place) {
    auto* r = current_row();
    if (!r) return;
    if (place ? r->SQHoldPayment != 0 : r->SQHoldPayment != 1) return;
    if (!MaySelectPayments()) return;
    auto& m = PaySelectModule();
    if (place) {
      PlacePaymentHold();
      if (!m.HoldPlaced) return;
    }
    read_invoice(r->SQInvoiceID, false);
    API.HoldPayment = place ? 1 : 0;
    API.HoldReason = place ? clip(m.HoldReason) : std::string();
    if (APINV.put() != 0) klv::ui::message(klv::db::error() + " Saving APInv");
    r->SQHoldPayment = place ? 1 : 0;
    ColorPaySelectRow(s, *r);
    w.display();
  }

  // ---- searching --------------------------------------------------------------------------
  // The rows after the highlighted one, wrapping, up to (not including) it; every row when
  // none is highlighted.
  std::vector<long> walk() const {
    std::vector<long> out;
    const long n = s.Rows.records(), cur = Browse_selected();
    if (n == 0) return out;
    if (cur < 1 || cur > n) {
      for (long i = 1; i <= n; ++i) out.push_back(i);
      return out;
    }
    for (long i = cur % n + 1; i != cur; i = i % n + 1) out.push_back(i);
    return out;
  }
  long Browse_selected() const { return const_cast<PaySelectWindow*>(this)->Browse().selected; }

  void highlight(long n) {
    Browse().selected = n;
    s.Current = n;
    w.display();
  }

  void StringSearch() {
    const std::string t = clip(SearchType);
    const std::string what = klv::rt::upper(clip(StringSearchField));
    LastSearchField() = 'S';
    for (long n : walk()) {
      const auto& r = std::as_const(s.Rows).at(n);
      std::string col = t == "Invoice Number" ? r.SQInvoiceNo.str() : t == "Job ID" ? r.SQJobID.str()
                                                                                      : r.SQVendorName.str();
      col = klv::rt::upper(col.substr(0, std::min(col.size(), what.size())));
      if (col == what) {
        highlight(n);
        return;
      }
    }
    klv::ui::message(t == "Invoice Number" ? "Invoice not found" : t == "Job ID" ? "Job not found" : "Vendor not found");
    w.select("?StringSearchField");
  }

  void AmountSearch() {
    LastSearchField() = 'A';
    for (long n : walk()) {
      const auto& r = std::as_const(s.Rows).at(n);
      if (r.SQOpenAmount != AmountSearchField) continue;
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
      if (a != 2) break;
    }
    klv::ui::message("Invoice not found");
    w.select("?AmountSearchField");
  }

  void NumberSearch() {
    LastSearchField() = 'N';
    for (long n : walk())
      if (std::as_const(s.Rows).at(n).SQInvoiceID == NumericSearchField) {
        highlight(n);
        return;
      }
    klv::ui::message("Invoice not found");
    w.select("?NumericSearchField");
  }

  // ---- events -------------------------------------------------------------------------------
  Level TakeAccepted() override {
    const std::string f(w.field());
    Update();
    PaySelectModule().ForceDiscount = ForceDiscount;
    if (f == "?SearchType") show_search_field(), w.display();
    else if (f == "?StringSearchField") StringSearch();
    else if (f == "?AmountSearchField") AmountSearch();
    else if (f == "?NumericSearchField") NumberSearch();
    else if (f == "?PayInFullButton") Select();
    else if (f == "?DeselectButton") Deselect();
    else if (f == "?SelectHandCheck") HandPayment();
    else if (f == "?EFT") EFT();
    else if (f == "?Change") Partial();
    else if (f == "?PayAllButton") SelectAll();
    else if (f == "?DeselectAllButton") DeselectAll();
    else if (f == "?ChangeLimitsButton") {
      UpdateAPPaymentLimits();
      w.display();
      reload_sorted(highlighted_id());
    } else if (f == "?ClearLimitsButton") ClearLimits();
    else if (f == "?PrintChecks") PrintChecks();
    else if (f == "?PrintListing") PrintListing();
    else if (f == "?Training") {
      klvmisc::PLAYTRAINING("APPaySel");
      w.press_key(Key::Tab);
    } else if (f == "?Help") w.press_key(Key::F1);
    else if (f == "?View") View();
    else if (f == "?ColorCoding") {
      s.ColorCoding = ColorCoding;
      show_legend();
      reload_sorted(highlighted_id());
    } else if (f == "?ViewIconLegendButton") ViewPaymentIconLegend(w.place.x, w.place.y, w.place.height);
    else if (f == "?Search") {
      if (!w.control("?AmountSearchField").hidden && !AmountSearchField.is_zero()) AmountSearch();
      else if (!w.control("?NumericSearchField").hidden && NumericSearchField != 0) NumberSearch();
      else if (!w.control("?StringSearchField").hidden && !clip(StringSearchField).empty()) StringSearch();
    } else if (f == "?PlacePaymentHold") Hold(true);
    else if (f == "?RemovePaymentHold") Hold(false);
    else if (f == "?ResetList") {
      Browse().set_format(DefaultFormat);
      show_sort();
    } else if (f == "?SendTo") {
      // The list's rows as shown, the window's caption as header, the style kept per user.
      klvdata_lib::SendToParameters p;
      p.List = &Browse();
      p.HeaderText = w.title;
      p.Module = "KLVAP";
      p.SettingsFolder = "\\Brintacor\\AP Payment Selection List";
      klvdata_lib::SENDTO_WINDOW(p);
    } else if (f == "?Close") {
      w.post(Event::CloseWindow);
    } else {
      return WindowController::TakeAccepted();
    }
    return Level::Benign;
  }

  Level TakeNewSelection() override {
    if (w.field() == "?Browse:1") {
      LastHighlighted = Browse().selected;
      s.Current = LastHighlighted;
    }
    if (w.field() == "?SearchType") {
      Update();
      show_search_field();
      w.display();
    }
    return WindowController::TakeNewSelection();
  }

  Level TakeFieldEvent() override {
    const std::string f(w.field());
    const Event e = w.event();
    if (f == "?Browse:1" && e == Event::HeaderPressed) {
      RestoreInvoiceID = highlighted_id();
      const bool shift = Key::has_shift(w.keycode());
      SortPaySelectList(s, w.mouse_column(), shift, false, RestoreInvoiceID);
      show_sort();
      return Level::Notify;
    }
    if (f == "?Browse:1" && e == Event::PreAlertKey && w.keycode() == Key::Space) {
      w.cycle();
      return Level::Notify;
    }
    if (f == "?Browse:1" && e == Event::AlertKey) {
      const int k = w.keycode();
      if (k == Key::Space || k == Key::MouseLeft2) {
        if (k == Key::Space) MoveDownAfterSelect = true;
        auto* r = current_row();
        if (r) w.post(Event::Accepted, r->SQFlag != 0 ? "?DeselectButton" : "?PayInFullButton");
        return Level::Notify;
      }
      if (k == Key::MouseRight) {
        if (w.mouse_row() >= 1) Browse().selected = w.mouse_row();
        static const char* const targets[] = {"?PayInFullButton", "?DeselectButton", "?SelectHandCheck",
                                              "?EFT",             "?Change",         "?View"};
        const int item = klv::ui::popup(
            "Select for Payment in Full|Deselect for Payment|Pay in Full by Hand Check|Pay in Full by EFT|Partial "
            "Payment / Other Options|View Invoice Detail");
        if (item >= 1 && item <= 6) w.post(Event::Accepted, targets[item - 1]);
        return Level::Notify;
      }
      if (k == Key::ShiftMouseLeft && w.mouse_row() >= 1) {
        BlockFirst = LastHighlighted;
        BlockLast = w.mouse_row();
        Browse().selected = w.mouse_row();
        w.post(Event::Accepted, "?PayAllButton");
        return Level::Notify;
      }
    }
    if (f == "?PrintListing" && e == Event::AlertKey && w.keycode() == Key::MouseRight) {
      const int item = klv::ui::popup(
          "~preview.ico|&Preview the Report to Screen|~print.ico|Print Report Directly to Default Printer|"
          "~cross.ico|Cancel");
      if (item == 1) w.post(Event::Accepted, "?PrintListing");
      else if (item == 2) {
        GLO::PrintPreview = 0;
        w.post(Event::Accepted, "?PrintListing");
      }
      return Level::Notify;
    }
    return WindowController::TakeFieldEvent();
  }

  Level TakeWindowEvent() override {
    const Event e = w.event();
    if (e == Event::OpenWindow) {
      const Level l = WindowController::TakeWindowEvent();
      open_on_invoice();
      return l;
    }
    if (e == Event::CloseWindow) closing();
    return WindowController::TakeWindowEvent();
  }

  void open_on_invoice() {
    if (DECIMALVARIABLE.is_zero()) return;
    const double v = DECIMALVARIABLE.dec().to_double();
    const auto id = static_cast<Long>(std::floor(v));
    const bool pick = std::llround((v - static_cast<double>(id)) * 100) == 12;
    DECIMALVARIABLE = 0;
    if (!pick) return;
    if (const long row = s.Find(id); row != 0) {
      highlight(row);
      w.post(Event::Accepted, "?PayInFullButton");
    }
  }

  void closing() {
    int hand = 0;
    {
      const klv::abc::BufferGuard keep(APIP);
      APINVPMT.clear();
      APIP.Posted = 0;
      if (APINVPMT.set(APINVPMT.KeyInvoicePosted) == 0)
        while (APINVPMT.next() == 0)
          if (APIP.Posted == 0 && (APIP.HandCheck == 1 || APIP.HandCheck == 2)) ++hand;
    }
    if (hand > 0 && GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
    if (hand == 1)
      klv::ui::message("You have selected an invoice for payment by HandCheck or Credit Card.|This process is not "
                       "complete until this payment is posted.  This can be|accomplished through the 'Print Checks / "
                       "Post Hand Payments' option|in the Accounts Payable menu.",
                       "HandCheck Reminder", MessageIcon::Exclamation);
    else if (hand > 1)
      klv::ui::message("You have selected invoices for payment by HandCheck or Credit Card.|This process is not "
                       "complete until these payments are posted.  This|can be accomplished through the 'Print Checks "
                       "/ Post Hand Payments'| option in the Accounts Payable menu.",
                       "HandCheck Reminder", MessageIcon::Exclamation);
    (void)klv::rt::IniFile(SetupIni()).put("Brintacor Kelvora", "PaySelectColorCoding", std::to_string(ColorCoding));
    save_list_format();
  }
};

}  // namespace

void PaySelectAll(PaySelection& s, long first, long last, std::vector<std::string>& skipped,
                  std::vector<std::string>& warned, bool handPayment) {
  s.MultiMode = 1;
  s.NoteJobs.clear();
  if (!handPayment) reset_hand_payment();
  if (first > last) std::swap(first, last);
  std::vector<VendorLine> sk, wa;
  const Long restore = s.Row() ? s.Row()->SQInvoiceID : 0;
  select_all_rows(s, first, last, handPayment, sk, wa);
  skipped = texts(sk);
  warned = texts(wa);
  LoadPaySelectList(s);
  SortPaySelectList(s, s.SortColumn, false, true, restore);
}

void PayDeselectAll(PaySelection& s) {
  const Long restore = s.Row() ? s.Row()->SQInvoiceID : 0;
  {
    SelectionTransaction tx;
    for (long n = 1; n <= s.Rows.records(); ++n) {
      s.Current = n;
      if (!read_invoice(s.Rows.at(n).SQInvoiceID, false)) continue;
      DeselectInvoiceForPayment(s);
    }
    // Only the listed invoices' pending payments go: a payment of no invoice is left to
    // whoever wrote it.
    tx.commit();
  }
  LoadPaySelectList(s);
  SortPaySelectList(s, s.SortColumn, false, true, restore);
}

void APPaySelect() {
  PaySelectWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
