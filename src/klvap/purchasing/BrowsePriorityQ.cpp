// "Higher Priority Vendors": the vendors of PriorityQ in a green-bar list, and Close.
#include "klvap/purchasing/BrowsePriorityQ.hpp"

#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "platform/abc/form.hpp"
#include "platform/ui/list_source.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
using purchasing::PriorityQ;

// The brackets stack vendor number and name in one group under the single Vendor heading. The
// asterisks mark the columns that take their colours from the queue, which Init fills in.
constexpr const char* kPriorityListFormat =
    "28R(2)|*~Priority~L(2)@n6@[24R(1)|*@n6@160L(2)|*@s40@](144)|~Vendor~L(2)107L(2)|*~Price~@s35@52L(2)|*~Min. "
    "Order Qty.~@n13@";

// Init colours the caller's queue and shows it directly, without a copy; the only action left is
// Close.
struct PriorityWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Higher Priority Vendors"};
  int Requested = 0;

  Level Init() override {
    Requested = GLOBALREQUEST;
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"BrowsePriorityQ", "html/PO_Enter_Purchase_Orders.htm#po_higher_priority_vendors", "in.ico"});
    // Green bar: the odd rows take the company's green-bar colour behind every column.
    for (klv::rt::Long i = 1; i <= PriorityQ.records(); ++i) {
      // Each row is fetched into the queue buffer, coloured and put back; without the put the
      // colours would stay in the buffer. Rows 1 and 3 get the company colour, row 2 gets -1. The
      // other fields go back as they were read.
      PriorityQ.get(i);
      auto& r = PriorityQ.buf;
      const klv::rt::Long bg = i % 2 == 1 ? GLO::ListBoxGreenBar : -1;
      r.PQPriority_NBG = r.PQVendorID_NBG = r.PQVendorName_NBG = r.PQPrice_NBG = r.PQMinimum_NBG = bg;
      PriorityQ.put();
    }
    w.add(ControlKind::List, "?List").list_format(kPriorityListFormat).rows(klv::ui::queue_source(PriorityQ)).place(4, 4, 360, 120);
    w.add(ControlKind::Button, "?Close", "Close").place(310, 130, 54, 14).make_default();
    w.place.width = 368;
    w.place.height = 150;
    w.alert(Key::F10);
    Open();
    return Level::Benign;
  }

  Level TakeEvent() override {
    // F10 works as a press of Close, so both ways out end in TakeAccepted with the same response.
    if (KeyPresses(w, Key::F10, "?Close")) return Level::Notify;
    return WindowManager::TakeEvent();
  }

  Level TakeAccepted() override {
    // A caller that asked for a selection gets a cancelled response, since no vendor can be chosen
    // here.
    if (std::string(w.field()) == "?Close")
      return EndWindow(*this, Requested == SelectRecord ? RequestCancelled : RequestCompleted);
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void BrowsePriorityQ() { RunForResponse<PriorityWindow>(); }

}  // namespace klvap
