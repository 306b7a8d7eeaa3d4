// The 1099 printing options window: the year's history rows of the 1099 vendors with their
// tags, the company's options row kept from run to run, and from here the form prints,
// the alignment samples, the history form, the recalculation and the export. Federal ids
// show masked in the list.
#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/Print1099Setup.hpp"

#include <string>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/TagListKeys.hpp"
#include "klvap/tax1099/Export1099Dialog.hpp"
#include "klvap/vendors/FederalId.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvap/tax1099/Print1099LaserVer.hpp"
#include "klvap/tax1099/Recalc1099.hpp"
#include "klvap/tax1099/UpdateAPHist.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"

namespace klvap::tax1099 {

namespace {

using namespace klvap::window_names;
using klv::rt::Byte;
using klv::rt::Text;
using klv::rt::ULong;

constexpr const char* kHeights = "Highest|Higher|Normal|Lower|Lowest";

struct DeskRow {
  Byte Tag = 0;
  ULong VendorID = 0;
  Text<50> VendorName{};
  Text<15> FederalID{};  // masked
  klv::rt::Decimal<15, 2> Amount{};
  Text<5> TypeText{};
  Byte Box = 0;
  ULong RecordID = 0;
  KLV_QUEUE_FIELDS(&DeskRow::Tag, &DeskRow::VendorID, &DeskRow::VendorName, &DeskRow::FederalID, &DeskRow::Amount,
                   &DeskRow::TypeText, &DeskRow::Box, &DeskRow::RecordID)
};

bool tagged(ULong id) {
  for (klv::rt::Long i = 1; i <= TAGQUE.records(); ++i)
    if (TAGQUE.at(i).TAGID == static_cast<klv::rt::Long>(id)) return true;
  return false;
}

void tag(ULong id) {
  if (!tagged(id)) ToggleTag(TAGQUE, static_cast<klv::rt::Long>(id));
}

class Desk : public klv::ui::WindowController {
 public:
  Desk() : klv::ui::WindowController(w) {}
  klv::ui::Window w{"1099 Printing Options"};
  KeyboardNavigator Navigator;
  klv::rt::Queue<DeskRow> Rows;
  klv::abc::QueueList<DeskRow> List{Rows};
  klv::rt::Decimal<15, 2> Minimum{};
  bool SpaceBar = false;
  // The options as the desk opened with them or last saved them: options the clerk did not
  // change are not written (a write of nothing could only meet another station's change).
  klv::abc::RecordCopy Shown;

  klv::ui::Control& ListControl() { return w.control("?List"); }

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "Print1099Setup";
    TAGQUE.free();
    SYSTEMS.set();
    if (SYSTEMS.next() != 0) SYSTEMS.clear();
    Minimum = SYS.MinimumAmount1099;
    if (const std::string e = Fetch1099Options(); !e.empty()) klv::ui::message(e);
    APL.InvoicePrintOrder = "A";
    if (clip(APL.NameTo.str()).empty()) APL.NameTo = "Normal";
    Shown.take(APLIMITS);
    Module().Year = static_cast<klv::rt::Short>(DeskYear(klv::rt::today()));
    w.help = "html/AP_1099_Forms.htm#ap_print_1099_forms_button";
    Layout();
    window = &w;
    Load();
    EnableForms();
    Open();
    Navigator.SetAlerts(0);
    w.select("?List");
    return Level::Benign;
  }

  void Layout();
  void Load();
  void EnableForms();
  void Toggle();
  void Update(bool insert);
  void Print();
  void Alignment(const char* form);
  void Export();
  bool SaveOptions();
  void SaveMinimum();

