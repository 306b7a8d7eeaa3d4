// The purchase order form's ship-to: the controls each ship-to type shows, the address
// copied from the job, vendor or customer named, the customer's alternate addresses, the
// company's address, will call and an address typed, and the city line.
#include "klvap/purchasing/EnterShipToAddress.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/UpdatePOMaster_Form.hpp"
#include "klvap/shared/JobEntry.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendorAlias.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvar/BROWSEARCUST.hpp"
#include "siblings/klvar/BROWSEARSHIPTO.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"

namespace klvap::po_form {

using namespace klvap::window_names;

namespace {

// The ship-to address copied from the record it comes from.
void PutShipTo(const std::string& name, const std::string& address1, const std::string& address2,
               const std::string& city, const std::string& state, const std::string& zip) {
  POM.ShipToName = name;
  POM.ShipToAddress1 = address1;
  POM.ShipToAddress2 = address2;
  POM.ShipToCity = city;
  POM.ShipToState = state;
  POM.ShipToZip = zip;
}

// A ship-to id not on file (or the lookup button) opens its picker: false when the picker
// was left without a pick, else the pick is taken.
template <class Take>
bool PickShipTo(bool found, void (*browse)(), Take take) {
  if (found) return true;
  GLOBALREQUEST = SelectRecord;
  browse();
  if (GLOBALRESPONSE != RequestCompleted) return false;
  take();
  return true;
}

}  // namespace

// ---- ship-to ----------------------------------------------------------------------------

void Form::ShowShipToControls() {
  const std::string type = clip(POM.ShipToType);
  auto show = [this](const char* which, bool on) {
    const std::string base = std::string("?POM:ShipTo") + which;
    w.control(base + ":Prompt").hidden = !on;
    w.control(base).hidden = !on;
    w.control(std::string("?CallLookupShip") + which).hidden = !on;
  };
  show("Job", type == "Job");
  show("Vendor", type == "Vendor");
  show("Customer", type == "Customer");
  w.control("?Alternate").hidden = type != "Customer";
}

void Form::CityLine() {
  const std::string city = clip(POM.ShipToCity);
  CityStateZipString = (city.empty() ? clip(POM.ShipToState) : city + ", " + clip(POM.ShipToState)) + "  " +
                       clip(POM.ShipToZip);
}

void Form::ClearShipTo() {
  purchasing::Blank(POM.ShipToName, POM.ShipToAddress1, POM.ShipToAddress2, POM.ShipToCity, POM.ShipToState,
                    POM.ShipToZip, POM.ShipToProvince, POM.ShipToContact, CityStateZipString);
}

// The address of the job, vendor or customer the ship-to type names.
void Form::CopyShipTo() {
  if (AcceptAll) return;
  const std::string type = clip(POM.ShipToType);
  // The important notes of a vendor or customer shipped to.
  if (type == "Vendor" || type == "Customer") {
    LOC_NoteSource = "Ship To " + type;
    ImportantNotes();
  }
  if (type == "Job") {
    const klv::abc::BufferGuard keep(JCH);
    JCHEADER.clear();
    JCH.JobID = POM.ShipToJob;
    if (JCHEADER.get(JCHEADER.KeyJobID) == 0) {
      PutShipTo(JCH.JobName.str(), JCH.Address.str(), JCH.Address2.str(), JCH.City.str(), JCH.State.str(),
                JCH.Zip.str());
      POM.ShipToContact = JCH.CustomerContact.str();
    }
  } else if (type == "Vendor") {
    const klv::abc::BufferGuard keep(APVA);
    APVENDORALIAS.clear();
    APVA.VendorID = static_cast<klv::rt::ULong>(POM.ShipToVendor);
    if (APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0) {
      PutShipTo(APVA.VendorName.str(), APVA.Address.str(), APVA.Address2.str(), APVA.City.str(), APVA.State.str(),
                APVA.Zip.str());
      POM.ShipToContact = APVA.Contact.str();
    }
  } else if (type == "Customer") {
    const klv::abc::BufferGuard keep(ARC);
    ARCUST.clear();
    ARC.CustomerID = static_cast<klv::rt::ULong>(POM.ShipToCustomer);
    if (ARCUST.get(ARCUST.KeyCustomerID) == 0) {
      PutShipTo(ARC.CustomerName.str(), ARC.Address.str(), ARC.Address2.str(), ARC.City.str(), ARC.State.str(),
                ARC.Zip.str());
      POM.ShipToContact = ARC.Contact.str();
    }
  }
  CityLine();
  w.display();
}

// A ship-to job, vendor or customer typed (or looked up): one not on file opens its picker.
Level Form::TakeShipToField(const std::string& f) {
  if (AcceptAll) return Level::Benign;
  const bool lookup = f.rfind("?CallLookupShip", 0) == 0;
  const std::string which = lookup ? f.substr(15) : f.substr(11);
  if (lookup) Update();
  bool taken = true;
  if (which == "Job") {
    if (clip(POM.ShipToJob).empty() && !lookup) return Level::Benign;
    const klv::abc::BufferGuard keep(JCH);
    JCHEADER.clear();
    JCH.JobID = POM.ShipToJob;
    taken = PickShipTo(!lookup && JCHEADER.get(JCHEADER.KeyJobID) == 0, klvjc::BROWSEJCHEADER,
                       [] { POM.ShipToJob = JCH.JobID; });
  } else if (which == "Vendor") {
    if (POM.ShipToVendor == 0 && !lookup) return Level::Benign;
    const klv::abc::BufferGuard keep(APVA);
    APVENDORALIAS.clear();
    APVA.VendorID = static_cast<klv::rt::ULong>(POM.ShipToVendor);
    taken = PickShipTo(!lookup && APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0, klvap::BrowseAPVendorAlias,
                       [] { POM.ShipToVendor = static_cast<klv::rt::Long>(APVA.VendorID); });
  } else {
    if (POM.ShipToCustomer == 0 && !lookup) return Level::Benign;
    const klv::abc::BufferGuard keep(ARC);
    ARCUST.clear();
    ARC.CustomerID = static_cast<klv::rt::ULong>(POM.ShipToCustomer);
    taken = PickShipTo(!lookup && ARCUST.get(ARCUST.KeyCustomerID) == 0, klvar::BROWSEARCUST,
                       [] { POM.ShipToCustomer = static_cast<klv::rt::Long>(ARC.CustomerID); });
  }
  if (!taken) {
    w.select("?POM:ShipTo" + which);
    return Level::Notify;
  }
  Totals();
  CopyShipTo();
  return Level::Benign;
}

// The ship-to job entry: the job search and the "0" fill, then the job's address.
Level Form::TakeShipJob() {
  if (AcceptAll) return Level::Benign;
  JobIdFill fill;
  const Level l = TakeJobEntry(w, "?POM:ShipToJob", POM.ShipToJob, fill, [] {
    GLOBALREQUEST = SelectRecord;
    klvjc::BROWSEJCHEADER();
    return GLOBALRESPONSE == RequestCompleted;
  });
  if (l != Level::Benign) return l;
  Totals();
  CopyShipTo();
  return Level::Benign;
}

// "Alternate": one of the ship-to customer's other addresses.
Level Form::TakeAlternate() {
  if (POM.ShipToCustomer == 0) {
    klv::ui::message("Please select a ship-to customer.", "No Customer Selected", MessageIcon::Exclamation);
    w.select("?POM:ShipToCustomer");
    return Level::Notify;
  }
  GLOBALREPORTLIMIT = POM.ShipToCustomer;
  GLOBALREQUEST = SelectRecord;
  klvar::BROWSEARSHIPTO();
  if (GLOBALRESPONSE == RequestCompleted) {
    PutShipTo(ARS.Name.str(), ARS.Address1.str(), ARS.Address2.str(), ARS.City.str(), ARS.State.str(), ARS.Zip.str());
    CityLine();
    w.display();
  }
  GLOBALREPORTLIMIT = 0;
  return Level::Benign;
}

// A ship-to type chosen: its controls, and the address it brings.
Level Form::TakeShipToType() {
  if (AcceptAll) return Level::Benign;
  ShowShipToControls();
  const std::string type = clip(POM.ShipToType);
  if (type == "Job") {
    if (clip(POM.ShipToJob).empty()) ClearShipTo(); else CopyShipTo();
  } else if (type == "Vendor") {
    if (POM.ShipToVendor == 0) ClearShipTo(); else CopyShipTo();
  } else if (type == "Customer") {
    if (POM.ShipToCustomer == 0) ClearShipTo(); else CopyShipTo();
  } else if (type == "Company") {
    const klv::abc::BufferGuard keep(SYS);
    if (ReadCompany()) {
      PutShipTo(SYS.CompanyName.str(), SYS.Address1.str(), SYS.Address2.str(), SYS.City.str(), SYS.State.str(),
                SYS.Zip.str());
    }
    CityLine();
  } else if (type == "Will Call") {
    ClearShipTo();
    POM.ShipToName = "Will Call";
  } else if (type == "Other") {
    klvap::EnterShipToAddress();
    CityLine();
  }
  w.display();
  return Level::Benign;
}

}  // namespace klvap::po_form
