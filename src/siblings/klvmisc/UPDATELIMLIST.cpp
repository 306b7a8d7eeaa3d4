// The list editor of a saved report format: the values of one kind (vendor ids, jobs,
// accounts, states ...) listed with the format, added, changed, deleted and checked against
// their files.
#include "siblings/klvmisc/UPDATELIMLIST.hpp"

#include <memory>
#include <vector>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "siblings/klvar/BROWSEARCUST.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvjc/BROWSEJCCODE.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/limit_lists.hpp"
#include "siblings/picker.hpp"

namespace klvmisc {

namespace {

using namespace klvdata;
using klv::rt::Long;
using klv::rt::Value;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

// The kinds that can be edited, built on the first call. Vendor must stay first, because the
// purchase order lookup takes kinds()[0] to find the vendor's name. The last value of each tells
// whether the kind is kept as a number or as text.
const std::vector<LimitKind>& kinds() {
  static const std::vector<LimitKind> k{{"VendorID", "Vendor", true},     {"CustomerID", "Customer", true},
                                        {"JobID", "Job", false},          {"APAccounts", "Account", false},
                                        {"CostCode", "Cost Code", false}, {"PONumber", "Purchase Order", false}};
  return k;
}

std::string trimmed(const std::string& s) {
  std::string t = klv::rt::clip(s);
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

// One value of a list: numeric kinds use `number` and leave `text` empty, the others use `text`
// and leave `number` at 0. An Entry with both at their defaults stands for a blank.
struct Entry {
  std::string text;
  Long number = 0;
};

// Looks the value up on its file; answers the record's name when found, and leaves in
// `spelled` the value as the file spells it (a purchase order number is found without
// regard to case, and the printouts look listed numbers up as they are stored).
std::optional<std::string> find_value(const LimitKind& kind, const std::string& text, Long number,
                                      std::string* spelled = nullptr) {
  // Stays nullopt when there is no such record, which differs from an empty string: that is a
  // record found with a blank name.
  std::optional<std::string> name;
  if (kind.type == "VendorID") {
    // The lookup reads into the file's shared buffer, so the row that was there is kept and put
    // back whether or not the record is found. Each kind below does the same with its own buffer.
    const auto saved = APV;
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(number);
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) name = APV.VendorName.clipped();
    APV = saved;
  } else if (kind.type == "CustomerID") {
    const auto saved = ARC;
    ARCUST.clear();
    ARC.CustomerID = static_cast<klv::rt::ULong>(number);
    if (ARCUST.get(ARCUST.KeyCustomerID) == 0) name = ARC.CustomerName.clipped();
    ARC = saved;
  } else if (kind.type == "JobID") {
    const auto saved = JCH;
    JCHEADER.clear();
    JCH.JobID = text;
    if (JCHEADER.get(JCHEADER.KeyJobID) == 0) name = JCH.JobName.clipped();
    JCH = saved;
  } else if (kind.type == "APAccounts") {
    const auto saved = GLM;
    GLMASTER.clear();
    GLM.Account = text;
    if (GLMASTER.get(GLMASTER.KeyAccount) == 0) name = GLM.Description.clipped();
    GLM = saved;
  } else if (kind.type == "CostCode") {
    const auto saved = JCD;
    JCCODE.clear();
    JCD.CostCode = text;
    if (JCCODE.get(JCCODE.KeyCostCode) == 0) name = JCD.Description.clipped();
    JCD = saved;
  } else if (kind.type == "PONumber") {
    const auto saved = POM;
    POMASTER.clear();
    POM.PONumber = text;
    if (POMASTER.get(POMASTER.KeyPONumber) == 0) {
      // The vendor and the stored spelling are taken before the buffer is put back, as they would
      // be lost with it. A purchase order is shown under its vendor's name, and one whose vendor
      // is gone still counts as found, with an empty name.
      const Long vendor = POM.VendorID;
      if (spelled) *spelled = POM.PONumber.clipped();
      POM = saved;
      return find_value(kinds()[0], "", vendor).value_or("");
    }
    POM = saved;
  }
  return name;
}

// Opens the kind's picker at the value; answers the chosen value.
std::optional<Entry> pick_value(const LimitKind& kind, const std::string& text, Long number) {
  // The pickers are told what to do and answer through these globals, so both are put back at the
  // end and the caller's own request and response survive.
  const Long request = GLOBALREQUEST, response = GLOBALRESPONSE;
  std::optional<Entry> chosen;
  GLOBALREQUEST = SelectRecord;
  if (kind.type == "VendorID") {
    const auto saved = APV;
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(number);
    siblings::RunPicker({"Select a Vendor", &APVENDOR, &APVENDOR.KeyVendorName, "APV:VendorName",
                         {{"Vendor Name", "APV:VendorName", "@s50", 200}, {"Vendor", "APV:VendorID", "@n_10", 50, true}}});
    // The choice is copied out before the buffer is restored; read afterwards, it would be the
    // caller's old row.
    if (GLOBALRESPONSE == RequestCompleted) chosen = Entry{"", static_cast<Long>(APV.VendorID)};
    APV = saved;
  } else if (kind.type == "CustomerID") {
    const auto saved = ARC;
    ARCUST.clear();
    ARC.CustomerID = static_cast<klv::rt::ULong>(number);
    klvar::BROWSEARCUST();
    if (GLOBALRESPONSE == RequestCompleted) chosen = Entry{"", static_cast<Long>(ARC.CustomerID)};
    ARC = saved;
  } else if (kind.type == "JobID") {
    const auto saved = JCH;
    JCHEADER.clear();
    JCH.JobID = text;
    klvjc::BROWSEJCHEADER();
    if (GLOBALRESPONSE == RequestCompleted) chosen = Entry{JCH.JobID.clipped(), 0};
    JCH = saved;
  } else if (kind.type == "APAccounts") {
    const auto saved = GLM;
    // The account browse takes its filter from REPORTFILTER, which is only borrowed here and is
    // put back as soon as the browse returns.
    const std::string filter = REPORTFILTER.str();
    GLMASTER.clear();
    GLM.Account = text;
    REPORTFILTER = "All Payable Accounts";
    klvgl::BROWSEGLMASTER();
    REPORTFILTER = filter;
    if (GLOBALRESPONSE == RequestCompleted) chosen = Entry{GLM.Account.clipped(), 0};
    GLM = saved;
  } else if (kind.type == "CostCode") {
    const auto saved = JCD;
    JCCODE.clear();
    JCD.CostCode = text;
    klvjc::BROWSEJCCODE();
    if (GLOBALRESPONSE == RequestCompleted) chosen = Entry{JCD.CostCode.clipped(), 0};
    JCD = saved;
  } else if (kind.type == "PONumber") {
    const auto saved = POM;
    POMASTER.clear();
    POM.PONumber = text;
    siblings::RunPicker({"Select a Purchase Order", &POMASTER, &POMASTER.KeyPONumber, "POM:PONumber",
                         {{"PO Number", "POM:PONumber", "@s15", 70}, {"Vendor", "POM:VendorID", "@n_10", 50, true}}});
    if (GLOBALRESPONSE == RequestCompleted) chosen = Entry{POM.PONumber.clipped(), 0};
    POM = saved;
  }
  GLOBALREQUEST = request;
  GLOBALRESPONSE = response;
  return chosen;
}

// The editor window. `rows` holds the saved values and `source` the lines shown for them, both
// rebuilt by load after every change. An added value passes through typed, then find_value or
// pick_value, then add; each change is written at once, so Close has nothing left to save.
struct ListWindow : klv::abc::WindowManager {
  ListWindow(LimitKind k, std::string f, Long id)
      : kind(std::move(k)), limitFile(std::move(f)), limitId(id), title("Edit " + kind.label + " List"), w(title) {}
  // The order of these members matters: `title` is made from `kind`, and `w` from `title`, and
  // members are set up in the order they are declared.
  LimitKind kind;
  std::string limitFile;
  Long limitId;
  std::string title;
  klv::ui::Window w;
  klv::rt::Text<30> Value;
  std::shared_ptr<klv::ui::RowsSource> source = std::make_shared<klv::ui::RowsSource>();
  std::vector<LimitRow> rows;