  Level TakeEvent() override {
    if (Navigator.TakeEvent()) return Level::Notify;
    return WindowController::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?MOD:Year") {
      w.update(f);
      Load();
    } else if (f == "?Tag") {
      Toggle();
    } else if (f == "?TagAll") {
      TAGQUE.free();
      for (klv::rt::Long i = 1; i <= Rows.records(); ++i) tag(Rows.at(i).VendorID);
      MarkTags();
    } else if (f == "?UntagAll") {
      TAGQUE.free();
      MarkTags();
    } else if (f == "?Insert") {
      Update(true);
    } else if (f == "?Change") {
      Update(false);
    } else if (f == "?SendTo") {
      SendList();
    } else if (f == "?Recalculate") {
      Recalculate1099Amounts();
      Load();
    } else if (f == "?APL:PayStatusOpen" || f == "?APL:PayStatusReady" || f == "?APL:PayStatusAsOf") {
      w.update(f);
      EnableForms();
    } else if (f == "?PrintForms") {
      Print();
    } else if (f == "?AlignNec") {
      Alignment("Print1099NEC");
    } else if (f == "?AlignMisc") {
      Alignment("Print1099Misc");
    } else if (f == "?AlignInt") {
      Alignment("Print1099IntLaser");
    } else if (f == "?Export") {
      Export();
    } else if (f == "?Close") {
      w.update();
      SaveOptions();
      SaveMinimum();
      Response = RequestCompleted;
      w.post(Event::CloseWindow);
    } else if (f == "?Help") {
      w.press_key(Key::F1);
    } else {
      return WindowController::TakeAccepted();
    }
    return Level::Notify;
  }

  Level TakeNewSelection() override {
    if (w.field() == "?MOD:Year") {
      w.update("?MOD:Year");
      Load();
    }
    return WindowController::TakeNewSelection();
  }

  Level TakeFieldEvent() override {
    if (const Level l = List.TakeEvent(w); l != Level::Benign) return l;
    const std::string f(w.field());
    const Event e = w.event();
    if (TakeTagListKey(w, "?List", "?Tag", SpaceBar) != TagKey::None) return Level::Notify;
    if (f == "?List" && e == Event::AlertKey) {
      if (w.keycode() == Key::MouseLeft2) {
        w.post(Event::Accepted, "?Change");
      } else if (w.keycode() == Key::Insert) {
        w.post(Event::Accepted, "?Insert");
      }
      return Level::Notify;
    }
    if (f == "?PrintForms" && e == Event::AlertKey && w.keycode() == Key::MouseRight) {
      const int item = klv::ui::popup(
          "~preview.ico|&Preview the Report to Screen|~print.ico|Print Report Directly to Default Printer|"
          "~cross.ico|Cancel");
      if (item == 1) {
        Print();
      } else if (item == 2) {
        GLO::PrintPreview = 0;
        Print();
      }
      return Level::Notify;
    }
    return WindowController::TakeFieldEvent();
  }

 private:
  void MarkTags() {
    for (klv::rt::Long i = 1; i <= Rows.records(); ++i) Rows.at(i).Tag = tagged(Rows.at(i).VendorID) ? 1 : 0;
    w.display("?List");
  }

  void SendList() {
    if (Rows.records() == 0) return;
    klvdata_lib::SendToParameters p;
    p.List = &ListControl();
    p.HeaderText = "1099 Amounts for Tax Year " + std::to_string(Module().Year);
    p.Module = "KLVAP";
    p.SettingsFolder = "\\Brintacor\\1099 Printing Vendor List";
    klvdata_lib::SENDTO_WINDOW(p);
  }
};

