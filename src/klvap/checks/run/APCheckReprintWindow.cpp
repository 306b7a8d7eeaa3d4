// "Reprint Checks": the two lists of printed and to-be-reprinted checks (green-bar rows
// with their colours), the moves between them by range or by hand, the next blank check and
// voucher numbers, and the three answers the window gives the check run.
#include "klvap/checks/run/APCheckReprintWindow.hpp"

#include <memory>
#include <string>
#include <vector>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"

namespace klvap::checks {

// Runs a modal choice over the check run's shared queues: Init empties PayQueue into
// AvailableQueue, and the two lists then show those queues directly, so moving a row between lists
// moves it between queues. Each answer first reads what it needs from the screen, rearranges the
// queues or sets a run flag, and then ends through close(). That order matters, because the window
// refuses to close until an answer has been recorded. The range answer works from the two numbers
// entered, while the individual answer works from what the user left in PayQueue.
klv::rt::ULong LastGoodCheck = 0;
klv::rt::ULong NextBlankCheck = 0;

namespace {

using namespace klvap::window_names;
using klv::rt::Value;

// A check number as a whole number; text that is not one counts as 0. A voucher's
// "EFT" prefix is not part of its number.
klv::rt::ULong check_number(std::string_view text, bool voucher) {
  // The steps run in order: trailing blanks go, then leading ones, then the prefix, so a voucher's
  // " EFT00123" gives 123. The same text without the voucher flag still holds letters and gives 0.
  // An all-blank text is erased whole, because the search then returns npos.
  std::string s = clip(text);
  s.erase(0, s.find_first_not_of(' '));
  if (voucher && s.rfind("EFT", 0) == 0) s.erase(0, 3);
  // At most ten digits reach stoull, so it can neither throw nor overflow. Ten digits can still
  // exceed 32 bits: 4294967295 is kept, 4294967296 becomes 0.
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return 0;
  const unsigned long long n = std::stoull(s);
  return n > 0xFFFFFFFFull ? 0 : static_cast<klv::rt::ULong>(n);
}

// Orders by the check number field as stored. The range split in reprint_now parses every number
// itself and does not depend on this order.
void sort_printed() { AvailableQueue.sort(klv::rt::by(&AvailableRow::AVCheckNo)); }
void sort_reprint() { PayQueue.sort(klv::rt::by(&PayRow::PayCheckNo)); }

// Rows of the two lists as their columns read them: vendor id, name, amount (and check
// number), each value followed by its four colours; odd rows on the green bar.
class CheckListSource : public klv::ui::ListSource {
 public:
  explicit CheckListSource(bool printed) : printed_(printed) {}
  long records() const override { return printed_ ? AvailableQueue.records() : PayQueue.records(); }
  // Fields count from 1 in groups of five: the value, then four colours. Field 6 is (6-1)/5 =
  // column 1, part 0, the vendor name; field 8 is column 1, part 2, a colour. Rows outside the
  // queue give an empty value, so a list that redraws after its queue shrank reads nothing past
  // the end.
  Value field(long row, int field) const override {
    if (row < 1 || row > records()) return {};
    const int column = (field - 1) / 5, part = (field - 1) % 5;
    // Only the third field of a group is coloured, and only on odd rows; -1 everywhere else leaves
    // the list's default colour.
    if (part != 0) return Value(part == 2 && row % 2 == 1 ? klvdata::GLO::ListBoxGreenBar : klv::rt::Long(-1));
    if (printed_) {
      const auto& r = AvailableQueue.at(static_cast<klv::rt::Long>(row));
      switch (column) {
        case 0: return Value(static_cast<klv::rt::Long>(r.AVVendorID));
        case 1: return Value(r.AVVendorName.str());
        case 2: return Value(r.AVAmount);
        case 3: return Value(r.AVCheckNo.str());
        default: return {};
      }
    }
    const auto& r = PayQueue.at(static_cast<klv::rt::Long>(row));
    switch (column) {
      case 0: return Value(static_cast<klv::rt::Long>(r.PayVendorID));
      case 1: return Value(r.PayVendorName.str());
      case 2: return Value(r.PayAmount);
      default: return {};
    }
  }