  void load() {
    rows = ReadLimitRows(limitFile, limitId, kind.type);
    // The lines are filled in the same order as `rows`, so that line n of the list is rows[n - 1],
    // which Delete relies on.
    source->rows.clear();
    for (const auto& r : rows) {
      const std::string shown = kind.numeric ? std::to_string(r.number) : r.text;
      source->rows.push_back({klv::rt::Value(shown), klv::rt::Value(LimitValueName(kind, r.text, r.number))});
    }
    auto& list = w.control("?List");
    // The selection counts from 1, with 0 for none. After deleting the last of three rows it moves
    // from 3 to 2; an emptied list gives 0, and the first row added after that is selected.
    if (list.selected > static_cast<long>(rows.size())) list.selected = static_cast<long>(rows.size());
    if (list.selected == 0 && !rows.empty()) list.selected = 1;
    w.display();
  }

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    w.add(ControlKind::List, "?List")
        .list_format(std::string("60") + (kind.numeric ? "R(2)" : "L(2)") + "|M~" + kind.label + "~L(1)@s30@200L(2)|M~Name~@s50@")
        .rows(source);
    w.add(ControlKind::Prompt, "?Value:Prompt", "&" + kind.label + ":");
    w.add(ControlKind::Entry, "?Value").bind(klv::rt::ref(Value)).pict("@s30");
    w.add(ControlKind::Button, "?Lookup", "...").tip_text("Select from the list");
    w.add(ControlKind::Button, "?Add", "&Add").make_default();
    w.add(ControlKind::Button, "?Delete", "&Delete");
    w.add(ControlKind::Button, "?Close", "Close");
    CancelControl = "?Close";
    Open();
    // Comes after the controls are added, because load looks up ?List to set its selection.
    load();
    return Level::Benign;
  }

