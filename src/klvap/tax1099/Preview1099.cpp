// The four 1099 previews, one window design: the payer and recipient as the form prints
// them (the recipient's federal id masked), the year's amount and its allocation over the
// form's boxes by each form's table, the by-hand check on OK, and the vendor's box code
// taken only when OK saves the row.
#include "klvap/tax1099/Preview1099.hpp"

#include <string>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/frame/UpdateForm.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/FederalId.hpp"
#include "klvap/tax1099/Electronic1099.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::tax1099 {

namespace {

using namespace klvap::window_names;

using Box = klv::rt::Decimal<11, 2> APHIST_Record::*;

struct Target {
  int code;
  Box box;
};

// A box entry of the form: its caption and field (an amount, or a text).
struct Entry {
  const char* caption;
  Box amount = nullptr;
  klv::rt::Text<20> APHIST_Record::*text20 = nullptr;
  klv::rt::Text<10> APHIST_Record::*text10 = nullptr;
};

struct Design {
  const char* procedure;
  const char* title;     // while open
  const char* form;      // the form's name over the picture
  std::vector<Target> table;
  std::vector<Box> cleared;  // besides the table's
  std::vector<Box> summed;
  const char* mismatch;
  std::vector<Entry> entries;
};

constexpr const char* kMismatch =
    "Please make sure the total of all the boxes is equal|to the amount at the top of the window.";

const Design& design(PreviewForm f) {
  using R = APHIST_Record;
  static const Design misc{
      "Preview1099Misc",
      "Previewing 1099-MISC",
      "Form 1099-MISC  Miscellaneous Information",
      {{1, &R::Box1}, {2, &R::Box2}, {3, &R::Box3}, {4, &R::Box4}, {5, &R::Box5}, {6, &R::Box6},
       {8, &R::Box8}, {9, &R::Box9}, {10, &R::Box10}, {12, &R::Box12}, {13, &R::Box13}, {14, &R::Box14}},
      {},
      {&R::Box1, &R::Box2, &R::Box3, &R::Box4, &R::Box5, &R::Box6, &R::Box8, &R::Box9, &R::Box10, &R::Box12,
       &R::Box13, &R::Box14},
      kMismatch,
      {{"1 Rents", &R::Box1},
       {"2 Royalties", &R::Box2},
       {"3 Other income", &R::Box3},
       {"4 Federal income tax withheld", &R::Box4},
       {"5 Fishing boat proceeds", &R::Box5},
       {"6 Medical and health care payments", &R::Box6},
       {"7 direct sales of $5,000 or more (check box)", &R::Box7},
       {"8 Substitute payments in lieu of dividends or interest", &R::Box8},
       {"9 Crop insurance proceeds", &R::Box9},
       {"10 Gross proceeds paid to an attorney", &R::Box10},
       {"12 Section 409A deferrals", &R::Box12},
       {"13 Excess golden parachute payments", &R::Box13},
       {"14 Nonqualified deferred compensation", &R::Box14},
       {"16 State tax withheld", &R::Box16a},
       {"", &R::Box16b},
       {"17 State/Payer's state no.", nullptr, &R::Box17a},
       {"", nullptr, &R::Box17b},
       {"18 State income", &R::Box18a},
       {"", &R::Box18b}}};
  static const Design interest{
      "Preview1099Int",
      "Previewing 1099-INT",
      "Form 1099-INT  Interest Income",
      {{1, &R::Box1}, {2, &R::Box2}, {3, &R::Box3}, {4, &R::Box4}, {5, &R::Box5}, {6, &R::Box6},
       {8, &R::Box8}, {9, &R::Box9}, {10, &R::Box10}, {11, &R::Box11}},
      {},
      {&R::Box1, &R::Box2, &R::Box3, &R::Box4, &R::Box5, &R::Box6, &R::Box8, &R::Box9, &R::Box10, &R::Box11},
      "Please make sure the total of boxes 1-11 is equal|to the amount at the top of the window.",
      {{"1 Interest income", &R::Box1},
       {"2 Early withdrawal penalty", &R::Box2},
       {"3 Interest on U.S. Savings Bonds and Treas. obligations", &R::Box3},
       {"4 Federal income tax withheld", &R::Box4},
       {"5 Investment expenses", &R::Box5},
       {"6 Foreign tax paid", &R::Box6},
       {"7 Foreign country or U.S. possession", nullptr, &R::Box7String},
       {"8 Tax-exempt interest", &R::Box8},
       {"9 Specified private activity bond interest", &R::Box9},
       {"10 Market discount", &R::Box10},
       {"11 Bond premium", &R::Box11}}};
  static const Design nec{"Preview1099Nec",
                          "Previewing 1099-NEC",
                          "Form 1099-NEC  Nonemployee Compensation",
                          {},
                          {},
                          {},
                          kMismatch,
                          {{"1 Nonemployee compensation", &R::Box1},
                           {"4 Federal income tax withheld", &R::Box4},
                           {"5 State tax withheld", &R::Box16a},
                           {"", &R::Box16b},
                           {"6 State/Payer's state no.", nullptr, &R::Box17a},
                           {"", nullptr, &R::Box17b},
                           {"7 State income", &R::Box18a},
                           {"", &R::Box18b}}};
  static const Design div{
      "Preview1099Div",
      "Form 1099-DIV Preview",
      "Form 1099-DIV  Dividends and Distributions",
      {{1, &R::Box1}, {2, &R::Box2}, {3, &R::Box3}, {4, &R::Box4}, {5, &R::Box5}, {6, &R::Box6},
       {8, &R::Box8}, {9, &R::Box9}, {10, &R::Box10}, {12, &R::Box12}, {13, &R::Box13}},
      {&R::Box14},
      {&R::Box1, &R::Box1b, &R::Box2, &R::Box2b, &R::Box2c, &R::Box2d, &R::Box2e, &R::Box2f, &R::Box3, &R::Box4,
       &R::Box5, &R::Box6, &R::Box7, &R::Box8, &R::Box9, &R::Box10, &R::Box12, &R::Box13},
      kMismatch,
      {{"1a Total ordinary dividends", &R::Box1},
       {"1b Qualified dividends", &R::Box1b},
       {"2a Total capital gain distr.", &R::Box2},
       {"2b Unrecap. Sec. 1250 gain", &R::Box2b},
       {"2c Section 1202 gain", &R::Box2c},
       {"2d Collectibles (28%) gain", &R::Box2d},
       {"2e Section 897 ordinary dividends", &R::Box2e},
       {"2f Section 897 capital gain", &R::Box2f},
       {"3 Nondividend distributions", &R::Box3},
       {"4 Federal income tax withheld", &R::Box4},
       {"5 Section 199A dividends", &R::Box5},
       {"6 Investment expenses", &R::Box6},
       {"7 Foreign tax paid", &R::Box7},
       {"8", &R::Box8},
       {"9 Cash liquidation distributions", &R::Box9},
       {"10 Noncash liquidation distributions", &R::Box10},
       {"12 Exempt-interest dividends", &R::Box12},
       {"13 Specified private activity bond interest dividends", &R::Box13},
       {"14 State", nullptr, nullptr, &R::Box14aString},
       {"", nullptr, nullptr, &R::Box14bString},
       {"15 State identification no.", nullptr, nullptr, &R::Box15aString},
       {"", nullptr, nullptr, &R::Box15bString},
       {"16 State tax withheld", &R::Box16a},
       {"", &R::Box16b}}};
  switch (f) {
    case PreviewForm::Misc: return misc;
    case PreviewForm::Int: return interest;
    case PreviewForm::Nec: return nec;
    default: return div;
  }
}

std::string city_line(std::string_view city, std::string_view state, std::string_view zip) {
  return clip(city) + ", " + clip(state) + "  " + clip(zip);
}

class Preview : public UpdateForm {
 public:
  explicit Preview(PreviewForm f) : UpdateForm(w), Form(f), D(design(f)) {}
  klv::ui::Window w;
  DialogKeys Keys{*this};
  KeyboardNavigator Navigator;
  PreviewForm Form;
  const Design& D;
  klv::rt::Byte CustomAllocation = 0;
  klv::rt::Byte BoxCode = 0;  // the vendor's box code until OK
  klv::rt::Text<40> Payer[6]{};
  klv::rt::Text<80> Recipient[5]{};
  klv::rt::Text<15> RecipientId{}, PayerId{};