 private:
  bool printed_;
};

// Holds no copy of the checks: apart from the mode and the answered flag, its state lives in the
// shared queues and the two global numbers, which outlast the window.
struct ReprintWindow : klv::ui::WindowController {
  klv::ui::Window w{"Reprint Checks"};
  // "R" for range mode, "I" for individual mode. In range mode PayQueue stays empty until an
  // answer is given, since Init and the switch back to "R" both move its rows to AvailableQueue.
  klv::rt::Text<1> ReprintType;
  bool answered = false;  // one of the three answers closes the window

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "APCheckReprintWindow";
    w.help = "html/AP_Print_Post_Checks.htm#ap_reprint_checks_screen";
    // Opening: numbers at 0, range mode, every printed check on the printed list.
    LastGoodCheck = 0;
    NextBlankCheck = 0;
    ReprintType = "R";
    {
      const klv::ui::WaitCursor wait;
      AvailableQueue.clear();
      AvailableQueue.free();
      // Every row is copied before PayQueue is freed below. The walk runs backwards, but the sort
      // that follows settles the order shown.
      for (long i = static_cast<long>(PayQueue.records()); i >= 1; --i) {
        AvailableQueue.buf = AvailableRowOf(PayQueue.at(i));
        AvailableQueue.add();
      }
      PayQueue.free();
      sort_printed();
    }
    auto& option = w.add(ControlKind::Option, "?ReprintType").bind(klv::rt::ref(ReprintType)).place(8, 4, 300, 14);
    w.add(ControlKind::Radio, "?ReprintType:Radio1", "&Range of Check Numbers", &option)
        .radio_value("R")
        .place(12, 6, 110, 10);
    w.add(ControlKind::Radio, "?ReprintType:Radio2", "&Individual Checks", &option)
        .radio_value("I")
        .place(160, 6, 100, 10);
    w.add(ControlKind::Prompt, "?LastGoodCheck:Prompt", "Enter the number of the last check that printed properly")
        .place(12, 26, 220, 10);
    w.add(ControlKind::Entry, "?LastGoodCheck").bind(klv::rt::ref(LastGoodCheck)).pict("@n_13b").place(240, 25, 60, 12);
    w.add(ControlKind::Prompt, "?NextBlankCheck:Prompt", "Enter the number of the next available blank check form")
        .place(12, 42, 220, 10);
    w.add(ControlKind::Entry, "?NextBlankCheck").bind(klv::rt::ref(NextBlankCheck)).pict("@n_13b").place(240, 41, 60, 12);
    w.add(ControlKind::Panel, "?PrintedPanel").place(8, 60, 226, 150).disabled = true;
    w.add(ControlKind::Prompt, "?PrintedList:Prompt", "Checks Printed by System:").place(12, 62, 150, 10).disabled =
        true;
    auto& printed = w.add(ControlKind::List, "?PrintedList")
                        .list_format("[24R(2)|*@n_6b@96L(2)|*@s50@](120)|~Vendor~48R(2)|*~Amount~@n-15.2@"
                                     "34L(2)|*~Check #~@s15@")
                        .rows(std::make_shared<CheckListSource>(true))
                        .place(12, 74, 218, 132);
    printed.disabled = true;
    printed.drag_id = "ReprintFromPrinted";
    printed.drop_ids = {"ReprintFromReprint"};
    w.add(ControlKind::Button, "?Add", ">").tip_text("Reprint the highlighted check").place(238, 96, 20, 14).disabled =
        true;
    w.add(ControlKind::Button, "?Remove", "<").tip_text("Do not reprint the highlighted check").place(238, 114, 20, 14)
        .disabled = true;
    w.add(ControlKind::Button, "?AddAll", ">>").tip_text("Reprint every check").place(238, 140, 20, 14).disabled = true;
    w.add(ControlKind::Button, "?RemoveAll", "<<").tip_text("Reprint no check").place(238, 158, 20, 14).disabled = true;
    w.add(ControlKind::Panel, "?ReprintPanel").place(262, 60, 226, 150).disabled = true;
    w.add(ControlKind::Prompt, "?ReprintList:Prompt", "Reprint the Following Checks:").place(266, 62, 150, 10).disabled =
        true;
    auto& reprint = w.add(ControlKind::List, "?ReprintList")
                        .list_format("[24R(2)|*@n_6b@120L(2)|*@s50@](144)|~Vendor~52R(2)|*~Amount~@n-15.2@")
                        .rows(std::make_shared<CheckListSource>(false))
                        .place(266, 74, 218, 114);
    reprint.disabled = true;
    reprint.drag_id = "ReprintFromReprint";
    reprint.drop_ids = {"ReprintFromPrinted"};
    w.add(ControlKind::Prompt, "?NextBlankCheck:Prompt:2", "Enter the number of the next available blank check form")
        .place(266, 192, 150, 16)
        .disabled = true;
    // Bound to the same variable as the range mode entry, so a number typed in one mode is still
    // there after switching to the other.
    w.add(ControlKind::Entry, "?NextBlankCheck:2").bind(klv::rt::ref(NextBlankCheck)).pict("@n_13b").place(424, 193, 60, 12)
        .disabled = true;
    w.add(ControlKind::Button, "?ReprintNow", "&Reprint Now").place(8, 218, 90, 14);
    w.add(ControlKind::Button, "?ContinueWithout", "&Continue Without Reprinting").place(104, 218, 120, 14);
    w.add(ControlKind::Button, "?UndoRun", "&Undo Check Run").place(230, 218, 90, 14);
    w.add(ControlKind::Button, "?Help", "&Help").place(434, 218, 54, 14);
    window = &w;
    Open();
    apply_mode();
    return Level::Benign;
  }

