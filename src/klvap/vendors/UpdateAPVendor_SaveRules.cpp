// The vendor form's OK button: the save rules, carrying changes to other files, and the
// entry wizard's Back, Next and Help buttons.
#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvap/vendors/UpdateAPVendor_VendorQueue.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/CMMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::vendor_form {

using namespace klvap::window_names;
using klv::rt::upper;

namespace {
const char* const HelpTopics[10] = {
    "html/AP_Vendors.htm#ap_vendors_general_information_tab", "html/AP_Vendors.htm#ap_miscellanous_tab",
    "html/AP_Vendors.htm#ap_vendors_terms_tab",              "html/AP_Vendors.htm#ap_insurance_and_expirations_tab",
    "html/AP_Vendors.htm#ap_user_defined_tab",               "html/AP_Vendors.htm#ap_invoice_history_tab",
    "html/AP_Vendors.htm#ap_PurchaseOrderTab",               "html/AP_Vendors.htm#ap_ap_v_remit_to",
    "html/AP_Vendors.htm#ap_vend_attach_tab",                "html/AP_Vendors.htm#ap_notes_tab"};

std::string tab_equate(int n) { return "?TAB:" + std::to_string(n); }

void read_systems() {
  SYSTEMS.set();
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
}
}  // namespace

// ---- the entry wizard -----------------------------------------------------------------

void Form::ShowWizardMode() {
  auto& w = *window;
  const bool on = EntryWizard != 0;
  w.control("?CURRENTTAB").selected = 1;
  w.select("?TAB:1");
  w.control("?CURRENTTAB").wizard = on;
  w.control("?TABTITLE").hidden = !on;
  w.control("?BACK").hidden = !on;
  w.control("?NEXT").hidden = !on;
  w.control("?RequiredLegend").hidden = !on;
  // The required-entry mark beside the vendor name, in its prompt.
  w.control("?PROMPT:APV:VENDORNAME").text = on ? "* Vendor Name:" : "Vendor Name:";
  w.control("?OK").text = on ? "&Finish" : "&OK";
  CurrentWizardTab = 1;
  TabTitle = on ? TabTitles[0] : klv::rt::Text<30>();
  w.control("?BACK").disabled = true;
  w.control("?NEXT").disabled = false;
  w.display();
}

void Form::StepWizard(bool forward) {
  auto& w = *window;
  if (forward) {
    int t = CurrentWizardTab + 1;
    for (; t <= LastWizardTab; ++t)
      if (!w.control(tab_equate(t)).hidden) break;
    if (t > LastWizardTab) {
      if (LastWizardTab == 10 && w.control(tab_equate(10)).hidden) w.control("?NEXT").disabled = true;
      return;
    }
    CurrentWizardTab = t;
  } else {
    int t = CurrentWizardTab - 1;
    for (; t >= 1; --t)
      if (!w.control(tab_equate(t)).hidden) break;
    if (t < 1) {
      w.control("?BACK").disabled = true;
      return;
    }
    CurrentWizardTab = t;
  }
  TabTitle = TabTitles[static_cast<std::size_t>(CurrentWizardTab - 1)];
  w.control("?BACK").disabled = CurrentWizardTab == 1;
  w.control("?NEXT").disabled = CurrentWizardTab == LastWizardTab;
  w.control("?CURRENTTAB").selected = CurrentWizardTab;
  w.select(tab_equate(CurrentWizardTab));
  ForcedReset = 1;
  Reset(true);
  w.drop_ids.clear();
  if (CurrentWizardTab == 9) w.drop_ids.push_back("~FILE");
}

// A save rule found a problem: bring the tab that holds the field in question forward.
void Form::StepWizardBackTo(int tab) {
  if (EntryWizard == 0) return;
  CurrentWizardTab = tab + 1;
  window->post(klv::ui::Event::Accepted, "?BACK");
}

// ---- OK ------------------------------------------------------------------------------

