// The POSTLOG audit line written when an unposted invoice with a printed instant check is
// deleted.
#include "klvap/invoices/LogDeletedInstantCheck.hpp"

#include <string>

#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"

namespace klvap {

using namespace klvdata;
using klv::rt::clip;

int LogDeletedInstantCheck() {
  CONTROL.clear();
  CONTROL.set();
  if (CONTROL.next() != 0) CONTROL.clear();
  SYSTEMS.clear();
  SYSTEMS.set();
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
  const std::string amount = klvmisc::EDITCURRENCY(klv::rt::Value(APIB.ApprovedAmount.dec()), "Amount", "").substr(0, 32);

  std::string payee;
  {
    klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) payee = clip(APV.VendorName);
  }
  klv::rt::Byte users = 0;
  {
    klv::abc::BufferGuard keep(NET);
    const auto rows = NETUSER.records();
    users = static_cast<klv::rt::Byte>(rows < 0 ? 0 : rows > 255 ? 255 : rows);
  }

  POSTLOG.clear();
  if (klv::abc::access(POSTLOG).TryPrimeRecord() != klv::ui::Level::Benign)
    klv::ui::message(POSTLOG.error() + " Autoincrementing PostLog");
  std::string text = "AP Invoice With Printed Instant Check Deleted Without Posting! Amt: " + clip(amount);
  text += "  Payee: (" + std::to_string(APIB.VendorID) + ")" + payee;
  text += "  Check#: " + clip(APIB.CheckNo);
  text += "  Date: " + klv::rt::format(klv::rt::Value(APIB.PaidDate), "@d01");
  text += "  Account: " + clip(APIB.CheckingAccount);
  PLG.Text = text;
  PLG.Kind = "D";
  PLG.UserID = USERID;
  PLG.DataVersion = SYS.DataVersion;
  PLG.Installation = clip(CTRL.InstallationID).substr(0, 20);
  PLG.SystemDate = SYS.SystemDate;
  PLG.UserCount = users;
  PLG.Date = klv::rt::today();
  PLG.Time = klv::rt::clock();
  if (POSTLOG.add() != 0) klv::ui::message(POSTLOG.error() + " Inserting PostLog");
  return 0;
}

}  // namespace klvap