void Desk::Layout() {
  auto& m = Module();
  auto prompt = [&](const std::string& equate, const char* text, int x, int y, int width, klv::ui::Control* parent = nullptr) {
    w.add(ControlKind::Prompt, equate + ":Prompt", text, parent).place(x, y + 2, width, 10);
  };
  // The year, the minimum and the list of the year's 1099 vendors.
  prompt("?MOD:Year", "Tax Year", 8, 8, 40);
  auto& year = w.add(ControlKind::Spin, "?MOD:Year").bind(klv::rt::ref(m.Year)).pict("@n4").place(50, 8, 40, 12);
  const int now = static_cast<int>(klv::rt::year(klv::rt::today()));
  year.range_low = klv::rt::Value(now - 4);
  year.range_high = klv::rt::Value(now);
  prompt("?Minimum", "1099 Minimum Amount", 110, 8, 76);
  w.add(ControlKind::Entry, "?Minimum").bind(klv::rt::ref(Minimum)).pict("@n$-11.2b").place(188, 8, 60, 12);
  auto& list = w.add(ControlKind::List, "?List")
                   .list_format("12L(2)|*J@n1@36R(2)|M*~Vendor ID~L(1)@n_6@120L(2)|M*~Name~L(1)@s50@"
                                "56L(2)|M*~Federal ID~L(1)@s15@64R(2)|M*~Amount~L(1)@n-21.2@"
                                "30L(2)|M*~1099 Type~L(1)@s5@20R(2)|M*~Box~L(1)@n3b@")
                   .place(8, 26, 352, 258);
  List.Attach(list);
  List.SetSortColumns(klv::abc::NoSort, &DeskRow::VendorID, &DeskRow::VendorName, &DeskRow::FederalID,
                      &DeskRow::Amount, &DeskRow::TypeText, &DeskRow::Box);
  List.SetOwnOrder(klv::rt::by(&DeskRow::VendorName));
  List.SetRowKey(&DeskRow::RecordID);
  List.SetColumnIcon(1, [](const DeskRow& r) { return r.Tag + 1; });
  List.SetRowColours([](const DeskRow&, long n) {
    klv::abc::CellColours c;
    if (n % 2 == 0) c.normal_bg = GLO::ListBoxGreenBar;
    return c;
  });
  list.icons = {"~checkoff.ico", "~checkon.ico"};
  for (int k : {Key::Space, Key::MouseLeft, Key::MouseLeft2, Key::Insert}) list.alert(k);
  int x = 8;
  auto button = [&](const char* equate, const char* caption, int width) -> klv::ui::Control& {
    auto& b = w.add(ControlKind::Button, equate, caption).place(x, 288, width, 14);
    x += width + 4;
    return b;
  };
  button("?Tag", "&Tag", 36);
  button("?TagAll", "Tag &All", 40);
  button("?UntagAll", "&Untag All", 44);
  button("?Insert", "Add", 36).hot_key(Key::AltI);
  button("?Change", "Change", 40);
  button("?SendTo", "Send List Contents To ...", 96);
  w.add(ControlKind::Button, "?Recalculate", "&Recalculate Amount Column").place(8, 306, 110, 14);

  // The company's options.
  const int gx = 368;
  auto& opts = w.add(ControlKind::Group, "?OptionsGroup", "Print Options").place(gx, 4, 224, 170);
  prompt("?APL:ReportFormat", "Payer's State", gx + 6, 16, 70, &opts);
  w.add(ControlKind::Entry, "?APL:ReportFormat", "", &opts)
      .bind(klv::rt::ref(APL.ReportFormat))
      .pict("@s2")
      .set_case(klv::ui::TextCase::Upper)
      .place(gx + 80, 16, 20, 12);
  prompt("?APL:NameFrom", "State Tax ID Number", gx + 6, 30, 70, &opts);
  w.add(ControlKind::Entry, "?APL:NameFrom", "", &opts)
      .bind(klv::rt::ref(APL.NameFrom))
      .pict("@s15")
      .tip_text("State Tax Identification Number")
      .place(gx + 80, 30, 70, 12);
  w.add(ControlKind::Check, "?APL:PayStatusUnposted", "Mask Vendor Id (XX-XXX1234 or XXX-XX-1234)", &opts)
      .bind(klv::rt::ref(APL.PayStatusUnposted))
      .place(gx + 6, 46, 210, 10);
  w.add(ControlKind::String, "?MaskNote", "Select this option ONLY when printing Copy B for distribution to the vendor.",
        &opts)
      .place(gx + 16, 57, 204, 16);
  auto& type = w.add(ControlKind::Option, "?APL:OverPayments", "Form Type", &opts)
                   .bind(klv::rt::ref(APL.Overpayments))
                   .place(gx + 6, 76, 212, 36);
  w.add(ControlKind::Radio, "?APL:OverPayments:Radio1", "Pre-Printed Forms (for IRS or Vendors)", &type)
      .radio_value(klv::rt::Value(0))
      .place(gx + 12, 87, 200, 10);
  w.add(ControlKind::Radio, "?APL:OverPayments:Radio2", "Blank Paper (for Vendors only)", &type)
      .radio_value(klv::rt::Value(1))
      .place(gx + 12, 98, 200, 10);
  w.add(ControlKind::Check, "?APL:SelectedRef", "Include Instructions to Recipient", &opts)
      .bind(klv::rt::ref(APL.SelectedRef))
      .place(gx + 6, 116, 200, 10);
  auto& order = w.add(ControlKind::Option, "?APL:InvoicePrintOrder", "Printing Order", &opts)
                    .bind(klv::rt::ref(APL.InvoicePrintOrder))
                    .place(gx + 6, 128, 212, 26);
  w.add(ControlKind::Radio, "?APL:InvoicePrintOrder:Radio1", "Vendor Number", &order)
      .radio_value(klv::rt::Value("N"))
      .place(gx + 12, 140, 80, 10);
  w.add(ControlKind::Radio, "?APL:InvoicePrintOrder:Radio2", "Vendor Name", &order)
      .radio_value(klv::rt::Value("A"))
      .place(gx + 100, 140, 80, 10);
  w.add(ControlKind::Check, "?APL:NonJob", "Print Account Number from Vendor file", &opts)
      .bind(klv::rt::ref(APL.NonJob))
      .place(gx + 6, 158, 200, 10);

  // The forms: each with its print height and the space between forms.
  auto& forms = w.add(ControlKind::Group, "?FormsGroup", "Forms to Print").place(gx, 178, 224, 64);
  w.add(ControlKind::Prompt, "?HeightHeader", "Print Height", &forms).place(gx + 70, 186, 60, 10);
  w.add(ControlKind::Prompt, "?SpacingHeader", "Space Between Forms", &forms).place(gx + 140, 186, 80, 10);
  int y = 200;
  auto form = [&](const char* check, const char* caption, klv::rt::Byte& on, const char* height, klv::rt::Ref h,
                  const char* spacing, klv::rt::Ref s) {
    w.add(ControlKind::Check, check, caption, &forms).bind(klv::rt::ref(on)).place(gx + 6, y, 60, 10);
    w.add(ControlKind::DropList, height, "", &forms).bind(h).choices(kHeights).place(gx + 70, y - 1, 60, 12);
    auto& spin = w.add(ControlKind::Spin, spacing, "", &forms).bind(s).pict("@n-2").place(gx + 140, y - 1, 30, 12);
    spin.range_low = klv::rt::Value(-9);
    spin.range_high = klv::rt::Value(99);
    y += 13;
  };
  form("?APL:PayStatusOpen", "1099-NEC", APL.PayStatusOpen, "?APL:LabelFormat", klv::rt::ref(APL.LabelFormat),
       "?APL:FPFrom", klv::rt::ref(APL.FPFrom));
  form("?APL:PayStatusReady", "1099-MISC", APL.PayStatusReady, "?APL:JobFrom", klv::rt::ref(APL.JobFrom),
       "?APL:BarColor", klv::rt::ref(APL.BarColor));
  form("?APL:PayStatusAsOf", "1099-INT", APL.PayStatusAsOf, "?APL:JobTo", klv::rt::ref(APL.JobTo), "?APL:RefTo",
       klv::rt::ref(APL.RefTo));

  // Form 1096.
  auto& f1096 = w.add(ControlKind::Group, "?1096Group", "Form 1096").place(gx, 246, 224, 84);
  w.add(ControlKind::Check, "?APL:PayStatusPaid", "Print Form 1096", &f1096)
      .bind(klv::rt::ref(APL.PayStatusPaid))
      .place(gx + 6, 256, 80, 10);
  w.add(ControlKind::Check, "?APL:DuplicateNumber", "This is the Final Return", &f1096)
      .bind(klv::rt::ref(APL.DuplicateNumber))
      .place(gx + 96, 256, 110, 10);
  prompt("?APL:NameTo", "Print Height", gx + 6, 268, 50, &f1096);
  w.add(ControlKind::DropList, "?APL:NameTo", "", &f1096)
      .bind(klv::rt::ref(APL.NameTo))
      .choices(kHeights)
      .place(gx + 58, 268, 60, 12);
  prompt("?APL:RefFrom", "x-axis", gx + 124, 268, 24, &f1096);
  auto& across = w.add(ControlKind::Spin, "?APL:RefFrom", "", &f1096).bind(klv::rt::ref(APL.RefFrom)).pict("@n-6");
  across.place(gx + 150, 268, 26, 12).tip_text(
      "Moves checkboxes left or right.\nEnter in tenths of inches.\nNegative number moves left, \nPositive number "
      "moves right.");
  prompt("?APL:FPTo", "y-axis", gx + 178, 268, 20, &f1096);
  auto& down = w.add(ControlKind::Spin, "?APL:FPTo", "", &f1096).bind(klv::rt::ref(APL.FPTo)).pict("@n-6");
  down.place(gx + 198, 268, 22, 12).tip_text(
      "Moves checkboxes up or down.\nEnter in tenths of inches.\nNegative number moves up, \nPositive number moves "
      "down.");
  for (auto* s : {&across, &down}) {
    s->range_low = klv::rt::Value(-99);
    s->range_high = klv::rt::Value(99);
  }
  prompt("?APL:LienCPFilename", "Contact Name", gx + 6, 284, 50, &f1096);
  w.add(ControlKind::Entry, "?APL:LienCPFilename", "", &f1096)
      .bind(klv::rt::ref(APL.LienCPFilename))
      .pict("@s250")
      .place(gx + 58, 284, 160, 12);
  prompt("?APL:LienUPFilename", "Email Address", gx + 6, 300, 50, &f1096);
  w.add(ControlKind::Entry, "?APL:LienUPFilename", "", &f1096)
      .bind(klv::rt::ref(APL.LienUPFilename))
      .pict("@s250")
      .place(gx + 58, 300, 160, 12);

  // The runs.
  w.add(ControlKind::Button, "?PrintForms", "&Print Forms for Tagged Vendors").place(8, 330, 130, 16).alert(Key::MouseRight);
  auto& align = w.add(ControlKind::Group, "?AlignGroup", "Print Alignment").place(146, 322, 160, 28);
  w.add(ControlKind::Button, "?AlignNec", "1099-NEC", &align).place(152, 332, 46, 14);
  w.add(ControlKind::Button, "?AlignMisc", "1099-MISC", &align).place(202, 332, 48, 14);
  w.add(ControlKind::Button, "?AlignInt", "1099-INT", &align).place(254, 332, 46, 14);
  w.add(ControlKind::Button, "?Export", "Export Text File for Online Reporting")
      .tip_text("Report on Magnetic Media (disk)")
      .place(gx, 336, 140, 14);
  w.add(ControlKind::Button, "?Close", "&Close").hot_key(Key::F10).place(gx + 144, 336, 38, 14);
  w.add(ControlKind::Button, "?Help", "&Help").place(gx + 186, 336, 38, 14);
  w.place.width = 600;
  w.place.height = 356;
}

