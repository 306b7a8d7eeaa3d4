// The payment windows' shared keys, closing and Help, and the co-payee's pick, check and
// name read from the vendors.
#include "klvap/payments/PaymentWindow.hpp"

#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvap::window_names;
using klv::rt::Long;

// A matching key is turned into an Accepted event on its button, so key and mouse click run the
// same TakeAccepted branch. F2 in the co-payee field, for example, acts as the lookup button.
Level PaymentWindow::TakeFieldEvent() {
  for (const auto& k : Keys)
    if (w.event() == Event::AlertKey && w.keycode() == k.key && w.field() == k.field) {
      w.post(Event::Accepted, k.button);
      return Level::Notify;
    }
  return WindowController::TakeFieldEvent();
}

// The request is copied before anything else runs, because the windows clear GLOBALREQUEST after
// this returns and later tests rely on Request.
Level PaymentWindow::open_request(const char* procedure) {
  Request = GLOBALREQUEST;
  if (const Level l = WindowController::Init(); l != Level::Benign) return l;
  ProcedureName = procedure;
  return Level::Benign;
}

bool PaymentWindow::refuses_request() const {
  if (Request == ChangeRecord || Request == ViewRecord) return false;
  klv::ui::message(Request == InsertRecord ? "Adding records is not allowed here." : "Deleting records is not allowed here.",
                   "Not Allowed", MessageIcon::Exclamation);
  return true;
}

Level PaymentWindow::close(int response) {
  Response = response;
  w.post(Event::CloseWindow);
  return Level::Benign;
}

Level PaymentWindow::other_button(const std::string& field) {
  if (field != "?Help") return WindowController::TakeAccepted();
  w.press_key(klv::ui::Key::F1);
  return Level::Benign;
}

// The callbacks run before the close is posted, so a refusing one leaves Response untouched.
Level PaymentWindow::closing_button(const std::string& field, const std::function<bool()>& ok,
                                   const std::function<bool()>& cancel) {
  if (field == "?OK") return ok() ? close(RequestCompleted) : Level::Notify;
  if (field == "?Cancel") return cancel() ? close(RequestCancelled) : Level::Notify;
  return other_button(field);
}

// The browse starts from the current number and hands its choice back in APV. The number is copied
// out before the guard restores that buffer, and stays unchanged when the browse is not completed.
bool PickCoPayee(Long& coPayee) {
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(coPayee);
  GLOBALREQUEST = SelectRecord;
  BrowseAPVendor();
  if (GLOBALRESPONSE != RequestCompleted) return false;
  coPayee = static_cast<Long>(APV.VendorID);
  return true;
}

// Zero means no co-payee and passes. The browse opens only when the lookup fails, and a pick there
// overwrites the caller's number. The lookup goes through APVENDORALIAS, so it leaves the APV
// buffer alone.
bool CoPayeeOnFile(Long& coPayee) {
  if (coPayee == 0) return true;
  const klv::abc::BufferGuard keep(APVA);
  APVENDORALIAS.clear();
  APVA.VendorID = static_cast<klv::rt::ULong>(coPayee);
  return APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0 || PickCoPayee(coPayee);
}

// Zero and negative numbers give an empty name without a read or a message.
std::string CoPayeeName(Long coPayee, bool reportMissing) {
  if (coPayee <= 0) return "";
  const klv::abc::BufferGuard keep(APVA);
  APVENDORALIAS.clear();
  APVA.VendorID = static_cast<klv::rt::ULong>(coPayee);
  if (APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0) return klv::rt::clip(APVA.VendorName).substr(0, 35);
  if (reportMissing) klv::ui::message(klv::db::error() + " Reading APVendor Record");
  return "";
}

}  // namespace klvap
