// Opening a small form on a vendor's record (the EFT settings, a remit-to address): the
// vendor rights checked for the request and the form's head set up where its caller puts it.
#include "klvap/vendors/VendorSubform.hpp"

#include "klvap/shared/UserRights.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/requests.hpp"

namespace klvap {

using namespace klvdata;
using klv::ui::Level;

Level OpenVendorSubform(klv::abc::WindowManager& form, const char* procedure, const char* title,
                        const std::function<bool(int request)>& changes) {
  form.Request = GLOBALREQUEST;
  if (auto l = form.klv::abc::WindowManager::Init(); l != Level::Benign) return l;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  form.ProcedureName = procedure;
  // The form opens where the caller puts it, every time: no place is kept for it.
  form.SavePosition = false;
  form.RestorePosition = false;
  if (changes(form.Request) && !UserMayChangeVendors()) {
    if (form.Request != klv::ui::ChangeRecord) {
      klv::ui::message("You do not have the rights to change vendors.", title, klv::ui::MessageIcon::Exclamation);
      form.Response = klv::ui::RequestCancelled;
      return Level::Notify;
    }
    form.Request = klv::ui::ViewRecord;
  }
  return Level::Benign;
}

void TakeSubformFile(klv::abc::WindowManager& form, klv::db::File& file, int historyKey) {
  form.AddUpdateFile(file);
  form.OkControl = "?OK";
  form.CancelControl = "?Cancel";
  form.HistoryKey = historyKey;
  form.AddHistoryFile(file);
}

Level PrimeSubform(klv::abc::WindowManager& form) {
  if (form.Request == klv::ui::ViewRecord) form.SetViewOnly();
  form.ConfirmCancel = GLO::ConfirmCancel != 0;
  return form.PrimeUpdate() == Level::Benign ? Level::Benign : Level::Notify;
}

}  // namespace klvap
