// The vendor form's own buttons: copying a name and address from another ledger, the map,
// e-mail and envelope, the zip and phone editors, the default remit-to address, printing the
// tagged notes and sending a list's contents elsewhere.
#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/CMMASTER.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvar/BROWSEARCUST.hpp"
#include "siblings/klvar/BROWSECMMASTER.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/BROWSEENVELOPE.hpp"
#include "siblings/klvmisc/DISPLAYMAP.hpp"
#include "siblings/klvmisc/EDITPHONENUM.hpp"
#include "siblings/klvmisc/EDITZIPCODE.hpp"
#include "siblings/klvmisc/LIMITPRINTNOTES.hpp"
#include "siblings/klvmisc/SENDEMAILMESSAGE.hpp"
#include "siblings/klvmisc/SENDVIAEMAILCLIENT.hpp"
#include "siblings/klvpr/BROWSEPREMP.hpp"

namespace klvap::vendor_form {

using namespace klvap::window_names;

namespace {

std::string id_digits(unsigned long id) { return std::to_string(id); }

// Whether the vendor has payments on file (the payment list is loaded from them when the
// clerk turns to it).
bool has_payments(unsigned long vendor) {
  if (vendor == 0) return false;
  const klv::abc::BufferGuard keep(APIP);
  klv::abc::access(APINVPMT).UseFile();
  APINVPMT.clear();
  APIP.VendorID = static_cast<klv::rt::Long>(vendor);
  const bool any = APINVPMT.get(APINVPMT.KeyVendorID) == 0;
  return any;
}

}  // namespace

void Form::SetupActions() {
  auto& w = w_;
  auto tab = [&](const char* equate) { return &w.control(equate); };
  // General
  w.add(ControlKind::Button, "?MAPADDRESS", "Map", tab("?TAB:1")).tip = "View Map of Address";
  w.add(ControlKind::Button, "?COPYFROM", "Copy From...", tab("?TAB:1"));
  w.add(ControlKind::Button, "?PRINTENVELOPE", "Print Envelope/Label", tab("?TAB:1")).tip = "Print Envelope/Label";
  w.add(ControlKind::Button, "?SENDEMAIL", "E-mail", tab("?TAB:1")).tip = "Send an Email Message";
  // Remit To
  w.add(ControlKind::Button, "?REMITTODEFAULT", "Set as Default", tab("?TAB:8"));
  // Notes
  w.add(ControlKind::Button, "?PRINTNOTES", "Print", tab("?TAB:10"));

  // "Send List Contents To..." under each list. A framework list keeps its button enabled
  // only while it has rows and runs the export when it is pressed.
  auto send_to = [&](klv::ui::Control* on, const std::string& equate, klv::abc::BrowseClass* list,
                     std::function<void()> send) {
    auto& button = w.add(ControlKind::Button, equate, "Send List Contents To...", on);
    if (list) {
      list->SendToControl = equate;
      list->SendToProcedure = std::move(send);
      button.disabled = list->Records() == 0;  // a list read already is not read again
    }
  };
  send_to(tab("?TAB:6"), "?SENDTO", &Invoices, [this] {
    SendListContents(&Invoices, "?BROWSE:2",
                     "Invoices for Vendor (" + id_digits(APV.VendorID) + ") " + clip(APV.VendorName),
                     "\\Brintacor\\AP Vendor History", true);
  });
  // The payment lists' buttons show with them on the Payments sub-tab.
  send_to(tab("?TAB:6"), "?SENDTO:PAYMENTLIST", nullptr, {});
  send_to(tab("?TAB:6"), "?SENDTO:PAYMENTDISTRIBUTION", &Distribution, [this] {
    SendListContents(&Distribution, "?PAYMENTDISTRIBUTIONLIST",
                     "Distribution of Payment from (" + id_digits(APV.VendorID) + ") " + clip(APV.VendorName),
                     "\\Brintacor\\AP Vendor Payment Detail", false);
  });
  send_to(tab("?TAB:10"), "?SENDTO:2", &Notes, [this] {
    SendListContents(&Notes, "?LIST:4", "Notes for Vendor (" + id_digits(APV.VendorID) + ") " + clip(APV.VendorName),
                     "\\Brintacor\\AP Vendor Notes", false);
  });
  // The payments are loaded when the clerk first turns to them.
  AnyPayments = Request != InsertRecord && has_payments(APV.VendorID);
  w.control("?SENDTO:PAYMENTLIST").disabled = !AnyPayments;
  AddResetHook([this](bool) {
    if (window) window->control("?SENDTO:PAYMENTLIST").disabled = PaymentsLoaded ? Payments.records() == 0 : !AnyPayments;
  });

  // A new note is not tied to a job.
  Notes.UpdateProcedure = [this](int request) {
    if (request == InsertRecord) JOBFIELD = "";
    return Run(10, request);
  };
}

Level Form::TakeActionAccepted(const std::string& f) {
  auto& w = *window;
  if (f == "?MAPADDRESS") {
    if (!clip(APV.Address).empty()) {
      JOBFIELD = "Vendor";
      klvmisc::DISPLAYMAP();
    }
    w.select("?APV:ADDRESS");
  } else if (f == "?COPYFROM") {
    CopyFrom();
  } else if (f == "?APV:ZIP") {
    APV.Zip = klvmisc::EDITZIPCODE(clip(APV.Zip));
    w.display(f);
  } else if (f == "?APV:PHONE" || f == "?APV:FAX") {
    auto& field = f == "?APV:PHONE" ? APV.Phone : APV.Fax;
    field = klvmisc::EDITPHONENUM(clip(field));
    w.display(f);
  } else if (f == "?SENDEMAIL") {
    return SendEmail();
  } else if (f == "?REMITTODEFAULT") {
    SetDefaultRemitTo();
  } else if (f == "?SENDTO:PAYMENTLIST") {
    SendListContents(nullptr, "?PAYMENTLIST", "Payments to (" + id_digits(APV.VendorID) + ") " + clip(APV.VendorName),
                     "\\Brintacor\\AP Vendor Payments", false);
  }
  return Level::Benign;
}

Level Form::TakeActionAcceptedAfter(const std::string& f) {
  if (f == "?PRINTENVELOPE") {
    Update();
    REPORTFILTER = "APVendor  " + id_digits(APV.VendorID);
    klvmisc::BROWSEENVELOPE();
  } else if (f == "?PRINTNOTES") {
    Update();
    JOBFIELD = "Vendor";
    REPORTFILTER = id_digits(APV.VendorID);
    klvmisc::LIMITPRINTNOTES();
  }
  return Level::Benign;
}

// Name and address from a customer, a contact of the contact manager or an employee.
void Form::CopyFrom() {
  auto& w = *window;
  const int source = klv::ui::message("Copy name and address information from which file?", "Select File",
                                      klv::ui::MessageIcon::Question, "Customer|Contact|Employee|Cancel");
  if (source == 1) {
    GLOBALREQUEST = SelectRecord;
    klvar::BROWSEARCUST();
    if (GLOBALRESPONSE != RequestCompleted) return;
    klv::abc::access(ARCUST).UseFile();
    if (ARCUST.get(ARCUST.KeyCustomerID) != 0) return;
    APV.VendorName = ARC.CustomerName;
    APV.Address = ARC.Address;
    APV.Address2 = ARC.Address2;
    APV.City = ARC.City;
    APV.State = ARC.State;
    APV.Zip = ARC.Zip;
    APV.Phone = ARC.Phone;
    APV.Fax = ARC.Fax;
    APV.Email = ARC.Email;
    APV.WebSite = ARC.WebSite;
    APV.Contact = ARC.Contact;
    w.display();
  } else if (source == 2) {
    GLOBALREQUEST = SelectRecord;
    REPORTFILTER = "Called From APVendor";
    klvar::BROWSECMMASTER();
    const bool chosen = GLOBALRESPONSE == RequestCompleted;
    REPORTFILTER = "";
    if (!chosen || CMMASTER.get(CMMASTER.KeyRecordID) != 0) return;
    APV.VendorName = CMM.Name;
    APV.Address = CMM.Address;
    APV.Address2 = CMM.Address2;
    APV.City = CMM.City;
    APV.State = CMM.State;
    APV.Zip = CMM.Zip;
    APV.Phone = CMM.Phone;
    APV.Fax = CMM.Fax;
    APV.Email = CMM.Email;
    APV.WebSite = CMM.WebSite;  // cut to the vendor's width
    APV.Contact = CMM.Contact;
    w.display();
  } else if (source == 3) {
    GLOBALREQUEST = SelectRecord;
    klvpr::BROWSEPREMP();
    if (GLOBALRESPONSE != RequestCompleted) return;
    klv::abc::access(PREMP).UseFile();
    if (PREMP.get(PREMP.KeyEmployeeID) != 0) return;
    // "Last, Suffix; First Middle", each part without its trailing blanks.
    std::string name = clip(PRE.LastName);
    if (!clip(PRE.NameSuffix).empty()) name += ", " + clip(PRE.NameSuffix);
    name += "; " + clip(PRE.FirstName) + " " + clip(PRE.MiddleName);
    APV.VendorName = name;
    APV.Address = PRE.Address;
    APV.Address2 = PRE.Address2;
    APV.City = PRE.City;
    APV.State = PRE.State;
    APV.Zip = PRE.Zip;
    APV.Phone = PRE.Phone;
    APV.Email = PRE.Email;
    CopyEmployeeDeposits(PRE.EmployeeID);
    w.display();
  }
}

// Copies of the employee's direct-deposit rows, numbered anew and tied to the vendor. The
// employee's own rows stay as they are.
void Form::CopyEmployeeDeposits(klv::rt::Long employee) {
  klv::abc::access(PRDDEP).UseFile();
  EmployeeDepositQueue.free();
  for (const auto& d : klv::db::rows(PRDDEP, PRDDEP.KeyEmployeeID, employee)) {
    EmployeeDepositQueue.buf.RecordID = d.RecordID;
    EmployeeDepositQueue.add();
  }
  std::string failed;
  for (long i = 1; i <= EmployeeDepositQueue.records(); ++i) {
    PRDDEP.clear();
    PRDD.RecordID = EmployeeDepositQueue.at(i).RecordID;
    if (PRDDEP.get(PRDDEP.KeyRecordID) != 0) continue;
    PRDD.EmployeeID = 0;
    PRDD.VendorID = APV.VendorID;
    PRDD.RecordID = 0;  // the next number
    // A copy that cannot be added is left out, and said so once.
    if (PRDDEP.add() != 0 && failed.empty()) failed = klv::db::error() + " Adding PRDDep";
  }
  if (!failed.empty()) klv::ui::message(failed);
}

Level Form::SendEmail() {
  if (clip(APV.Email).find('@') == std::string::npos) {
    klv::ui::message("Please enter a valid email address.", "Unable to Send Email",
                     klv::ui::MessageIcon::Information);
    return Level::Notify;
  }
  if (!clip(APV.Contact).empty())
    REPORTFILTER = "Email to " + clip(APV.Contact) + " <" + clip(APV.Email) + ">";
  else
    REPORTFILTER = "Email to " + clip(APV.Email);
  const auto user = SignedInUser().value_or(USERFILE_Record{});
  const bool own_program = clip(user.EmailMethod) == "None";
  if (own_program)
    klvmisc::SENDVIAEMAILCLIENT(clip(APV.Email), clip(APV.Contact));
  else
    klvmisc::SENDEMAILMESSAGE();
  return Level::Benign;
}

// The highlighted remit-to address becomes the vendor's default.
void Form::SetDefaultRemitTo() {
  if (RemitTo.Records() == 0 || !RemitTo.TakeNewSelection()) return;
  APV.DefaultRemitTo = std::to_string(static_cast<unsigned long>(ARS.RecordID));
  RemitOption = 1;
  RemitTo.ResetQueue(true);  // the default mark moves
  window->display();
}

void Form::SendListContents(klv::abc::BrowseClass* list, const std::string& list_equate, const std::string& header,
                            const std::string& folder, bool totals) {
  auto& control = window->control(list_equate);
  if (list) {
    // A list read page by page holds all its rows from now on.
    list->SetFileLoaded();
    if (list->Records() == 0) return;
  } else if (control.row_count() == 0) {
    return;
  }
  klvdata_lib::SendToParameters p;
  p.Version = 3;
  p.List = &control;
  if (list) p.Rows = [list] { return list->ExportRows(true); };
  p.HeaderText = header;
  p.Module = "KLVAP";
  p.TotalColours.assign(control.format.columns.size(), -1);
  p.SubtotalColours.assign(control.format.columns.size(), -1);
  p.Total = {700, 12, 8388608, 15790320, true};
  p.Subtotal = {400, 10, 8388608, 12648447, true};
  p.Totals = totals;
  if (totals) p.TotalColumns = {"Amount", "Amt. Paid"};
  if (list) p.SortOrder = list->CurrentOrder();
  p.SettingsFolder = folder;
  klvdata_lib::SENDTO_WINDOW(p);
}

}  // namespace klvap::vendor_form