void Desk::Load() {
  klv::ui::WaitCursor busy;
  Rows.free();
  const auto year = Module().Year;
  APHIST.set();
  while (APHIST.next() == 0) {
    if (APH.Year != year) continue;
    APVENDOR.clear();
    APV.VendorID = APH.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0 || APV.Print1099 == 0) continue;
    Rows.clear();
    auto& r = Rows.buf;
    r.VendorID = APV.VendorID;
    r.VendorName = APV.VendorName;
    r.FederalID = MaskFederalId(APV.FederalID.str());
    r.Amount = APH.Amount;
    r.RecordID = APH.RecordID;
    r.Tag = tagged(APV.VendorID) ? 1 : 0;
    switch (APV.Print1099) {
      case 1: r.TypeText = "MISC"; r.Box = APV.Print1099Box; break;
      case 2: r.TypeText = "INT"; r.Box = APV.Print1099Box; break;
      case 3: r.TypeText = "NEC"; r.Box = 1; break;
      default: r.TypeText = "DIV"; r.Box = APV.Print1099Box; break;
    }
    Rows.add();
  }
  List.Resort();
  auto& list = ListControl();
  if (list.selected < 1 || list.selected > Rows.records()) list.selected = Rows.records() > 0 ? 1 : 0;
  w.control("?SendTo").disabled = Rows.records() == 0;
  if (w.is_open()) w.display();
}