  Level Init() override {
    if (auto l = BeginInit(D.procedure); l != Level::Benign) return l;
    InsertAllowed = false;
    DeleteAllowed = false;
    if (Request == ChangeRecord && !UserMayChangeVendors()) Request = ViewRecord;
    OpenRelated(APHIST);
    OpenFile(SYSTEMS);
    RestorePosition = PRESERVEWINDOWLOCATIONS != 0;
    w.title = D.title;
    w.help = "html/AP_1099_Forms.htm#ap_1099_preview";
    window = &w;
    UpdateFile(APHIST, "?Cancel", false);
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    BoxCode = APV.Print1099Box;
    Fill();
    Layout();
    if (Form == PreviewForm::Nec) {
      APH.Box1 = APH.Amount;
    } else {
      CustomAllocation = BoxCode == 99 ? 1 : 0;
      if (CustomAllocation == 0) ResetAllocation(Form, APH, BoxCode);
    }
    if (Request == ViewRecord) {
      for (const auto& c : w.controls())
        if (c->kind() == ControlKind::Entry) c->read_only = true;
      if (auto* list = w.find("?BoxCode")) list->disabled = true;
      if (auto* option = w.find("?CustomAllocation")) option->disabled = true;
    }
    for (const auto& c : w.controls())
      if (c->kind() == ControlKind::Entry) c->alert(Key::MouseRight);
    Keys.AlertF10();
    Modes();
    Open();
    Navigator.ExcludeControl(w.control("?OK").number());
    Navigator.SetAlerts(0);
    return Level::Benign;
  }