Level Form::SaveRulesBeforeOK() {
  auto& w = *window;
  // 1. The name is required.
  if (clip(APV.VendorName).empty()) {
    klv::ui::message("Vendor Name is Required", "Required Field", MessageIcon::Information);
    StepWizardBackTo(1);
    w.select("?APV:VENDORNAME");
    return Level::Notify;
  }
  // 2. A 1099 vendor without a federal tax id.
  if (APV.Print1099 != 0 && clip(APV.FederalID).empty()) {
    if (klv::ui::message("This vendor has been selected to receive a 1099 at year's end,|but no Federal ID number "
                         "has been entered. Would you like to|enter that number now?",
                         "Missing Federal ID", MessageIcon::Question, "&Yes|&No") == 1) {
      StepWizardBackTo(2);
      w.select("?APV:FEDERALID");
      return Level::Notify;
    }
  }
  // 3. Another vendor with the same name or address.
  read_systems();
  if (SYS.CheckVendorDuplicates != 0) {
    const klv::abc::BufferGuard keep(APVA);
    const std::string name = upper(APV.VendorName.str());
    const std::string address = upper(APV.Address.str());
    const bool has_address = !clip(APV.Address).empty();
    APVENDORALIAS.set();
    while (APVENDORALIAS.next() == 0) {
      if (APVA.VendorID == APV.VendorID) continue;
      const std::string other_id = std::to_string(static_cast<unsigned long>(APVA.VendorID));
      if (upper(APVA.VendorName.str()) == name) {
        if (klv::ui::message("A vendor named " + clip(APV.VendorName) + " has already been entered (Vendor ID " +
                                 other_id + ").|Do you still want to save this vendor?",
                             "Duplicate Vendor Name Found", MessageIcon::Question, "&Yes|&No") != 1) {
          w.select("?APV:VENDORNAME");
          StepWizardBackTo(1);
          return Level::Notify;
        }
      } else if (has_address && upper(APVA.Address.str()) == address) {
        if (klv::ui::message("Vendor (" + other_id + ") " + clip(APVA.VendorName) +
                                 " has already been entered with this address.|Do you still want to save this vendor?",
                             "Duplicate Vendor Address Found", MessageIcon::Question, "&Yes|&No") != 1) {
          w.select("?APV:ADDRESS");
          StepWizardBackTo(1);
          return Level::Notify;
        }
      }
    }
  }
  // Viewing saves nothing: neither the vendor nor what it would carry to other files.
  const bool writes = Request != ViewRecord || BatchProcessing;
  // The writes of the rules below go to other files: they are queued as the save's steps
  // and written in the save's transaction, before the vendor, or not at all when the save
  // is refused or fails. Their questions are asked here, before the transaction: none of
  // the answers depends on what the steps write.
  // 4. The labels of the user-defined fields.
  if (writes) AddSaveStep([this] { return SaveUserDefinedLabels(); });
  // 5. Enter accepted the button: one more accept of OK follows.
  if (w.keycode() == klv::ui::Key::Enter) w.post(klv::ui::Event::Accepted, "?OK");
  // 6. A changed payment hold reaches the open invoices (the hold as saved).
  if (Request == ChangeRecord && APV.HoldPayment != HoldAtStart)
    AddSaveStep([this] { return APV.HoldPayment != HoldAtStart ? CarryHold() : std::string(); });
  // 7. The contact-manager row.
  if (writes) AddSaveStep([this] { return CarryContactManager(); });
  // 8, 9. The drop lists' choices.
  {
    const std::string t = clip(LOC_DefaultInvoiceType);
    if (t == "No Preference") APV.DefaultInvoiceType = 0;
    else if (t == "Trade Invoice") APV.DefaultInvoiceType = 1;
    else if (t == "Subcontract Invoice") APV.DefaultInvoiceType = 2;
    const std::string p = clip(DefaultPayType);
    if (p == "No Preference") APV.DefaultPayType = 0;
    else if (p == "Open") APV.DefaultPayType = 1;
    else if (p == "Paid by Handwritten Check") APV.DefaultPayType = 2;
    else if (p == "Paid by Credit Card") APV.DefaultPayType = 3;
  }
  // 10. The change note: asked now, written with the vendor.
  if (Request == ChangeRecord) {
    const std::string note = VendorChangeNoteToWrite(LoadedCopy, Labels);
    if (!note.empty()) AddSaveStep([note] { return AddVendorChangeNote(note); });
  }
  // 11. Attachments: the Attachments tab's caption is bold while the vendor has some.
  APV.Attachments = w.control("?TAB:9").font_weight == 700 ? 1 : 0;
  // 12. A changed default remit-to address reaches the unpaid invoices.
  if (writes &&
      clip(APV.DefaultRemitTo) != clip(Request == ChangeRecord ? LoadedCopy.DefaultRemitTo : klv::rt::Text<10>()) &&
      AskCarryRemitTo())
    AddSaveStep([this] { return CarryRemitTo(); });
  // 13. The vendor list follows the vendor once it is saved (TakeCompleted).
  // 14. The check-face choices.
  APV.AccountOnCheck = static_cast<klv::rt::Byte>((LOC_AccountOnCheckFace != 0 ? 1 : 0) +
                                                  (LOC_AccountInDescription != 0 ? 2 : 0));
  StoreCompliance();
  // 15. A new vendor: the form is made ready for the next one (the wizard back on the
  // first tab, the check-face boxes clear, the id pick list back with the focus).
  if (Request == InsertRecord) {
    StepWizardBackTo(1);
    LOC_AccountOnCheckFace = 0;
    LOC_AccountInDescription = 0;
    w.display("?LOC:AccountOnCheckFace");  // shown clear, so the pass does not take them back
    w.display("?LOC:AccountInDescription");
    SelectPickRow();
    w.select("?VENDORPICKLIST");
  }
  return Level::Benign;
}

