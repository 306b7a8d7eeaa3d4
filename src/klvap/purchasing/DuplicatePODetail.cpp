// The window that picks purchase order lines to copy: the purchase orders by number with
// their vendors' names, the highlighted order's lines with their descriptions and tags,
// tagging one line, all of the order's lines or none, and the answer OK and Cancel give.
#include "klvap/purchasing/DuplicatePODetail.hpp"

#include <algorithm>
#include <memory>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"

namespace klvap::duplicate_lines {

using namespace klvap::window_names;
using klv::rt::Value;

// Shows two lists fed by paired vectors: row n of Orders belongs to OrderIDs[n-1], and row n of
// Lines to LineIDs[n-1], so each pair is cleared and filled together. ReadOrders runs once from
// Init, while ReadLines runs again after a change of order or tag, since the star in the first
// column is built into the row. The tags themselves live in the shared TAGQUE under line IDs, so
// they outlast a move to another order.
class PickWindow : public klv::abc::WindowManager {
 public:
  klv::ui::Window w{"Copying Lines from Another Purchase Order"};
  std::shared_ptr<klv::ui::RowsSource> Orders = std::make_shared<klv::ui::RowsSource>();
  std::shared_ptr<klv::ui::RowsSource> Lines = std::make_shared<klv::ui::RowsSource>();
  std::vector<klv::rt::Long> OrderIDs, LineIDs;

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"DuplicatePODetail", "DuplicatePODetail", "Po.ico"});
    // Emptied before ReadLines first looks up tags, or lines tagged in an earlier use would come
    // up starred.
    TAGQUE.free();
    OpenRelated(APVENDOR);
    OpenRelated(POMASTERALIAS);
    OpenFile(PODETAIL);
    w.add(ControlKind::Button, "?OK", "&OK").make_default().place(404, 4, 48, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").place(456, 4, 48, 14);
    w.add(ControlKind::Prompt, "?POList:Prompt", "Purchase Order Information").place(4, 10, 200, 10);
    w.add(ControlKind::List, "?POList")
        .list_format("60L(2)|M~PO Number~L(1)@s15@26R(2)|M~Vendor~L(1)@n_6b@150L(2)|M~Name~L(1)@s50@40R(2)|M~Issue "
                     "Date~L(1)@d01b@")
        .rows(Orders)
        .place(4, 22, 500, 100)
        .alert(Key::Space);
    w.add(ControlKind::Prompt, "?LineList:Prompt", "Line Item Information").place(4, 126, 200, 10);
    w.add(ControlKind::List, "?LineList")
        .list_format("12C(2)@s1@70L(2)|M~Item ID~L(1)@s25@170L(2)|M~Description~L(1)@s100@58R(2)|M~Quantity~"
                     "L(1)@n-20.4b@58R(2)|M~Unit Price~L(1)@n10.4b@70R(2)|M~Amount~L(1)@n-21.2b@")
        .rows(Lines)
        .place(4, 138, 500, 108)
        .alert(Key::Space)
        .alert(Key::MouseLeft);
    w.add(ControlKind::Button, "?Tag", "&Tag/Untag").place(4, 250, 60, 14);
    w.add(ControlKind::Button, "?TagAll", "Tag &All").place(68, 250, 60, 14);
    w.add(ControlKind::Button, "?UntagAll", "&Untag All").place(132, 250, 60, 14);
    w.place = {0, 0, 508, 268};
    // Both reads need the list controls added above: ReadOrders highlights a row in "?POList", and
    // ReadLines then takes its order from that row.
    ReadOrders();
    ReadLines();
    Open();
    return Level::Benign;
  }

  void ReadOrders() {
    // The scan below loads each order and vendor into these shared buffers; the guards keep what
    // the caller had there.
    const klv::abc::BufferGuard keep(POM1);
    const klv::abc::BufferGuard keepV(APV);
    Orders->rows.clear();
    OrderIDs.clear();
    POMASTERALIAS.clear();
    if (POMASTERALIAS.set(POMASTERALIAS.KeyPONumber) != 0) return;
    while (POMASTERALIAS.next() == 0) {
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(POM1.VendorID);
      // An order with vendor 0, or with a vendor that is not on file, is still listed, with an
      // empty name.
      const std::string name = POM1.VendorID != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? APV.VendorName.str() : "";
      Orders->rows.push_back({Value(POM1.PONumber), Value(POM1.VendorID), Value(name), Value(POM1.IssueDate)});
      OrderIDs.push_back(POM1.POID);
    }
    auto& list = w.control("?POList");
    // With no orders the selection stays 0, which ReadLines takes as no order and answers with an
    // empty line list.
    if (list.selected == 0 && !OrderIDs.empty()) list.selected = 1;
  }

  // The highlighted order's lines, each with its tag.
  void ReadLines() {
    // Remembered because the rows are rebuilt even when only a tag changed, and the highlight
    // should stay on the same line.
    const long keep_row = w.control("?LineList").selected;
    Lines->rows.clear();
    LineIDs.clear();
    const long row = w.control("?POList").selected;
    // List rows count from 1 and the vector from 0: row 3 reads OrderIDs[2].
    if (row >= 1 && row <= static_cast<long>(OrderIDs.size())) {
      for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, OrderIDs[static_cast<std::size_t>(row - 1)])) {
        // A line with TextFlag 1 takes its description from Text; any other uses Description.
        // Either is cut to the 100 characters that the column's picture shows.
        const std::string description = l.TextFlag == 1 ? klv::rt::clip(l.Text) : l.Description.str();
        Lines->rows.push_back({Value(Tagged(l.DetailID) ? "*" : ""), Value(l.ItemID), Value(description.substr(0, 100)),
                               Value(l.QtyOrdered), Value(l.UnitPrice), Value(l.TotalAmount)});
        LineIDs.push_back(l.DetailID);
      }
    }
    auto& list = w.control("?LineList");
    // The kept row is held within the new list: row 7 of an order with 4 lines becomes 4, row 0
    // becomes 1, and an order without lines gives 0.
    list.selected = LineIDs.empty() ? 0 : std::clamp<long>(keep_row, 1, static_cast<long>(LineIDs.size()));
    // Init fills the lists before Open, when there is nothing to redraw yet.
    if (w.is_open()) w.display();
  }

  static bool Tagged(klv::rt::Long id) {
    // The lookup goes through the queue's own buffer, so every call overwrites TAGQUE.buf.TAGID.
    TAGQUE.buf.TAGID = id;
    return TAGQUE.get(klv::rt::by(&TagRow::TAGID)) == 0;
  }

  void ToggleHighlighted() {
    const long row = w.control("?LineList").selected;
    // An order without lines has row 0, so there is nothing to tag.
    if (row < 1 || row > static_cast<long>(LineIDs.size())) return;
    (void)ToggleTag(TAGQUE, LineIDs[static_cast<std::size_t>(row - 1)]);
    ReadLines();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?OK") return EndWindow(*this, RequestCompleted);
    if (f == "?Cancel") {
      TAGQUE.free();
      return EndWindow(*this, RequestCancelled);
    }
    if (f == "?Tag") {
      ToggleHighlighted();
      return Level::Notify;
    }
    if (f == "?TagAll" || f == "?UntagAll") {
      klv::ui::WaitCursor busy;
      TAGQUE.free();
      if (f == "?TagAll")
        for (klv::rt::Long id : LineIDs) (void)ToggleTag(TAGQUE, id);
      ReadLines();
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }

  Level TakeNewSelection() override {
    if (w.field() == "?POList") {
      // Set before ReadLines, which would otherwise carry the previous order's row over to the new
      // one.
      w.control("?LineList").selected = 1;
      ReadLines();
    }
    return WindowManager::TakeNewSelection();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey) {
      const std::string f(w.field());
      // Space in the order list also acts on the line highlighted in the line list, not on the
      // whole order.
      if (w.keycode() == Key::Space && (f == "?POList" || f == "?LineList")) {
        ToggleHighlighted();
        return Level::Notify;
      }
      // Only a click in the first column, where the star stands, changes a tag; a click in another
      // column goes on to the base class. The clicked row is made the selection first because
      // ToggleHighlighted works from it.
      if (w.keycode() == Key::MouseLeft && f == "?LineList" && w.mouse_column() == 1 && w.mouse_row() >= 1) {
        w.control("?LineList").selected = w.mouse_row();
        ToggleHighlighted();
        return Level::Notify;
      }
    }
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace klvap::duplicate_lines

namespace klvap {

void DuplicatePODetail() { RunForResponse<duplicate_lines::PickWindow>(); }

}  // namespace klvap