void Desk::EnableForms() {
  const std::pair<klv::rt::Byte, std::pair<const char*, const char*>> forms[] = {
      {APL.PayStatusOpen, {"?APL:LabelFormat", "?APL:FPFrom"}},
      {APL.PayStatusReady, {"?APL:JobFrom", "?APL:BarColor"}},
      {APL.PayStatusAsOf, {"?APL:JobTo", "?APL:RefTo"}}};
  for (const auto& [on, controls] : forms) {
    w.control(controls.first).disabled = on == 0;
    w.control(controls.second).disabled = on == 0;
  }
  if (w.is_open()) w.display();
}

void Desk::Toggle() {
  const long row = ListControl().selected;
  if (row >= 1 && row <= Rows.records()) {
    DeskRow& r = Rows.at(row);
    r.Tag = ToggleTag(TAGQUE, static_cast<klv::rt::Long>(r.VendorID)) ? 1 : 0;
    w.display("?List");
  }
  AfterTagToggle(w, "?List", SpaceBar);
}

void Desk::Update(bool insert) {
  if (!UserMayChangeVendors()) {
    klv::ui::message("This user is not allowed to make changes|to Vendor records.", "Access Denied",
                     MessageIcon::Exclamation);
    return;
  }
  if (!insert) {
    const long row = ListControl().selected;
    if (row < 1 || row > Rows.records()) return;
    APHIST.clear();
    APH.RecordID = Rows.at(row).RecordID;
    if (APHIST.get(APHIST.KeyRecordID) != 0) return;
  }
  GLOBALREQUEST = insert ? InsertRecord : ChangeRecord;
  UpdateAPHist();
  if (GLOBALRESPONSE == RequestCompleted) Load();
  GLOBALRESPONSE = 0;
}