std::string Form::SaveUserDefinedLabels() {
  const klv::abc::BufferGuard keep(USD);
  std::string failed;
  USD.File = "APVendor";
  if (USERDEF.get(USERDEF.KeyFile) == 0) {
    const auto file = USD.File;
    USD = Labels;
    USD.File = file;
    if (USERDEF.put() != 0) failed = klv::db::error() + " Saving UserDef";
  }
  return failed;
}

std::string Form::CarryHold() {
  klv::ui::WaitCursor busy;
  auto& inv = klv::abc::access(APINVALIAS);
  inv.UseFile();
  const klv::abc::BufferGuard keep(API1);
  APINVALIAS.clear();
  API1.PayStatusFlag = "O";
  APINVALIAS.set(APINVALIAS.KeyPayStatusFlag, APINVALIAS.KeyPayStatusFlag);
  while (APINVALIAS.next() == 0) {
    if (API1.PayStatusFlag != "O") break;
    if (static_cast<unsigned long>(API1.VendorID) != APV.VendorID) continue;
    if (API1.HoldPayment == APV.HoldPayment) continue;
    API1.HoldPayment = APV.HoldPayment;
    if (APINVALIAS.put() != 0) return klv::db::error() + " Saving APInv Record";
  }
  return {};
}

std::string Form::CarryContactManager() {
  auto& cm = klv::abc::access(CMMASTER);
  cm.UseFile();
  const klv::abc::BufferGuard keep(CMM);
  std::string failed;
  CMMASTER.clear();
  CMM.EntityType = "V";
  CMM.EntityID = static_cast<klv::rt::Long>(APV.VendorID);
  if (CMMASTER.get(CMMASTER.KeyEntityID) == 0) {
    const bool same = CMM.Name == APV.VendorName && CMM.Address == APV.Address && CMM.Address2 == APV.Address2 &&
                      CMM.City == APV.City && CMM.State == APV.State && CMM.Zip == APV.Zip &&
                      CMM.Phone == APV.Phone && CMM.Fax == APV.Fax && CMM.Email == APV.Email &&
                      CMM.WebSite == APV.WebSite && CMM.Contact == APV.Contact;
    if (!same) {
      CMM.Name = APV.VendorName;
      CMM.Address = APV.Address;
      CMM.Address2 = APV.Address2;
      CMM.City = APV.City;
      CMM.State = APV.State;
      CMM.Zip = APV.Zip;
      CMM.Phone = APV.Phone;
      CMM.Fax = APV.Fax;
      CMM.Email = APV.Email;
      CMM.WebSite = APV.WebSite.str();
      if (CMM.Contact != APV.Contact) {
        CMM.Contact = APV.Contact;
        const auto names = SplitContact(APV.Contact);
        CMM.FirstName = names.first;
        CMM.MiddleName = names.middle;
        CMM.LastName = names.last;
      }
      if (CMMASTER.put() != 0) failed = klv::db::error() + " Saving CMMaster";
    }
  }
  return failed;
}