  // Reads the typed value; nullopt (with a message) when it cannot be a value of the kind.
  std::optional<Entry> typed() {
    const std::string t = trimmed(Value.str());
    // A blank is not an error: it answers an empty Entry, which makes TakeAccepted open the
    // picker.
    if (t.empty()) return Entry{};
    if (!kind.numeric) return Entry{t, 0};
    // Digits only, so a sign or a decimal point is refused too. At most nine of them, 999999999,
    // which fits a 32-bit number, so stol cannot overflow.
    if (t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) {
      klv::ui::message("A " + kind.label + " ID is a whole number.", title, klv::ui::MessageIcon::Exclamation);
      return std::nullopt;
    }
    return Entry{"", static_cast<Long>(std::stol(t))};
  }

  void add(const Entry& e) {
    // Duplicates are looked for in the rows as last loaded. Text is compared in its folded form,
    // so spellings that fold alike count as one value.
    for (const auto& r : rows)
      if (kind.numeric ? r.number == e.number : FoldedValue(r.text) == FoldedValue(e.text)) {
        klv::ui::message("That " + kind.label + " is already in the list.", title, klv::ui::MessageIcon::Exclamation);
        return;
      }
    if (AddLimitRow(limitFile, limitId, kind.type, e.text, e.number) != 0) {
      // The typed value is left in the entry, so the user can try again.
      klv::ui::message(LIMLIST.error() + " Inserting LimList");
      return;
    }
    Value = "";
    load();
    w.control("?List").selected = static_cast<long>(rows.size());
    w.display();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Add" || f == "?Lookup") {
      w.update();
      const auto t = typed();
      if (!t) {
        w.select("?Value");
        return Level::Notify;
      }
      // A typed 0 counts as blank for a numeric kind, so it opens the picker as an empty entry
      // does.
      const bool blank = kind.numeric ? t->number == 0 : t->text.empty();
      std::optional<Entry> e = t;
      std::string spelled = t->text;
      // The picker opens for Lookup, for a blank, and for a value its file does not hold;
      // find_value runs only when the first two do not apply. A value that is found goes in
      // without the picker, as the file spells it: a purchase order typed "po12" and stored as
      // "PO12" is added as "PO12". The other kinds leave `spelled` as typed.
      if (f == "?Lookup" || blank || !find_value(kind, t->text, t->number, &spelled))
        e = pick_value(kind, t->text, t->number);
      else
        e->text = spelled;
      // Empty when the picker was left without a choice, and then nothing is added.
      if (e) add(*e);
      w.select("?Value");
      return Level::Benign;
    }
    if (f == "?Delete") {
      const long at = w.control("?List").selected;
      // An empty list has the selection 0, so Delete does nothing there.
      if (at >= 1 && at <= static_cast<long>(rows.size())) {
        if (DeleteLimitRow(rows[static_cast<std::size_t>(at - 1)].recordId) != 0)
          klv::ui::message(LIMLIST.error() + " Deleting LimList");
        // Read again even when the delete failed, so the list shows what the file holds.
        load();
      }
      return Level::Benign;
    }
    if (f == "?Close") {
      Response = klv::ui::RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

// Answers a copy of the kind, or nullopt for a type that is not in the table, which UPDATELIMLIST
// turns into a refusal.
std::optional<LimitKind> FindLimitKind(const std::string& type) {
  for (const auto& k : kinds())
    if (FoldedValue(k.type) == FoldedValue(type)) return k;
  return std::nullopt;
}

// A missing record and a blank name both become an empty string, so a listed value whose record is
// gone still shows, with no name beside it.
std::string LimitValueName(const LimitKind& kind, const std::string& text, klv::rt::Long number) {
  return find_value(kind, text, number).value_or("");
}

void UPDATELIMLIST() {
  // The caller passes its request in globals: JOBFIELD names the format's file, REPORTFILTER the
  // kind of list, and the format's id is taken from the buffer of that file.
  const std::string limitFile = klvdata::JOBFIELD.clipped();
  const auto kind = FindLimitKind(klvdata::REPORTFILTER.str());
  const auto id = LimitIdInBuffer(limitFile);
  if (!kind || !id) {
    klv::ui::message("This list cannot be edited here.", "Edit List", klv::ui::MessageIcon::Exclamation);
    return;
  }
  // The window gets its own copies of all three, so what the pickers do to the globals and buffers
  // while it runs cannot change which list is edited.
  ListWindow win(*kind, limitFile, *id);
  win.Run();
}

}  // namespace klvmisc