  void Fill() {
    SYSTEMS.set();
    if (SYSTEMS.next() != 0) SYSTEMS.clear();
    Payer[0] = SYS.CompanyName.str();
    Payer[1] = SYS.Address1.str();
    Payer[2] = SYS.Address2.str();
    Payer[3] = city_line(SYS.City.str(), SYS.State.str(), SYS.Zip.str());
    Payer[4] = SYS.Phone.str();
    PayerId = SYS.FedTaxID.str();
    const auto lines = RecipientLines(APH, APV);
    for (int i = 0; i < 5; ++i) Recipient[i] = lines[static_cast<std::size_t>(i)];
    RecipientId = MaskFederalId(APV.FederalID.str());
  }

  void Layout() {
    int y = 6;
    if (Form != PreviewForm::Nec) {
      w.add(ControlKind::Prompt, "?APH:Amount:Prompt", "Total Amount Paid to Vendor This Year").place(8, y + 2, 140, 10);
      w.add(ControlKind::Entry, "?APH:Amount").bind(klv::rt::ref(APH.Amount)).pict("@n-21.2").place(150, y, 80, 12);
      y += 16;
      auto& option = w.add(ControlKind::Option, "?CustomAllocation").bind(klv::rt::ref(CustomAllocation));
      option.place(8, y, 230, 24);
      w.add(ControlKind::Radio, "?CustomAllocation:Radio1", "Report full amount in box", &option)
          .radio_value(klv::rt::Value(0))
          .place(10, y, 110, 10);
      w.add(ControlKind::Radio, "?CustomAllocation:Radio2", "Allocate to multiple boxes by hand", &option)
          .radio_value(klv::rt::Value(1))
          .place(10, y + 12, 150, 10);
      std::string codes;
      for (int c : AllocationCodes(Form)) codes += (codes.empty() ? "" : "|") + std::to_string(c) + "|#" + std::to_string(c);
      w.add(ControlKind::DropList, "?BoxCode").bind(klv::rt::ref(BoxCode)).choices(codes).place(124, y - 1, 30, 12);
      y += 30;
    }
    w.add(ControlKind::String, "?FormName", D.form).place(8, y, 300, 10);
    w.add(ControlKind::String, "?Year", "Tax year " + std::to_string(APH.Year)).place(320, y, 80, 10);
    y += 14;
    const int top = y;
    // The payer and the recipient, as the form prints them.
    auto& payer = w.add(ControlKind::Group, "?PayerGroup", "PAYER'S name, street address, city, state, ZIP code, and telephone no.")
                      .place(4, y, 236, 70);
    for (int i = 0; i < 5; ++i)
      w.add(ControlKind::String, "?Payer" + std::to_string(i + 1), "", &payer)
          .bind(klv::rt::ref(Payer[i]))
          .pict("@s40")
          .place(10, y + 10 + i * 11, 220, 10);
    y += 74;
    auto& ids = w.add(ControlKind::Group, "?IdGroup", "").place(4, y, 236, 30);
    w.add(ControlKind::Prompt, "?PayerId:Prompt", "PAYER'S Federal identification number", &ids).place(10, y + 4, 140, 10);
    w.add(ControlKind::String, "?PayerId", "", &ids).bind(klv::rt::ref(PayerId)).pict("@s15").place(154, y + 4, 80, 10);
    w.add(ControlKind::Prompt, "?RecipientId:Prompt", "RECIPIENT'S identification number", &ids).place(10, y + 16, 140, 10);
    w.add(ControlKind::String, "?RecipientId", "", &ids).bind(klv::rt::ref(RecipientId)).pict("@s15").place(154, y + 16, 80, 10);
    y += 34;
    auto& recipient = w.add(ControlKind::Group, "?RecipientGroup", "RECIPIENT'S name, street address, city, state, and ZIP code")
                          .place(4, y, 236, 70);
    for (int i = 0; i < 5; ++i)
      w.add(ControlKind::String, "?Recipient" + std::to_string(i + 1), "", &recipient)
          .bind(klv::rt::ref(Recipient[i]))
          .pict("@s80")
          .place(10, y + 10 + i * 11, 220, 10);
    y += 74;
    w.add(ControlKind::Prompt, "?Account:Prompt", "Account number (see instructions)").place(8, y, 120, 10);
    w.add(ControlKind::String, "?APV:CustomerAccount").bind(klv::rt::ref(APV.CustomerAccount)).pict("@s30").place(130, y, 110, 10);
    const int left_bottom = y + 14;

    // The boxes, in columns of at most twelve beside the payer and recipient.
    constexpr int kColumn = 200, kPerColumn = 12;
    const int columns = static_cast<int>((D.entries.size() + kPerColumn - 1) / kPerColumn);
    const std::size_t per = (D.entries.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns);
    auto& boxes = w.add(ControlKind::Group, "?BoxGroup", "").place(246, top, columns * kColumn + 4, 10);
    int by = top + 6, col = 0, bottom = top;
    for (std::size_t i = 0; i < D.entries.size(); ++i) {
      if (i > 0 && i % per == 0) {
        ++col;
        by = top + 6;
      }
      const Entry& e = D.entries[i];
      const int x = 250 + col * kColumn;
      const std::string n = std::to_string(i + 1);
      if (*e.caption) {
        w.add(ControlKind::Prompt, "?Box" + n + ":Prompt", e.caption, &boxes).place(x, by, kColumn - 6, 10);
        by += 10;
      }
      auto& entry = w.add(ControlKind::Entry, "?Box" + n, "", &boxes).place(x, by, 80, 12);
      if (e.amount) entry.bind(klv::rt::ref(APH.*(e.amount))).pict("@n-14.2");
      else if (e.text20) entry.bind(klv::rt::ref(APH.*(e.text20))).pict("@s20");
      else entry.bind(klv::rt::ref(APH.*(e.text10))).pict("@s10");
      by += 16;
      bottom = std::max(bottom, by);
    }
    boxes.height = bottom - top + 2;
    const int width = 250 + columns * kColumn + 4;
    y = std::max(left_bottom, bottom + 8);
    w.add(ControlKind::Button, "?OK", "&OK").make_default().place(width - 138, y, 42, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").place(width - 92, y, 42, 14);
    w.add(ControlKind::Button, "?Help", "&Help").place(width - 46, y, 42, 14);
    w.place.width = width;
    w.place.height = y + 20;
  }

  // The box group is edited by hand only; the list chooses the box otherwise.
  void Modes() {
    if (Form == PreviewForm::Nec) return;
    const bool byHand = CustomAllocation == 1;
    w.control("?BoxGroup").disabled = !byHand;
    w.control("?BoxCode").disabled = byHand || Request == ViewRecord;
    if (w.is_open()) w.display();
  }

  Level TakeEvent() override {
    if (Keys.TakeEvent()) return Level::Notify;
    if (Navigator.TakeEvent()) return Level::Notify;
    return WindowManager::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (Keys.TakeAccepted()) return Level::Notify;
    if (f == "?Help") {
      w.press_key(Key::F1);
      return Level::Notify;
    }
    if (f == "?BoxCode" && !AcceptAll) {
      w.update(f);
      ResetAllocation(Form, APH, BoxCode);
      w.display();
    } else if (f == "?CustomAllocation" && !AcceptAll) {
      w.update(f);
      if (CustomAllocation == 0) ResetAllocation(Form, APH, BoxCode);
      Modes();
    } else if (f == "?APH:Amount" && !AcceptAll) {
      // The full amount follows the total as it is typed.
      w.update(f);
      if (CustomAllocation == 0) {
        ResetAllocation(Form, APH, BoxCode);
        w.display();
      }
    } else if (f == "?OK" && Form != PreviewForm::Nec) {
      w.update();
      if (CustomAllocation == 1) {
        if (!AllocationBalances(Form, APH)) {
          klv::ui::message(D.mismatch, "Figure Mismatch", klv::ui::MessageIcon::Exclamation);
          return Level::Notify;
        }
        BoxCode = 99;
      }
    }
    return WindowManager::TakeAccepted();
  }

  void TakeCompleted() override {
    if (Form != PreviewForm::Nec) APV.Print1099Box = BoxCode;
  }
};

void run(PreviewForm f) {
  Preview p(f);
  GLOBALRESPONSE = p.Run();
}

}  // namespace

std::array<std::string, 5> RecipientLines(const APHIST_Record&, const APVENDOR_Record& v) {
  std::string name = clip(v.VendorName.str());
  if (const auto at = name.find(';'); at != std::string::npos && at >= 1) {
    std::string after = name.substr(at + 1);
    const auto first = after.find_first_not_of(' ');
    after = first == std::string::npos ? std::string() : clip(after.substr(first));
    name = after + " " + name.substr(0, at);
  }
  std::array<std::string, 5> lines;
  // The name that goes with the TIN first, the business name under it, as the forms print them.
  lines[0] = name;
  if (v.DBA == 1 && !clip(v.DBAName.str()).empty()) lines[1] = "dba " + clip(v.DBAName.str());
  lines[2] = clip(v.Address.str());
  lines[3] = clip(v.Address2.str());
  lines[4] = RecipientCityLine(v, "  ");  // the country of an address abroad after it
  return lines;
}

std::vector<int> AllocationCodes(PreviewForm form) {
  std::vector<int> codes;
  for (const Target& t : design(form).table) codes.push_back(t.code);
  return codes;
}

void ResetAllocation(PreviewForm form, APHIST_Record& row, int code) {
  const Design& d = design(form);
  for (const Target& t : d.table) row.*(t.box) = 0;
  for (Box b : d.cleared) row.*b = 0;
  for (const Target& t : d.table)
    if (t.code == code) row.*(t.box) = row.Amount;
}

bool AllocationBalances(PreviewForm form, const APHIST_Record& row) {
  klv::rt::Dec sum;
  for (Box b : design(form).summed) sum = sum + klv::rt::Dec(row.*b);
  return sum == klv::rt::Dec(row.Amount);
}

void Preview1099Misc() { run(PreviewForm::Misc); }
void Preview1099Int() { run(PreviewForm::Int); }
void Preview1099Nec() { run(PreviewForm::Nec); }
void Preview1099Div() { run(PreviewForm::Div); }

}  // namespace klvap::tax1099