// The unpaid invoices whose remit-to address differs from the vendor's default, read by
// `each` until it answers false.
template <class Each>
static void scan_remit_to(unsigned long remit, Each&& each) {
  APINVALIAS.clear();
  API1.VendorID = static_cast<klv::rt::Long>(APV.VendorID);
  APINVALIAS.set(APINVALIAS.KeyVendorID, APINVALIAS.KeyVendorID);
  while (APINVALIAS.next() == 0 && static_cast<unsigned long>(API1.VendorID) == APV.VendorID)
    if (API1.PayStatusFlag != "P" && static_cast<unsigned long>(API1.RemitToID) != remit && !each()) return;
}

static unsigned long default_remit_to() {
  return static_cast<unsigned long>(klv::rt::to_number(APV.DefaultRemitTo).to_double());
}

bool Form::AskCarryRemitTo() {
  klv::abc::access(APINVALIAS).UseFile();
  long count = 0;
  {
    const klv::abc::BufferGuard keep(API1);
    scan_remit_to(default_remit_to(), [&] {
      ++count;
      return true;
    });
  }
  return count > 0 &&
         klv::ui::message("You have elected to change the default Remit-To address|for this vendor.  Do you wish to "
                          "change the Remit-To|address on all unpaid invoices for this vendor?",
                          "Confirm Changing Remit-To Address", MessageIcon::Question, "&Yes|&No") == 1;
}

std::string Form::CarryRemitTo() {
  klv::abc::access(APINVALIAS).UseFile();
  const klv::abc::BufferGuard keep(API1);
  const unsigned long remit = default_remit_to();
  std::string failed;
  scan_remit_to(remit, [&] {
    API1.RemitToID = static_cast<klv::rt::ULong>(remit);
    if (APINVALIAS.put() == 0) return true;
    failed = klv::db::error() + " Saving APInvAlias";
    return false;
  });
  return failed;
}

void Form::KeepVendorQueue() { KeepVendorQueueCurrent(APV); }

void Form::SaveRulesAfterOK() {
  Update();
  if (GLO::LogUserActivity == 2) {
    std::string text;
    const std::string id = std::to_string(static_cast<unsigned long>(APV.VendorID));
    if (Request == InsertRecord) {
      text = "Added vendor (" + id + ") " + clip(APV.VendorName);
    } else {
      bool filled = true;
      for (auto& c : window->controls())
        if (c->required && c->visible() && c->use) {
          const std::string v = clip(c->use->get().as_text());
          if (v.empty() || v == "0") filled = false;
        }
      if (filled && RecordChanged()) text = "Changed vendor (" + id + ") " + clip(APV.VendorName);
    }
    // The activity line is written with the vendor, in the save's transaction.
    if (!text.empty()) AddSaveStep([text] {
      auto& log = klv::abc::access(USERLOG);
      log.UseFile();
      const klv::abc::BufferGuard keep(USL);
      USERLOG.clear();
      USL.UserID = USERID;
      USL.Date = klv::rt::today();
      USL.Time = klv::rt::clock();
      USL.Area = "AP Vendors";
      USL.Text = text;
      std::string failed;
      if (log.TryInsert() != Level::Benign) failed = log.error() + " Adding UserLog";
      return failed;
    });
  }
  if (Request == ViewRecord && !BatchProcessing) window->post(klv::ui::Event::CloseWindow);
}

Level Form::TakeAccepted() {
  auto& w = *window;
  const std::string f = upper(w.field());
  EasyAutoEntry().TakeAccepted(w, f);
  // Buttons are not in the accept-all pass: a Back posted by a save rule arrives while
  // the pass runs and still steps the wizard.
  if (f == "?BACK" || f == "?NEXT") {
    StepWizard(f == "?NEXT");
    return klv::abc::WindowManager::TakeAccepted();
  }
  if (!AcceptAll) {
    if (f == "?OK") {
      if (SaveRulesBeforeOK() != Level::Benign) return Level::Notify;
      const Level l = klv::abc::WindowManager::TakeAccepted();
      SaveRulesAfterOK();
      return l;
    }
    if (f == "?HELP") {
      const long t = w.control("?CURRENTTAB").selected;
      if (t >= 1 && t <= 10) w.help = HelpTopics[t - 1];
      w.press_key(klv::ui::Key::F1);
      return Level::Benign;
    }
  }
  return klv::abc::WindowManager::TakeAccepted();
}

}  // namespace klvap::vendor_form