  // Exactly one of the two control groups is enabled at a time. A control added for either mode
  // has to be listed in its group here, or it stays usable in both.
  void apply_mode() {
    const bool individual = clip(ReprintType.str()) == "I";
    for (const char* e : {"?LastGoodCheck:Prompt", "?LastGoodCheck", "?NextBlankCheck:Prompt", "?NextBlankCheck"})
      w.control(e).disabled = individual;
    for (const char* e : {"?NextBlankCheck:Prompt:2", "?NextBlankCheck:2", "?PrintedList", "?ReprintList", "?Add",
                          "?Remove", "?AddAll", "?RemoveAll", "?PrintedList:Prompt", "?ReprintList:Prompt",
                          "?PrintedPanel", "?ReprintPanel"})
      w.control(e).disabled = !individual;
    w.display();
  }

  // ---- moves ------------------------------------------------------------------------
  void add_one() {
    auto& list = w.control("?PrintedList");
    const long row = list.selected;
    if (row < 1 || row > static_cast<long>(AvailableQueue.records())) return;
    // The row is copied to the other queue before it is deleted here; get() makes it the current
    // record that del() removes.
    PayQueue.buf = PayRowOf(AvailableQueue.at(row));
    PayQueue.add();
    AvailableQueue.get(row);
    AvailableQueue.del();
    sort_reprint();
    // The highlight stays on the same position, so repeated presses work down the list. Moving row
    // 3 of 3 leaves two rows and selects row 2; moving the last remaining row selects 0, which the
    // range check above turns into no action.
    list.selected = std::min<long>(row, static_cast<long>(AvailableQueue.records()));
    w.display();
  }
  // Mirror of add_one, with the same clamped highlight, working from the reprint list's selection.
  void remove_one() {
    auto& list = w.control("?ReprintList");
    const long row = list.selected;
    if (row < 1 || row > static_cast<long>(PayQueue.records())) return;
    AvailableQueue.buf = AvailableRowOf(PayQueue.at(row));
    AvailableQueue.add();
    PayQueue.get(row);
    PayQueue.del();
    sort_printed();
    list.selected = std::min<long>(row, static_cast<long>(PayQueue.records()));
    w.display();
  }
  // Appends to whatever PayQueue already holds, so rows moved earlier are kept. continue_without
  // also relies on this to put the whole run back together.
  void add_all() {
    for (long i = static_cast<long>(AvailableQueue.records()); i >= 1; --i) {
      PayQueue.buf = PayRowOf(AvailableQueue.at(i));
      PayQueue.add();
    }
    AvailableQueue.free();
    sort_reprint();
    w.display();
  }
  void remove_all() {
    for (long i = static_cast<long>(PayQueue.records()); i >= 1; --i) {
      AvailableQueue.buf = AvailableRowOf(PayQueue.at(i));
      AvailableQueue.add();
    }
    PayQueue.free();
    sort_printed();
    w.display();
  }