bool Desk::SaveOptions() {
  if (!Shown.empty() && Shown.same_as_buffer()) return true;
  if (APLIMITS.put() != 0) {
    klv::ui::message(klv::db::error() + " Saving APLimits");
    return false;
  }
  Shown.take(APLIMITS);
  return true;
}

void Desk::SaveMinimum() {
  SYSTEMS.set();
  if (SYSTEMS.next() != 0) return;
  if (SYS.MinimumAmount1099 == Minimum) return;
  SYS.MinimumAmount1099 = Minimum;
  (void)SYSTEMS.put();
}

void Desk::Print() {
  w.update();
  const bool preview = GLO::PrintPreview != 0;
  if (TAGQUE.records() == 0) {
    klv::ui::message("Please tag one or more vendors for 1099 printing.", "No Vendors Tagged");
  } else if (APL.PayStatusOpen == 0 && APL.PayStatusReady == 0 && APL.PayStatusAsOf == 0) {
    klv::ui::message("Please select to print either at least one |form type to print.", "No Form Type Selected");
  } else {
    SaveOptions();
    SaveMinimum();
    REPORTFILTER = std::to_string(APL.LimitID);
    Module().DummyPrint = 0;
    Print1099LaserVer();
  }
  if (!preview || GLO::PrintPreview == 0) GLO::PrintPreview = 1;
  w.display();
}

void Desk::Alignment(const char* form) {
  w.update();
  SaveOptions();
  auto& m = Module();
  REPORTFILTER = std::to_string(APL.LimitID);
  m.DummyPrint = 1;
  m.Total1099 = 0;
  m.Count1099 = 0;
  m.MiscPrinted = "";
  m.IntPrinted = "";
  OpenLinked(form, "The 1099 forms");
  m.DummyPrint = 0;
  w.display();
}

void Desk::Export() {
  w.update();
  if (TAGQUE.records() == 0) {
    klv::ui::message("Please tag at least one vendor for exporting.", "No Vendors Tagged");
    return;
  }
  SaveMinimum();
  Export1099Dialog();
  Load();
}

}  // namespace

int DeskYear(klv::rt::Date today) {
  const int year = static_cast<int>(klv::rt::year(today));
  return klv::rt::month(today) <= 2 ? year - 1 : year;
}

std::string Fetch1099Options() {
  APLIMITS.clear();
  APL.Report = "1099 Limits";
  APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport);
  if (APLIMITS.next() == 0 && clip(APL.Report.str()) == "1099 Limits") return {};
  APLIMITS.clear();
  APL.Report = "1099 Limits";
  APL.ReportTitle = "Limit for Printing 1099s";
  APL.LabelFormat = "Normal";
  APL.JobFrom = "Normal";
  APL.JobTo = "Normal";
  APL.NameTo = "Normal";
  APL.InvoicePrintOrder = "A";
  // The payer's state is the company's tax state (not its address state), with the
  // company's id for that state from the payroll state table when it has the state.
  const klv::abc::BufferGuard keepCompany(SYS);
  SYSTEMS.set();
  if (SYSTEMS.next() == 0 && !clip(SYS.TaxState.str()).empty()) {
    APL.ReportFormat = SYS.TaxState.str();
    const klv::abc::BufferGuard keepState(PRS);
    PRSTATE.clear();
    PRS.StateID = SYS.TaxState.str();
    if (PRSTATE.get(PRSTATE.KeyStateID) == 0) APL.NameFrom = PRS.CompanyStateID.str();
  }
  if (APLIMITS.add() != 0) return klv::db::error() + " Inserting APLimits";
  return {};
}

void Print1099Setup() {
  Desk d;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  GLOBALRESPONSE = d.Run();
}

}  // namespace klvap::tax1099
