// A customer's lien waiver: the customer's name and address with the company's phone as the
// payer block, the print queue holding the one waiver, and the types REPORTFILTER chooses
// printed.
#include "klvap/liens/PrintLienWaiversCust.hpp"

#include <array>
#include <string>

#include "klvap/linked.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace {

using namespace klvdata;

// The customer's name and address with the company's phone, and the print queue holding
// the one waiver.
void BuildCustomerLienPrintQueue() {
  TAGQUE.free();
  TAGQUE.buf.TAGID = GLOBALREPORTLIMIT;
  TAGQUE.add();
  BuildLienPrintQueue(-1);  // fills the company's payer block: the customer's replaces it
  LienModuleValues& m = LienModule();
  ARCUST.clear();
  ARC.CustomerID = static_cast<klv::rt::Long>(DECIMALVARIABLE.to_double());
  if (ARCUST.get(ARCUST.KeyCustomerID) != 0) ARCUST.clear();
  m.CompanyName = ARC.CustomerName.clipped();
  m.CompanyAddress1 = ARC.Address.clipped();
  m.CompanyAddress2 = ARC.Address2.clipped();
  m.CompanyCity = ARC.City.clipped();
  m.CompanyState = ARC.State.clipped();
  m.CompanyZip = ARC.Zip.clipped();
  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
  m.CompanyPhone = SYS.Phone.clipped();
}

}  // namespace

void PrintLienWaiversCust() {
  LienModuleValues& m = LienModule();
  const std::string filter = REPORTFILTER.str();
  auto chosen = [&](std::size_t i) { return filter.size() > i && filter[i] == '1'; };
  // Characters 1 to 4 in the order CF, CP, UF, UP.
  std::array<bool, 4> want{};
  want[static_cast<int>(LienType::CF)] = chosen(0);
  want[static_cast<int>(LienType::CP)] = chosen(1);
  want[static_cast<int>(LienType::UF)] = chosen(2);
  want[static_cast<int>(LienType::UP)] = chosen(3);
  m.Notary = chosen(4) ? 1 : 0;

  if (!ReadLienSettings(false)) {
    klv::ui::message(klv::db::error() + " Getting APLimits");
    return;
  }
  bool builtIn = false, userForm = false;
  for (LienType t : kLienTypes) {
    if (!want[static_cast<int>(t)]) continue;
    if (FormStyle(t) == 3) userForm = true;
    else if (FormStyle(t) < 3) builtIn = true;
  }
  if (userForm) BuildCustomerLienPrintQueue();

  m.PayeeString = COMPANYNAME.clipped();
  TAGQUE.free();
  TAGQUE.buf.TAGID = GLOBALREPORTLIMIT;
  TAGQUE.add();
  DECIMALVARIABLE = 1;
  std::string codes;
  for (LienType t : kLienTypes)
    if (want[static_cast<int>(t)]) codes += CodeOf(t);
  m.LienTypes = codes;

  if (builtIn) {
    OpenLinked("PrintAPLienRelease", "The printing of the built-in lien waiver forms");
    ReadLienSettings(false);  // the run walks the settings file
  }
  for (LienType t : kLienTypes) {
    if (!want[static_cast<int>(t)] || FormStyle(t) != 3) continue;
    const std::string file = FormFile(t);
    if (!UseFormFile(file)) continue;
    OpenLinked("PrintAPLienReleaseFM", "The user-designed lien waiver form");
  }
  if (GLO::PrintPreview == 0) GLO::PrintPreview = 1;
}

}  // namespace klvap