  void cannot_continue(const char* text) {
    if (klvdata::GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
    klv::ui::message(text, "Cannot Continue", MessageIcon::Exclamation);
  }

  // The flag is set before the event is posted because TakeWindowEvent swallows a CloseWindow that
  // arrives without an answer.
  void close() {
    answered = true;
    w.post(Event::CloseWindow);
  }

  // ---- the three answers ----------------------------------------------------------------
  // The two next-blank entries share one number: only the mode's own entry is taken.
  void take_entries() {
    // Updating the other mode's entry as well could overwrite the shared number with the older
    // text still on that disabled control.
    if (clip(ReprintType.str()) == "I") {
      w.update("?NextBlankCheck:2");
    } else {
      w.update("?LastGoodCheck");
      w.update("?NextBlankCheck");
    }
  }

  void reprint_now() {
    take_entries();
    const bool individual = clip(ReprintType.str()) == "I";
    if (!individual) {
      // Zero means not entered. This return comes before any queue is touched, so the user can
      // correct the numbers and try again. It also keeps a check number that parses to 0 from
      // matching the last good number below.
      if (LastGoodCheck == 0 || NextBlankCheck == 0) {
        cannot_continue(
            "In order to reprint a range of checks, you must enter both the number of the last check that printed "
            "properly and the number of the next available check in the printer.");
        return;
      }
      PayQueue.free();
      // The last good number is a voucher's when only a voucher carries it.
      bool check_has = false, voucher_has = false;
      for (const auto& r : AvailableQueue) {
        if (check_number(r.AVCheckNo.str(), r.AVEFT == 3) != LastGoodCheck) continue;
        (r.AVEFT == 3 ? voucher_has : check_has) = true;
      }
      // When no row carries the number, or both kinds do, checks are compared. With checks 101 to
      // 104, voucher EFT103 and last good number 102, checks 103 and 104 are printed again, while
      // 101, 102 and EFT103 go to PaidQueue.
      const bool vouchers_counted = voucher_has && !check_has;
      for (const auto& r : AvailableQueue) {
        const bool voucher = r.AVEFT == 3;
        if (voucher == vouchers_counted && check_number(r.AVCheckNo.str(), voucher) > LastGoodCheck) {
          PayQueue.buf = PayRowOf(r);
          PayQueue.buf.PayCheckNo = "";
          PayQueue.add();
        } else {
          // Takes the other kind as well as the numbers up to the last good one. A row whose
          // number does not parse counts as 0, so it lands here too.
          PaidQueue.buf = PaidRowOf(r);
          PaidQueue.add();
        }
      }
      AvailableQueue.free();
    } else {
      if (PayQueue.records() == 0 || NextBlankCheck == 0) {
        cannot_continue(
            "In order to reprint individual checks, you must move one or more of the printed checks into the 'Reprint "
            "the Following Checks' box and specify the number of the next available check in the printer.");
        return;
      }
      // What the user left on the printed list came out properly; PayQueue already holds exactly
      // the checks picked for reprinting.
      for (const auto& r : AvailableQueue) {
        PaidQueue.buf = PaidRowOf(r);
        PaidQueue.add();
      }
      AvailableQueue.free();
    }
    FirstCheck = NextBlankCheck;
    close();
  }

  // Only the rows on the reprint list at this moment have their payments marked. In range mode
  // that list is empty, so no payment is written.
  void continue_without() {
    using namespace klvdata;
    take_entries();
    PayQueue.sort(klv::rt::by(&PayRow::PayVendorName));
    const klv::abc::BufferGuard keep(APIP);
    for (const auto& row : PayQueue) {
      if (row.PayAPIPID == 0) continue;
      // The ids are gathered first and written afterwards, so the read along KeyPosted is finished
      // before any record it returns is changed.
      std::vector<klv::rt::ULong> ids;
      for (const auto& p : klv::db::rows(APINVPMT, APINVPMT.KeyPosted, row.PayAPIPID)) ids.push_back(p.RecordID);
      // A failed save is not reported; the next payment follows. With the posting when the
      // run holds its writes (a company file).
      for (const auto id : ids) WriteRunPayment(static_cast<Long>(id), [](APINVPMT_Record& r) { r.Posted = 2; });
    }
    ReprintDone = 1;
    // Has to follow the loop above: moved back earlier, the checks that printed properly would be
    // marked along with the others.
    add_all();  // every check of the run back in the payment queue
    close();
  }

  // Needs no entries and makes no checks, so it also serves when the program is closing down.
  void undo_run() {
    ContinuationQueue.free();
    CancelRun = 1;
    close();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?ReprintType") {
      // Returning to range mode gives the hand-picked rows back first. Otherwise reprint_now,
      // which frees PayQueue in that mode, would drop them from the run.
      if (clip(ReprintType.str()) == "R") remove_all();
      apply_mode();
      return Level::Benign;
    }
    // Accepting a list row does the same as pressing the button that moves it to the other list.
    if (f == "?Add" || f == "?PrintedList") add_one();
    else if (f == "?Remove" || f == "?ReprintList") remove_one();
    else if (f == "?AddAll") add_all();
    else if (f == "?RemoveAll") remove_all();
    else if (f == "?ReprintNow") reprint_now();
    else if (f == "?ContinueWithout") continue_without();
    else if (f == "?UndoRun") undo_run();
    else if (f == "?Help") w.press_key(klv::ui::Key::F1);
    else return WindowController::TakeAccepted();
    return Level::Notify;
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::Drop) {
      // The field is the list dropped on and the drop id names the list dragged from. The row
      // moved is the one selected in the source list, so both moves share the button code.
      const std::string f(w.field());
      if (f == "?ReprintList" && w.drop_id() == "ReprintFromPrinted") add_one();
      if (f == "?PrintedList" && w.drop_id() == "ReprintFromReprint") remove_one();
      return Level::Notify;
    }
    return WindowController::TakeFieldEvent();
  }

  Level TakeWindowEvent() override {
    if (w.event() == Event::CloseDown && !answered) {
      // undo_run records an answer, so the CloseWindow it posts passes the test below.
      undo_run();
      return WindowController::TakeWindowEvent();
    }
    // Returning without calling the base class is what keeps the window open.
    if (w.event() == Event::CloseWindow && !answered) return Level::Notify;
    return WindowController::TakeWindowEvent();
  }
};

}  // namespace

void APCheckReprintWindow() {
  ReprintWindow win;
  win.Run();
}

}  // namespace klvap::checks
