// The vendor form: set-up, new-vendor defaults, the list of free ids, caption, lookups.
#include "klvap/vendors/UpdateAPVendor.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendorAlias.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/UPDATEDROPLIST.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvdata/files/AATRIX.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/ARDETPRT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/CMMASTER.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/abc/relation_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/REMOVEIMAGEFILE.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap {
namespace vendor_form {

using namespace klvap::window_names;

namespace {
// Runs the form that adds, changes, views or deletes one vendor, working on the record in the APV
// buffer. Init opens the files, settles what the user may do, builds the controls, primes the
// record and then derives what the form shows beside its fields, such as compliance texts, the
// co-payee's name and tab weights. For a new vendor a pick list offers free ids, and a chosen id
// is reserved before it enters the buffer. The form can go on to further new vendors after a save;
// LastInsertedID then tells PrimeFields, BuildPickList and Kill that a vendor was already saved.
const char* const TabEquates[10] = {"?TAB:1", "?TAB:2", "?TAB:3", "?TAB:4", "?TAB:5",
                                    "?TAB:6", "?TAB:7", "?TAB:8", "?TAB:9", "?TAB:10"};
// Tab n has index n-1 here and in TabEquates, so both arrays must keep the same order. A single
// ampersand marks the hot key and a double one shows as an ampersand.
const char* const TabCaptions[10] = {"&General",       "&Miscellaneous",
                                     "&Terms",         "&Expirations",
                                     "&User Defined",  "Invoice && Payment &History",
                                     "&Purchase Order History", "&Remit To",
                                     "Attachments",    "&Notes"};

// The id right-aligned in 8 characters without grouping, blank for 0.
std::string id_text(unsigned long id) {
  if (id == 0) return std::string(8, ' ');
  std::string s = std::to_string(id);
  // Id 42 becomes six blanks and "42". The length is tested first because 8 minus a greater size
  // would wrap round to a huge count of blanks.
  return s.size() >= 8 ? s : std::string(8 - s.size(), ' ') + s;
}

// The attachments read by the vendor's delete under way on this form, to have their stored
// files removed once it has committed; null while no delete is under way (each thread
// its own, as the record buffers).
thread_local std::vector<klvdata::IMAGES_Record>* AttachmentsGoing = nullptr;

// The files the form opens through their relation managers.
klv::db::File* const OpenedFiles[] = {&APHIST,  &APINVALIAS, &APVENDORALIAS, &ARDETPRT, &AATRIX,  &CMMASTER,
                                      &DROPLIST, &GLMASTER,  &IMAGES,        &SYSTEMS,  &USERDEF, &USERFILE};
}  // namespace

Form::Form() : klv::abc::BrowseWindow(w_) {}

// Only creates and binds the controls. Their values come from the bound record fields and form
// members, so Init can call this before the record is primed, but it has to come before anything
// that looks a control up by its equate.
void Form::BuildWindow() {
  auto& w = w_;
  w.title = "Update the APVendor File";
  w.help = "html/AP_Vendors.htm#ap_insert_or_change_a_vendor_entry_screen";
  w.add(ControlKind::String, "?TABTITLE").bind(ref(TabTitle)).hidden = true;
  auto& sheet = w.add(ControlKind::Sheet, "?CURRENTTAB");
  for (int i = 0; i < 10; ++i) w.add(ControlKind::Tab, TabEquates[i], TabCaptions[i], &sheet);
  // Tabs are counted from 1 as in their equates: tab(5) is "?TAB:5", found at index 4.
  auto tab = [&](int n) -> klv::ui::Control* { return &w.control(TabEquates[n - 1]); };
  auto entry = [&](int t, const char* equate, klv::rt::Ref r, const char* pict) -> klv::ui::Control& {
    return w.add(ControlKind::Entry, equate, "", tab(t)).bind(r).pict(pict);
  };
  // A prompt stands immediately before the control it names, so that a layout pairs them.
  auto prompt = [&](int t, const std::string& equate, const char* text) -> klv::ui::Control& {
    return w.add(ControlKind::Prompt, "?PROMPT:" + equate, text, tab(t));
  };
  auto check = [&](int t, const char* equate, const char* text, klv::rt::Ref r) -> klv::ui::Control& {
    return w.add(ControlKind::Check, equate, text, tab(t)).bind(r);
  };
  // Entries each with its prompt before it: the prompt's equate is the entry's without "?".
  enum Shown { Plain, Required, Upper };
  struct Labelled {
    const char* equate;
    const char* caption;
    klv::rt::Ref var;
    const char* picture;
    Shown shown = Plain;
  };
  // From "APV:City" this makes the prompt "?PROMPT:APV:City" and the entry "?APV:City". Other
  // methods find prompts by that name, as Init does when it hides the retention rate together with
  // its prompt, so a renamed equate must be followed there.
  auto labelled = [&](int t, std::initializer_list<Labelled> rows) {
    for (const Labelled& r : rows) {
      prompt(t, r.equate, r.caption);
      auto& e = w.add(ControlKind::Entry, std::string("?") + r.equate, "", tab(t)).bind(r.var).pict(r.picture);
      if (r.shown == Required) e.set_required();
      if (r.shown == Upper) e.set_case(klv::ui::TextCase::Upper);
    }
  };

  // General
  w.add(ControlKind::Prompt, "?PROMPT:VendorID", "Vendor ID:", tab(1));
  auto& pick = w.add(ControlKind::DropList, "?VENDORPICKLIST", "", tab(1));
  pick.list_format("32R(2)~Available~L(2)@s8@").rows(klv::ui::queue_source(PickList));
  // The id's entry takes the list's place when the list is hidden; it has its own prompt.
  prompt(1, "APV:VENDORID", "Vendor ID:").hidden = true;
  entry(1, "?APV:VENDORID", ref(APV.VendorID), "@n_8").hidden = true;
  labelled(1, {{"APV:ExternalID", "External ID:", ref(APV.ExternalID), "@s20"},
               {"APV:VENDORNAME", "Vendor Name:", ref(APV.VendorName), "@s50", Required},
               {"APV:ADDRESS", "Address:", ref(APV.Address), "@s50"},
               {"APV:Address2", "Address 2:", ref(APV.Address2), "@s50"},
               {"APV:City", "City:", ref(APV.City), "@s30"},
               {"APV:State", "State:", ref(APV.State), "@s2", Upper},
               {"APV:Zip", "Zip:", ref(APV.Zip), "@s10"},
               {"APV:Phone", "Phone:", ref(APV.Phone), "@s20"},
               {"APV:Extension", "Extension:", ref(APV.Extension), "@s6"},
               {"APV:Fax", "Fax:", ref(APV.Fax), "@s20"},
               {"APV:Contact", "Primary Contact:", ref(APV.Contact), "@s40"},
               {"APV:Email", "E-mail:", ref(APV.Email), "@s60"},
               {"APV:WebSite", "Web Address:", ref(APV.WebSite), "@s40"}});

  // Miscellaneous
  prompt(2, "APV:CATEGORY", "Classification:");
  w.add(ControlKind::Combo, "?APV:CATEGORY", "", tab(2)).bind(ref(APV.Category)).pict("@s30");
  Classification = std::make_unique<klv::abc::FileDropComboClass>(w, "?APV:CATEGORY", DROPLIST, DROPLIST.KeyFieldValue,
                                                                  "DPL:StringVal", ref(APV.Category));
  // The combo offers only the DROPLIST rows filed under this name. TakeEvent puts the same text in
  // REPORTFILTER for the maintenance form, so the two must stay alike.
  Classification->AddRange("DPL:FieldName", klv::rt::Value("APV Classification"));
  Classification->AllowAdd = true;
  // Goes through Form::Run, which answers RequestCancelled in view mode. 13 is the number under
  // which Init registers the drop list's maintenance.
  Classification->UpdateProcedure = [this](int request) { return Run(13, request); };
  labelled(2, {{"APV:FEDERALID", "Federal ID:", ref(APV.FederalID), "@s15"},
               {"APV:CreditLimit", "Credit Limit:", ref(APV.CreditLimit), "@n$-15.2"},
               {"APV:DEFAULTACCOUNT", "Default Account:", ref(APV.DefaultAccount), "@s12"}});
  w.add(ControlKind::Button, "?CALLLOOKUP:5", "...", tab(2));
  labelled(2, {{"APV:DEFAULTCREDITCARD", "Credit Card Account:", ref(APV.DefaultCreditCard), "@s12"}});
  w.add(ControlKind::Button, "?CALLLOOKUP:4", "...", tab(2));
  labelled(2, {{"APV:APACCOUNT", "Accounts Payable Account:", ref(APV.APAccount), "@s12"}});
  w.add(ControlKind::Button, "?CALLLOOKUPAPACCOUNT", "...", tab(2));
  labelled(2, {{"APV:SPACCOUNT", "Subcontracts Payable Account:", ref(APV.SPAccount), "@s12"}});
  w.add(ControlKind::Button, "?CALLLOOKUPSPACCOUNT", "...", tab(2));
  labelled(2, {{"APV:RetentionRate", "Retention Rate:", ref(APV.RetentionRate), "@n7.2"}});
  auto& type = w.add(ControlKind::Option, "?APV:Type", "Type", tab(2)).bind(ref(APV.Type));
  w.add(ControlKind::Radio, "?APV:Type:Radio1", "Vendor", &type).radio_value("V");
  w.add(ControlKind::Radio, "?APV:Type:Radio2", "Subcontractor", &type).radio_value("S");
  w.add(ControlKind::Radio, "?APV:Type:Radio3", "Employee", &type).radio_value("E");
  w.add(ControlKind::Button, "?EFT", "Setup Electronic Funds Transfer", tab(2));
  prompt(2, "APV:CurrentBalance", "Current Balance:");
  entry(2, "?APV:CurrentBalance", ref(APV.CurrentBalance), "@n-15.2").read_only = true;
  w.add(ControlKind::Button, "?CALCBALANCE", "...", tab(2)).tip = "Recalculate Current Balance";
  w.add(ControlKind::Button, "?RECALC", "Recalculate Amount Paid", tab(2));
  check(2, "?APV:Active", "Active", ref(APV.Active));
  check(2, "?APV:CoPayeeRequired", "Co-Payee Required", ref(APV.CoPayeeRequired));
  labelled(2, {{"APV:COPAYEEVENDORID", "Co-Payee:", ref(APV.CoPayeeVendorID), "@n_8b"}});
  w.add(ControlKind::Button, "?CALLLOOKUP:3", "...", tab(2));
  w.add(ControlKind::String, "?CoPayeeName", "", tab(2)).bind(ref(CoPayeeName));
  check(2, "?APV:HoldPayment", "Hold All Invoice Payments", ref(APV.HoldPayment));
  check(2, "?APV:MailingList", "Mailing List", ref(APV.MailingList));
  check(2, "?APV:SeparateChecks", "Print Separate Checks for Each Invoice", ref(APV.SeparateChecks));
  check(2, "?APV:LineItemCheckStub", "Print Trade Invoice Detail on Check Stub", ref(APV.LineItemCheckStub));
  check(2, "?APV:PrintLienWaiver", "Print Lien Waivers", ref(APV.PrintLienWaiver));
  labelled(2, {{"APV:DefaultTax", "Default Sales Tax Rate:", ref(APV.DefaultTax), "@n7.3"}});
  prompt(2, "LOC:DEFAULTINVOICETYPE", "Preferred Invoice Type:");
  // The bound variable holds the chosen text, while the record keeps a number. The texts must
  // therefore match the table in ShowCodesAsText word for word, where code 1 is "Trade Invoice".
  w.add(ControlKind::DropList, "?LOC:DEFAULTINVOICETYPE", "", tab(2))
      .bind(ref(LOC_DefaultInvoiceType))
      .choices("No Preference|Trade Invoice|Subcontract Invoice");
  prompt(2, "DEFAULTPAYTYPE", "Preferred Pay Type:");
  w.add(ControlKind::DropList, "?DEFAULTPAYTYPE", "", tab(2))
      .bind(ref(DefaultPayType))
      .choices("No Preference|Open|Paid by Handwritten Check|Paid by Credit Card");
  labelled(2, {{"APV:CustomerAccount", "Customer Account:", ref(APV.CustomerAccount), "@s30"}});
  check(2, "?LOC:AccountOnCheckFace", "Print Account Number on Check Face", ref(LOC_AccountOnCheckFace));
  check(2, "?LOC:AccountInDescription", "Fill Invoice Description with Account Number",
        ref(LOC_AccountInDescription));
  check(2, "?APV:DBA", "Vendor is an individual Doing Business As a company name", ref(APV.DBA));
  labelled(2, {{"APV:DBAName", "DBA Name:", ref(APV.DBAName), "@s30"}});
  prompt(2, "APV:Print1099", "1099 Type:");
  // Unlike the two lists above, each text here is followed by its value after a "#", so the record
  // field itself takes the number: choosing 1099-NEC stores 3.
  w.add(ControlKind::DropList, "?APV:Print1099", "", tab(2))
      .bind(ref(APV.Print1099))
      .choices("Don't Print 1099|#0|1099-MISC|#1|1099-INT|#2|1099-NEC|#3|1099-DIV|#4");
  labelled(2, {{"APV:Print1099Box", "1099 Box:", ref(APV.Print1099Box), "@n2"}});

  // Terms
  labelled(3, {{"APV:DueTerms", "Due Terms:", ref(APV.DueTerms), "@s15"},
               {"APV:DueType", "Due Type:", ref(APV.DueType), "@s1", Upper},
               {"APV:DueDays", "Due Days:", ref(APV.DueDays), "@n3"}});
  w.add(ControlKind::Prompt, "?DueCutoff:Prompt", "Cut-off Day:", tab(3));
  entry(3, "?APV:DueCutoff", ref(APV.DueCutoff), "@n2");
  w.add(ControlKind::Prompt, "?DueCutoff:Prompt2", "of the month", tab(3));
  labelled(3, {{"APV:DiscountTerms", "Discount Terms:", ref(APV.DiscountTerms), "@s15"},
               {"APV:DiscountType", "Discount Type:", ref(APV.DiscountType), "@s1", Upper},
               {"APV:DiscountDays", "Discount Days:", ref(APV.DiscountDays), "@n3"},
               {"APV:DiscountRate", "Discount Rate:", ref(APV.DiscountRate), "@n7.2"}});
  w.add(ControlKind::Prompt, "?DiscountCutoff:Prompt", "Cut-off Day:", tab(3));
  entry(3, "?APV:DiscountCutoff", ref(APV.DiscountCutoff), "@n2");
  w.add(ControlKind::Prompt, "?DiscountCutoff:Prompt2", "of the month", tab(3));
  labelled(3, {{"APV:FloatDays", "Float Days:", ref(APV.FloatDays), "@n3"}});

  // Expirations: one group per certificate, with its compliance at the end.
  struct Certificate {
    const char* name;  // the fields' stem
    const char* caption;
    const char* on_file;
    klv::rt::Ref file, expire, carrier, policy, surcharge, coverage, insured, waiver;
    const char* calendar;
    // Points at a text of the form rather than at a record field, because the record keeps a short
    // code that ShowCompliance and StoreCompliance translate.
    klv::rt::Text<40>* compliance;
  };
  const Certificate certificates[] = {
      {"WComp", "Workers Comp", "Workers Comp Certificate On File", ref(APV.WCompFile), ref(APV.WCompExpire),
       ref(APV.WCompCarrier), ref(APV.WCompPolicy), ref(APV.WCompSurcharge), ref(APV.WCompCoverage),
       ref(APV.WCompAdditionalInsured), ref(APV.WCompWaiverOfSubrogation), "?POPCALENDAR", &LOC_WCompCompliance},
      {"Liab", "General Liability", "Liability Insurance Certificate On File", ref(APV.LiabFile), ref(APV.LiabExpire),
       ref(APV.LiabCarrier), ref(APV.LiabPolicy), ref(APV.LiabSurcharge), ref(APV.LiabCoverage),
       ref(APV.LiabAdditionalInsured), ref(APV.LiabWaiverOfSubrogation), "?POPCALENDAR:2", &LOC_LiabCompliance},
      {"ExLiab", "Excess Liability", "Excess Liability Insurance Certificate On File", ref(APV.ExLiabFile),
       ref(APV.ExLiabExpire), ref(APV.ExLiabCarrier), ref(APV.ExLiabPolicy), ref(APV.ExLiabSurcharge),
       ref(APV.ExLiabCoverage), ref(APV.ExLiabAdditionalInsured), ref(APV.ExLiabWaiverOfSubrogation), "?POPCALENDAR:3",
       &LOC_ExLiabCompliance},
      {"Auto", "Auto", "Auto Insurance Certificate On File", ref(APV.AutoFile), ref(APV.AutoExpire), ref(APV.AutoCarrier),
       ref(APV.AutoPolicy), ref(APV.AutoSurcharge), ref(APV.AutoCoverage), ref(APV.AutoAdditionalInsured),
       ref(APV.AutoWaiverOfSubrogation), "?POPCALENDAR:4", &LOC_AutoCompliance},
  };
  for (const auto& c : certificates) {
    const std::string stem = c.name;
    // The expiration, carrier and policy equates use the stem in capitals and the others use it as
    // written: "WComp" gives "?APV:WCOMPEXPIRE" but "?APV:WCompSurcharge".
    const std::string upper_stem = klv::rt::upper(stem);
    auto* g = &w.add(ControlKind::Group, "?GROUP:" + stem, c.caption, tab(4));
    auto in_group = [&](ControlKind kind, const std::string& equate, const std::string& text) -> klv::ui::Control& {
      return w.add(kind, equate, text, g);
    };
    in_group(ControlKind::Check, "?APV:" + stem + "File", c.on_file).bind(c.file);
    in_group(ControlKind::Prompt, "?PROMPT:APV:" + upper_stem + "EXPIRE", "Expiration Date:");
    in_group(ControlKind::Entry, "?APV:" + upper_stem + "EXPIRE", "").bind(c.expire).pict("@d1b");
    in_group(ControlKind::Button, c.calendar, "...");
    in_group(ControlKind::Prompt, "?PROMPT:APV:" + upper_stem + "CARRIER", "Carrier:");
    in_group(ControlKind::Entry, "?APV:" + upper_stem + "CARRIER", "").bind(c.carrier).pict("@s30");
    in_group(ControlKind::Prompt, "?PROMPT:APV:" + upper_stem + "POLICY", "Policy Number:");
    in_group(ControlKind::Entry, "?APV:" + upper_stem + "POLICY", "").bind(c.policy).pict("@s20");
    in_group(ControlKind::Prompt, "?PROMPT:APV:" + stem + "Surcharge", "Surcharge:");
    in_group(ControlKind::Entry, "?APV:" + stem + "Surcharge", "").bind(c.surcharge).pict("@n7.2");
    in_group(ControlKind::Prompt, "?PROMPT:APV:" + stem + "Coverage", "Coverage:");
    in_group(ControlKind::Entry, "?APV:" + stem + "Coverage", "").bind(c.coverage).pict("@n-15.2");
    in_group(ControlKind::Check, "?APV:" + stem + "AdditionalInsured", "Additional Insured").bind(c.insured);
    in_group(ControlKind::Check, "?APV:" + stem + "WaiverOfSubrogation", "Waiver of Subrogation").bind(c.waiver);
    in_group(ControlKind::Prompt, "?PROMPT:LOC:" + stem + "Compliance", "Compliance:");
    // These texts are compared whole in compliance_code. One reworded here alone would be stored
    // as a blank code, the same as "Not Used".
    in_group(ControlKind::DropList, "?LOC:" + stem + "Compliance", "")
        .bind(ref(*c.compliance))
        .choices("Not Used|Compliant|Compliant with minor deficiencies|Compliant with waiver(s) applied|Non compliant");
  }
  check(4, "?APV:WarnInvoice", "Warn When Invoice Date Exceeds Expiration Date", ref(APV.WarnInvoice));
  check(4, "?APV:WarnAdvance", "Warn 30 Days in Advance of Expiration", ref(APV.WarnAdvance));
  check(4, "?APV:ExpirationsOnStub", "Print Expirations on Standard Check Stub", ref(APV.ExpirationsOnStub));
  check(4, "?APV:ExpirationsOnSubStub", "Print Expirations on Stub with Subcontract Summary",
        ref(APV.ExpirationsOnSubStub));

  // User defined
  klv::rt::Text<40>* ud[] = {&APV.UD1, &APV.UD2,  &APV.UD3,  &APV.UD4,  &APV.UD5,  &APV.UD6,  &APV.UD7, &APV.UD8,
                             &APV.UD9, &APV.UD10, &APV.UD11, &APV.UD12, &APV.UD13, &APV.UD14, &APV.UD15};
  // The prompts' entries work on Labels, the form's own copy of the USERDEF record, so editing a
  // caption does not by itself change the USD buffer.
  klv::rt::Text<40>* lab[] = {&Labels.U1,  &Labels.U2,  &Labels.U3,  &Labels.U4,  &Labels.U5,
                              &Labels.U6,  &Labels.U7,  &Labels.U8,  &Labels.U9,  &Labels.U10,
                              &Labels.U11, &Labels.U12, &Labels.U13, &Labels.U14, &Labels.U15};
  // Each user-defined field gets its caption as text, a hidden entry for editing that caption, and
  // the entry of the vendor's value. The equates count from 1: i = 0 makes "?USD:U1" and
  // "?APV:UD1".
  for (int i = 0; i < 15; ++i) {
    const std::string n = std::to_string(i + 1);
    w.add(ControlKind::String, "?USD:U" + n + ":Text", "", tab(5)).bind(ref(UserDefinedPrompts[static_cast<std::size_t>(i)]));
    w.add(ControlKind::Entry, "?USD:U" + n, "", tab(5)).bind(ref(*lab[i])).pict("@s40").hidden = true;
    w.add(ControlKind::Entry, "?APV:UD" + n, "", tab(5)).bind(ref(*ud[i])).pict("@s40");
  }
  check(5, "?EditUserDefined", "Edit Prompts", ref(EditUserDefined));

  // Remit to
  auto& remit = w.add(ControlKind::Option, "?RemitOption", "", tab(8)).bind(ref(RemitOption));
  w.add(ControlKind::Radio, "?RemitOption:Radio1", "Default to main Vendor Address", &remit).radio_value(0);
  w.add(ControlKind::Radio, "?RemitOption:Radio2", "Default to one of the addresses below", &remit).radio_value(1);

  // These set-up calls come before the three pictures below, which are set on count controls that
  // this method does not add itself.
  SetupLists();
  SetupHistory();
  // The three invoice counts under the history list say what they count.
  w.control("?LOC:TotalInvoices").pict("@n<~Invoices: ~19");
  w.control("?LOC:TotalOpenInvoices").pict("@n<~Open: ~15");
  w.control("?LOC:TotalPaidInvoices").pict("@n<~Paid: ~15");
  SetupActions();
  AddAreaParts();

  // Below the sheet
  w.add(ControlKind::Check, "?ENTRYWIZARD", "Wizard").bind(ref(EntryWizard));
  w.add(ControlKind::String, "?RequiredLegend", "* Required Entry").hidden = true;
  w.add(ControlKind::Button, "?BACK", "< &Back").hidden = true;
  w.add(ControlKind::Button, "?NEXT", "&Next >>").hidden = true;
  w.add(ControlKind::Button, "?OK", "&OK").make_default();
  w.add(ControlKind::Button, "?Cancel", "&Cancel");
  w.add(ControlKind::Button, "?HELP", "&Help");
}

bool Form::MayChangeVendors() const { return UserMayChangeVendors(); }

// Returns Benign when there is a window to work with. Notify ends the form early: after a refused
// insert or delete, after a record that could not be primed, and after a delete, which is carried
// out here without opening the window. The order matters: the files are open before records are
// read, the controls exist before their history is registered, and the record is primed before the
// shown values are derived from it.
Level Form::Init() {
  // The caller's procedure name is kept so that Kill can give it back to the error handler.
  old_procedure_ = errors().SetProcedureName("UpdateAPVendor");
  ProcedureName = "UpdateAPVendor";
  Request = GLOBALREQUEST;
  // The vendor browse asks whether to delete the vendor before it opens the form for a
  // delete; the form deletes it without asking a second time.
  ConfirmDelete = false;
  if (auto l = klv::abc::WindowManager::Init(); l != Level::Benign) return l;
  // The request now lives in Request. Clearing the global keeps a procedure called from the form
  // from taking it as its own.
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;

  for (auto* f : OpenedFiles) OpenRelated(*f);
  OpenRelated(APVENDOR);

  // The form is reached by the same right as the vendor browse's Add, Change and Delete:
  // without it a change opens for viewing and an insert or delete is refused.
  if ((Request == InsertRecord || Request == ChangeRecord || Request == DeleteRecord) && !MayChangeVendors()) {
    if (Request != ChangeRecord) {
      klv::ui::message("You are not allowed to add or delete vendors.", "Access Denied",
                       klv::ui::MessageIcon::Information);
      return Level::Notify;
    }
    // Lowering the request is what makes the form read-only: the code below tests it to call
    // SetViewOnly and to skip PrimeUpdate, and Run tests it to refuse child procedures.
    Request = ViewRecord;
  }

  IdAndName = std::to_string(static_cast<unsigned long>(APV.VendorID)) + "  " + clip(APV.VendorName);
  BuildWindow();

  HistoryKey = 704;
  AddHistoryFile(APVENDOR);
  // Every entry, check box and option bound to a vendor field has history, registered
  // under the control's own equate (the history matches equates exactly).
  static const char* const history_fields[] = {
      "VendorID", "ExternalID", "VendorName", "Address", "Address2", "City", "State", "Zip", "Phone", "Extension",
      "Fax", "Contact", "Email", "WebSite", "Category", "FederalID", "CreditLimit", "DefaultAccount",
      "DefaultCreditCard", "APAccount", "SPAccount", "RetentionRate", "CurrentBalance", "Type", "Active",
      "CoPayeeRequired", "CoPayeeVendorID", "HoldPayment", "MailingList", "SeparateChecks", "LineItemCheckStub",
      "PrintLienWaiver", "DefaultTax", "CustomerAccount", "DBA", "DBAName", "Print1099", "DueTerms", "DueDays",
      "DueType", "DueCutoff", "FloatDays", "DiscountTerms", "DiscountDays", "DiscountType", "DiscountRate",
      "DiscountCutoff", "WarnInvoice", "WarnAdvance", "ExpirationsOnStub", "ExpirationsOnSubStub"};
  auto add_history = [&](const std::string& field) {
    // A field for which the window has no control is passed over, not registered.
    if (auto* c = w_.find("?APV:" + field)) AddHistoryField(c->equate(), field);
  };
  for (const char* f : history_fields) add_history(f);
  for (const char* cert : {"WComp", "Liab", "ExLiab", "Auto"})
    for (const char* part : {"File", "Expire", "Carrier", "Policy", "Surcharge", "Coverage", "AdditionalInsured",
                             "WaiverOfSubrogation"})
      add_history(std::string(cert) + part);
  for (int i = 1; i <= 15; ++i) add_history("UD" + std::to_string(i));
  AddUpdateFile(APVENDOR);
  CancelControl = "?Cancel";
  // The procedures take their request in GLOBALREQUEST and answer in GLOBALRESPONSE; these small
  // functions turn that into an argument and a result. Run finds them by number, so a number
  // changed here must change wherever Run is called with it.
  SetProcedure(1, [](int request) {
    GLOBALREQUEST = request;
    klvgl::BROWSEGLMASTER();
    return static_cast<int>(GLOBALRESPONSE);
  });
  SetProcedure(6, [](int request) {
    GLOBALREQUEST = request;
    klvjc::BROWSEJCHEADER();
    return static_cast<int>(GLOBALRESPONSE);
  });
  SetProcedure(13, [](int request) {
    GLOBALREQUEST = request;
    klvmisc::UPDATEDROPLIST();
    return static_cast<int>(GLOBALRESPONSE);
  });
  SetProcedure(5, [](int request) {
    GLOBALREQUEST = request;
    BrowseAPVendorAlias();
    return static_cast<int>(GLOBALRESPONSE);
  });

  if (Request == ViewRecord && !BatchProcessing) {
    SetViewOnly();
  } else {
    OkControl = "?OK";
    // After a saved insert the form stays open and primes the next new vendor, instead of closing.
    // PrimeFields, BuildPickList and Kill each have a branch for that case.
    InsertAction = klv::abc::InsertMode::Batch;
  }
  ConfirmCancel = GLO::ConfirmCancel != 0;
  // The vendor's delete first takes the lock that an attachment's or note's add takes
  // before it reads the vendor again: nothing is added to a vendor being deleted. Under it
  // the delete reads the attachments that go with the vendor, an add committed at another
  // station just before among them.
  klv::abc::relate(APVENDOR).LockBeforeDelete = [] {
    const int rc = klvmisc::HoldVendorLock(static_cast<long>(APV.VendorID));
    // No open transaction is not treated as a failure here: the attachments are read all the same
    // and the code is passed on. Any other error is returned without reading them.
    // AttachmentsGoing is null unless this form's own delete is running, and then only the lock is
    // tried.
    if ((rc == 0 || rc == klv::db::NoTransaction) && AttachmentsGoing) {
      int read = 0;
      *AttachmentsGoing = klv::db::rows_of(IMAGES, IMAGES.KeyTypeNumericID,
                                           {klv::rt::Value(std::string("APVendor")), klv::rt::Value(APV.VendorID)}, &read);
      if (read != 0) return read;  // not knowing their files, nothing is deleted
    }
    return rc;
  };
  if (Request == DeleteRecord) {
    // The stored files of the attachments deleted with the vendor go once it has committed.
    std::vector<klvdata::IMAGES_Record> going;
    // Lends the list to the delete hook set above, which fills it from within PrimeUpdate. The
    // rows have to be read then, as they are gone from the file once the delete has succeeded.
    AttachmentsGoing = &going;
    PrimeUpdate();
    // Must be cleared before the vector goes out of scope, or the hook would write through a
    // dangling pointer at the next delete on this thread.
    AttachmentsGoing = nullptr;
    // (A caller's transaction still open decides for the rows: their files stay.)
    if (Response == RequestCompleted && !klv::db::in_transaction())
      for (const klvdata::IMAGES_Record& a : going) {
        // The attachment is handed over in the IMG buffer, so the guard keeps what the buffer held
        // and puts it back after each removal.
        const klv::abc::BufferGuard keep(IMG);
        IMG = a;
        klvmisc::REMOVEIMAGEFILE();
      }
    // Ends the form whatever came of the delete; the outcome is in Response.
    return Level::Notify;
  }
  if (Request != ViewRecord) {
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
  }
  // Taken once the record is settled and before the user can edit it, so it holds the hold setting
  // the form was opened with.
  if (Request == ChangeRecord) HoldAtStart = APV.HoldPayment;

  ReadIniSettings();
  ReadUserDefined();
  for (int i = 0; i < 10; ++i) {
    std::string t = TabCaptions[i];
    // "&Terms" becomes "Terms", the title TakeNewSelection shows for that tab in wizard mode.
    if (auto at = t.find('&'); at != std::string::npos) t.erase(at, 1);
    TabTitles[static_cast<std::size_t>(i)] = t;
  }
  Open();
  RegisterAutoEntry();
  ShowWizardMode();
  window->select("?TAB:1");
  window->control("?APV:HoldPayment").font_colour = APV.HoldPayment == 1 ? 0x0000FF : -1;

  CoPayeeName = "";
  // Copying a name and address from another ledger is for a new vendor.
  window->control("?COPYFROM").hidden = Request != InsertRecord;
  if (Request != InsertRecord) {
    RemitOption = clip(APV.DefaultRemitTo).empty() ? 0 : 1;
    if (APV.CoPayeeVendorID != 0) {
      // Read through the alias file, so that the APV buffer keeps the vendor being edited. A
      // co-payee that is not on file leaves the name blank, and a longer name is cut to 40
      // characters.
      APVA.VendorID = APV.CoPayeeVendorID;
      if (APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0) CoPayeeName = APVA.VendorName.str().substr(0, 40);
    }
  }
  ShowCodesAsText();
  ShowDueOptions();
  Payments.free();
  PaymentsLoaded = false;
  ChooseInvoiceOrder();
  if (Request == ChangeRecord) LoadedCopy = APV;

  ApplyTextCase();
  SetAlerts();
  ShowInvoiceTabWeights();
  ShowListTabWeights();
  // When GENERIC is set, the controls for subcontracts, retention, lien waivers and the job limit
  // are hidden. Prompts and lookup buttons are listed too, as hiding an entry does not hide what
  // stands beside it.
  if (GENERIC != 0) {
    for (const char* c : {"?PROMPT:APV:RetentionRate", "?APV:RetentionRate", "?APV:Type", "?APV:PrintLienWaiver",
                          "?PROMPT:LOC:DEFAULTINVOICETYPE", "?LOC:DEFAULTINVOICETYPE", "?PROMPT:APV:SPACCOUNT",
                          "?APV:SPACCOUNT", "?CALLLOOKUPSPACCOUNT", "?APV:ExpirationsOnSubStub",
                          "?PROMPT:INVOICEJOBLIMIT", "?INVOICEJOBLIMIT", "?CALLLOOKUP:2"})
      window->control(c).hidden = true;
  }

  if (Request == ChangeRecord) {
    window->control("?VENDORPICKLIST").hidden = true;
    window->control("?PROMPT:VendorID").hidden = true;
    window->control("?PROMPT:APV:VENDORID").hidden = false;
    auto& id = window->control("?APV:VENDORID");
    id.hidden = false;
    // The id of a vendor on file is shown but cannot be changed on this form.
    id.disabled = true;
  } else {
    SelectPickRow();
  }
  window->select("?APV:VENDORNAME");

  // Tabs the user's rights hide (the user's buffer stays as it was).
  const std::string rights = UserVendorTabRights();
  // Position i stands for tab i + 1, and only the character '0' hides it. "110" hides the third
  // tab; tabs beyond the end of a short string stay visible.
  for (std::size_t i = 0; i < 10 && i < rights.size(); ++i)
    if (rights[i] == '0') window->control(TabEquates[i]).hidden = true;
  TAGQUE2.free();  // the notes list's tags start empty
  Classification->Reset();
  window->display();
  return Level::Benign;
}

// Gets the captions of the user-defined fields from the USERDEF row filed under "APVendor", adding
// that row when the read answers 35, not found. A failure is told but does not stop the form:
// Labels is copied from the buffer in any case, and blank captions get a default text.
void Form::ReadUserDefined() {
  USERDEF.clear();
  USD.File = "APVendor";
  const int rc = USERDEF.get(USERDEF.KeyFile);
  if (rc == 35) {
    auto& m = klv::abc::access(USERDEF);
    if (m.TryPrimeRecord() != Level::Benign) {
      klv::ui::message("Error Priming UserDef");
    } else {
      // Set again because priming prepares a new record in the same buffer. Without this value the
      // next opening would not find the row by its key.
      USD.File = "APVendor";
      if (m.TryInsert() != Level::Benign) klv::ui::message("Error Adding UserDef");
    }
  } else if (rc != 0) {
    klv::ui::message(klv::db::error() + " Getting UserDef.");
  }
  Labels = USD;
  ShowUserDefinedPrompts();
}

void Form::ShowUserDefinedPrompts() {
  const klv::rt::Text<40>* lab[] = {&Labels.U1,  &Labels.U2,  &Labels.U3,  &Labels.U4,  &Labels.U5,
                                    &Labels.U6,  &Labels.U7,  &Labels.U8,  &Labels.U9,  &Labels.U10,
                                    &Labels.U11, &Labels.U12, &Labels.U13, &Labels.U14, &Labels.U15};
  for (std::size_t i = 0; i < 15; ++i) {
    const std::string caption = klv::rt::clip(*lab[i]);
    // A blank caption is shown by its number counted from 1, so the third field without one reads
    // "User Defined 3".
    UserDefinedPrompts[i] = caption.empty() ? "User Defined " + std::to_string(i + 1) : caption;
  }
}

// Turns the record's codes into the texts and check boxes bound to the form. A code beyond its
// table leaves the text as it was, which also keeps the index within the array.
void Form::ShowCodesAsText() {
  static const char* const inv[] = {"No Preference", "Trade Invoice", "Subcontract Invoice"};
  static const char* const pay[] = {"No Preference", "Open", "Paid by Handwritten Check", "Paid by Credit Card"};
  if (APV.DefaultInvoiceType <= 2) LOC_DefaultInvoiceType = inv[APV.DefaultInvoiceType];
  if (APV.DefaultPayType <= 3) DefaultPayType = pay[APV.DefaultPayType];
  ShowAccountOptions();
  ShowCompliance();
}

namespace {
// The opposite of compliance_code: "C" is shown as "Compliant" and stored as "C" again. An unknown
// code is shown as "Not Used", which goes back to the record as blank when StoreCompliance runs.
const char* compliance_text(std::string_view code) {
  if (code == "C") return "Compliant";
  if (code == "M") return "Compliant with minor deficiencies";
  if (code == "W") return "Compliant with waiver(s) applied";
  if (code == "N") return "Non compliant";
  return "Not Used";
}
const char* compliance_code(std::string_view text) {
  if (text == "Compliant") return "C";
  if (text == "Compliant with minor deficiencies") return "M";
  if (text == "Compliant with waiver(s) applied") return "W";
  if (text == "Non compliant") return "N";
  return "";
}
}  // namespace

void Form::ShowCompliance() {
  LOC_WCompCompliance = compliance_text(clip(APV.WCompCompliance));
  LOC_LiabCompliance = compliance_text(clip(APV.LiabCompliance));
  LOC_ExLiabCompliance = compliance_text(clip(APV.ExLiabCompliance));
  LOC_AutoCompliance = compliance_text(clip(APV.AutoCompliance));
}

// The drop lists change only the LOC_ texts. This has to run before the record is written, or a
// newly picked compliance is not saved with it.
void Form::StoreCompliance() {
  APV.WCompCompliance = compliance_code(clip(LOC_WCompCompliance));
  APV.LiabCompliance = compliance_code(clip(LOC_LiabCompliance));
  APV.ExLiabCompliance = compliance_code(clip(LOC_ExLiabCompliance));
  APV.AutoCompliance = compliance_code(clip(LOC_AutoCompliance));
}

// One number carries two check boxes: 0 is neither, 1 the check face, 2 the invoice description, 3
// both. A higher number leaves both boxes as they were.
void Form::ShowAccountOptions() {
  if (APV.AccountOnCheck <= 1) {
    LOC_AccountOnCheckFace = APV.AccountOnCheck != 0 ? 1 : 0;
    LOC_AccountInDescription = 0;
  } else if (APV.AccountOnCheck <= 3) {
    LOC_AccountOnCheckFace = APV.AccountOnCheck == 3 ? 1 : 0;
    LOC_AccountInDescription = 1;
  }
}

// A cut-off day applies only to type "D", so its entry is hidden with both its prompts for any
// other type. The invoice due date and the discount are judged separately.
void Form::ShowDueOptions() {
  const bool due = APV.DueType == "D";
  const bool disc = APV.DiscountType == "D";
  for (const char* c : {"?DueCutoff:Prompt", "?APV:DueCutoff", "?DueCutoff:Prompt2"}) window->control(c).hidden = !due;
  for (const char* c : {"?DiscountCutoff:Prompt", "?APV:DiscountCutoff", "?DiscountCutoff:Prompt2"})
    window->control(c).hidden = !disc;
}

// Fills a new vendor with fixed values and then with the company's defaults from the first SYSTEMS
// record. The pick list is built last, since it needs the id already primed in APV.VendorID.
void Form::PrimeFields() {
  SYSTEMS.set();
  // If there is no record to read, the buffer is cleared, so the defaults below come out blank or
  // zero instead of being left over from an earlier read.
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
  APV.Type = "V";
  APV.Active = 1;
  APV.Print1099Box = 1;
  APV.MailingList = 1;
  APV.ExpirationsOnStub = 1;
  APV.ExpirationsOnSubStub = 1;
  APV.DueTerms = SYS.DefaultDueTerms.str().substr(0, 15);
  APV.DueType = SYS.DefaultDueType;
  APV.DueDays = SYS.DefaultDueDays;
  APV.DiscountTerms = SYS.DefaultDiscountTerms.str().substr(0, 15);
  APV.DiscountType = SYS.DefaultDiscountType;
  APV.DiscountDays = SYS.DefaultDiscountDays;
  APV.DiscountRate = SYS.DefaultDiscountRate;
  APV.DefaultTax = SYS.DefaultTaxRate;
  APV.APAccount = SYS.APAccount;
  APV.SPAccount = SYS.SPAccount;
  APV.LineItemCheckStub = SYS.DefaultLineItemCheckStub;
  APV.Print1099 = SYS.Default1099Type;
  klv::abc::WindowManager::PrimeFields();
  BuildPickList();
  // The next new vendor after a saved one: what the form shows beside the record follows
  // the primed record, not the vendor saved.
  if (LastInsertedID != 0 && window) {
    CoPayeeName = "";
    RemitOption = 0;
    window->control("?APV:HoldPayment").font_colour = -1;
  }
}

// Builds the list of ids a new vendor may take: the free numbers below the primed id, the primed
// id itself and "Higher". With 1, 2, 4 and 6 on file, 3 reserved at another station and 7 primed,
// it offers 5, 7 and "Higher". This reads the whole alias file, so it is done for the first vendor
// only; after a save the list is just amended.
void Form::BuildPickList() {
  if (LastInsertedID == 0) {
    PickList.free();
    OnFile.free();
    const klv::abc::BufferGuard keep(APVA);
    APVENDORALIAS.set(APVENDORALIAS.KeyVendorID);
    while (APVENDORALIAS.next() == 0) {
      OnFile.buf.VFQVendorID = APVA.VendorID;
      OnFile.add();
    }
    // Ids reserved for vendors being added elsewhere are not offered.
    const auto& mine = klv::abc::access(APVENDOR).Reserved();
    // The form's own reservation is left out of the taken numbers, so that the id it holds itself
    // is not withheld from its list.
    std::vector<std::int64_t> reserved;
    for (const std::int64_t r : klv::db::reserved_numbers(APVENDOR, APVENDOR.KeyVendorID))
      if (!(mine.valid() && mine.number == r)) reserved.push_back(r);
    // The ids on file come in id order: walk them beside the numbers below the primed id.
    std::size_t at = 1;
    // The position in OnFile only moves forward, so the stored ids and the candidate numbers are
    // walked once side by side, without a search of the queue for each number.
    for (unsigned long i = 1; i < APV.VendorID; ++i) {
      while (at <= static_cast<std::size_t>(OnFile.records()) && OnFile.at(static_cast<long>(at)).VFQVendorID < i) ++at;
      if (at <= static_cast<std::size_t>(OnFile.records()) && OnFile.at(static_cast<long>(at)).VFQVendorID == i) continue;
      // The binary search relies on ascending numbers; the loop above keeps the order in which
      // reserved_numbers gives them.
      if (std::binary_search(reserved.begin(), reserved.end(), static_cast<std::int64_t>(i))) continue;
      PickList.buf.VPQNumberDisplay = id_text(i);
      PickList.buf.VPQVendorID = static_cast<klv::rt::ULong>(i);
      PickList.add();
    }
    PickList.buf.VPQNumberDisplay = id_text(APV.VendorID);
    PickList.buf.VPQVendorID = APV.VendorID;
    PickList.add();
    PickList.buf.VPQNumberDisplay = "Higher";
    // Id 0 marks the row that names no vendor number. TakeNewSelection takes it as the wish to
    // type the id, and the sort below puts it last.
    PickList.buf.VPQVendorID = 0;
    PickList.add();
  } else {
    // The id just saved is no longer free and leaves the list; the newly primed one is added if it
    // is not there yet. Ids taken elsewhere since the first build are not looked for here, but
    // ReserveVendorID still has to obtain an id before it is used.
    PickList.buf.VPQVendorID = LastInsertedID;
    if (PickList.get(klv::rt::by(&PickRow::VPQVendorID)) == 0) PickList.del();
    PickList.buf.VPQVendorID = APV.VendorID;
    if (PickList.get(klv::rt::by(&PickRow::VPQVendorID)) != 0) {
      PickList.buf.VPQNumberDisplay = id_text(APV.VendorID);
      PickList.buf.VPQVendorID = APV.VendorID;
      PickList.add();
      // Right-aligned ids sort in numeric order; "Higher" after every number.
      PickList.sort(klv::rt::by([](const PickRow& r) { return r.VPQVendorID == 0 ? ~0ull : r.VPQVendorID + 0ull; }));
    }
  }
  SYSTEMS.set();
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
  // The id the form starts with is held for it: rows added under it before OK are its own.
  if (PickList.records() > 0 && SYS.NextVendorIDOnly == 0) {
    const klv::rt::ULong first = PickList.at(1).VPQVendorID;
    if (first != 0 && first != APV.VendorID) ReserveVendorID(first, false);
  }
  if (LastInsertedID != 0 && window) {
    SelectPickRow();
    window->select("?APV:VENDORNAME");
  }
}

// Puts the id into the buffer only once an insert has reserved it; for other requests it is set
// without a reservation. On a refusal the buffer keeps its earlier id and the answer is false,
// with a message if `tell` is set. Id 0 answers true and changes nothing.
bool Form::ReserveVendorID(klv::rt::ULong id, bool tell) {
  if (id == 0) return true;
  auto& m = klv::abc::access(APVENDOR);
  if (Request != InsertRecord || m.TryReserveNumber(static_cast<std::int64_t>(id)) == Level::Benign) {
    APV.VendorID = id;
    return true;
  }
  if (tell) {
    const std::string text = m.errorcode() == klv::db::DuplicateKey
                                 ? "Vendor ID " + std::to_string(static_cast<unsigned long>(id)) +
                                       " is already on file or being added at another station."
                                 : m.error() + " Reserving Vendor ID";
    klv::ui::message(text, "Vendor ID Not Available", klv::ui::MessageIcon::Exclamation);
  }
  return false;
}

// Puts the pick list back in place of the typed id, undoing the switch made by "Higher", and moves
// the bar to the id in the buffer. If that id is not on the list, the bar stays where it was.
void Form::SelectPickRow() {
  auto& pick = window->control("?VENDORPICKLIST");
  pick.hidden = false;
  window->control("?APV:VENDORID").hidden = true;
  window->control("?PROMPT:APV:VENDORID").hidden = true;
  window->control("?PROMPT:VendorID").hidden = false;
  for (long i = 1; i <= PickList.records(); ++i)
    if (PickList.at(i).VPQVendorID == APV.VendorID) pick.selected = i;
}

// Bold (700) when the vendor has rows on the tab, regular (400) otherwise.
void Form::ShowInvoiceTabWeights() {
  // The scan moves through the invoice alias buffer, so its contents are kept and put back on
  // return.
  const klv::abc::BufferGuard keep(API1);
  klv::abc::access(APINVALIAS).UseFile();
  APINVALIAS.clear();
  API1.VendorID = static_cast<klv::rt::Long>(APV.VendorID);
  bool any = false, open = false, paid = false;
  // The scan ends as soon as both an open or ready invoice and a paid one were seen.
  if (APV.VendorID != 0 && APINVALIAS.set(APINVALIAS.KeyVendorID, APINVALIAS.KeyVendorID) == 0) {
    while (!(open && paid) && APINVALIAS.next() == 0 && static_cast<unsigned long>(API1.VendorID) == APV.VendorID) {
      any = true;
      // "O" and "R" count as open and "P" as paid. An invoice with another status still makes
      // `any` true: a vendor with nothing else gets bold on the main tab and the first inner tab,
      // but not on the second or third.
      const std::string status = klv::rt::upper(clip(API1.PayStatusFlag));
      if (status == "O" || status == "R") open = true;
      else if (status == "P") paid = true;
    }
  }
  auto weight = [&](const char* tab, bool rows) { window->control(tab).font_weight = rows ? 700 : 400; };
  weight("?TAB:6", any);
  weight("?INVTAB:1", any);
  weight("?INVTAB:2", open);
  weight("?INVTAB:3", paid);
  // The Payments queue is relied on only after it has been loaded. Before that it is empty
  // whatever the vendor has, so AnyPayments answers instead.
  weight("?INVTAB:4", PaymentsLoaded ? Payments.records() > 0 : AnyPayments);
}

// Looks for one row per tab by key instead of counting rows, as it runs on each Reset and after
// child updates. Each block guards the buffer it reads, which the rest of the form may be using.
// With id 0 the files are not searched and the tabs are regular.
void Form::ShowListTabWeights() {
  const unsigned long id = APV.VendorID;
  auto weight = [&](const char* tab, bool rows) { window->control(tab).font_weight = rows ? 700 : 400; };
  {
    const klv::abc::BufferGuard keep(POM);
    klv::abc::access(POMASTER).UseFile();
    POMASTER.clear();
    POM.VendorID = static_cast<klv::rt::Long>(id);
    weight("?TAB:7", id != 0 && POMASTER.get(POMASTER.KeyVendorID) == 0);
  }
  {
    const klv::abc::BufferGuard keep(ARS);
    klv::abc::access(ARSHIPTO).UseFile();
    ARSHIPTO.clear();
    ARS.VendorID = static_cast<klv::rt::ULong>(id);
    weight("?TAB:8", id != 0 && ARSHIPTO.get(ARSHIPTO.KeyVendorID) == 0);
  }
  {
    const klv::abc::BufferGuard keep(IMG);
    klv::abc::access(IMAGES).UseFile();
    IMAGES.clear();
    IMG.Type = "APVendor";
    IMG.NumericID = static_cast<klv::rt::ULong>(id);
    bool rows = false;
    // Positioning finds a place in the key, not necessarily a match: the row read next may belong
    // to another vendor or another type, so both are compared before it counts.
    if (id != 0 && IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID) == 0)
      rows = IMAGES.next() == 0 && IMG.Type == "APVendor" && IMG.NumericID == id;
    weight("?TAB:9", rows);
  }
  {
    const klv::abc::BufferGuard keep(NOTE);
    klv::abc::access(NOTES).UseFile();
    NOTES.clear();
    NOTE.VendorID = static_cast<klv::rt::ULong>(id);
    weight("?TAB:10", id != 0 && NOTES.get(NOTES.KeyVendorID) == 0);
  }
}

void Form::Reset(bool force) {
  klv::abc::WindowManager::Reset(force);
  // The weights cost four file look-ups, so they are skipped while AcceptAll runs, and also while
  // there is no window to show them on.
  if (AcceptAll || !window) return;
  ShowListTabWeights();
}

// The title has to be set before the base class's Ask, which runs the window's event loop and
// returns only when that ends.
void Form::Ask() {
  std::string caption;
  if (Request == ViewRecord) caption = "Viewing a Vendor";
  else if (Request == InsertRecord) caption = "Adding a Vendor";
  else if (Request == ChangeRecord) caption = "Changing a Vendor";
  if (Request == InsertRecord) caption += "  (New)";
  // The vendor's whole name: IdAndName keeps 35 characters and cut longer names mid-word
  // ("68  Northwestern Concrete Works & P").
  else if (Request == ChangeRecord || Request == DeleteRecord)
    caption += "  (" + std::to_string(static_cast<unsigned long>(APV.VendorID)) + "  " + clip(APV.VendorName) + ")";
  window->title = caption;
  klv::abc::WindowManager::Ask();
}

int Form::Run(int number, int request) {
  // Both requests are tested, so a form that was opened for viewing, or lowered to it by Init,
  // starts no lookup or child update.
  if (Request == ViewRecord || OriginalRequest == ViewRecord) return RequestCancelled;
  const int answer = klv::abc::WindowManager::Run(number, request);
  // Procedures 7 to 12 are followed by a fresh look at the tabs, so a tab turns bold or regular as
  // soon as its first row is added or its last one removed.
  if (number >= 7 && number <= 12 && window) ShowListTabWeights();
  return answer;
}

Level Form::TakeEvent() {
  // The drop-down's maintenance reads which list it serves.
  if (window->event() == klv::ui::Event::Selected && klv::rt::upper(window->field()) == "?APV:CATEGORY")
    REPORTFILTER = "APV Classification";
  // The combo sees the event before the form does, and Notify from it ends the handling here. It
  // is null until BuildWindow has created it.
  if (Classification && Classification->TakeEvent() == Level::Notify) return Level::Notify;
  return klv::abc::BrowseWindow::TakeEvent();
}

// Handles a new selection by the control it happened on, once the base class has let it through.
// For a new vendor this is where a picked id is reserved, so moving the bar can fail and be
// undone.
Level Form::TakeNewSelection() {
  const Level l = klv::abc::WindowManager::TakeNewSelection();
  if (l != Level::Benign) return l;
  const std::string f = klv::rt::upper(window->field());
  if (f == "?VENDORPICKLIST") {
    const long row = window->control(f).selected;
    if (row >= 1 && row <= PickList.records()) {
      const auto id = PickList.at(row).VPQVendorID;
      if (id == 0) {
        // "Higher": the id is typed.
        window->control("?VENDORPICKLIST").hidden = true;
        window->control("?PROMPT:VendorID").hidden = true;
        window->control("?APV:VENDORID").hidden = false;
        window->control("?PROMPT:APV:VENDORID").hidden = false;
        window->select("?APV:VENDORID");
      } else if (ReserveVendorID(id, true)) {
        window->display("?APV:VENDORID");
      } else {
        // The refused id never reached the buffer, so this brings the bar back to the id the form
        // still holds.
        SelectPickRow();
        window->display("?VENDORPICKLIST");
      }
    }
  } else if (f == "?INVOICESHEET") {
    ChooseInvoiceOrder();
  } else if (f == "?PAYMENTLIST") {
    TakePayment();
  } else if (f == "?CURRENTTAB") {
    const long tab = window->control(f).selected;
    // Emptied on each tab change, so files can be dropped on the window only while tab 9,
    // Attachments, is in front.
    window->drop_ids.clear();
    if (tab == 9) window->drop_ids.push_back("~FILE");
    if (EntryWizard != 0 && tab >= 1 && tab <= 10) {
      CurrentWizardTab = static_cast<int>(tab);
      // Tabs count from 1 and titles from 0: tab 3 takes TabTitles[2], "Terms".
      TabTitle = TabTitles[static_cast<std::size_t>(CurrentWizardTab - 1)];
    }
  }
  return Level::Benign;
}

// Remembers the saved id for the form's next round. It has to be noted before the next vendor is
// primed, because BuildPickList uses it to take the id off the list and to choose amending over a
// full build.
void Form::TakeCompleted() {
  if (Request == InsertRecord || OriginalRequest == InsertRecord) LastInsertedID = APV.VendorID;
  // The vendor list shows the vendor as saved.
  if (Request != ViewRecord || BatchProcessing) KeepVendorQueue();
}

// The entries whose earlier values the auto-entry aid offers, under "UpdateAPVendor".
void Form::RegisterAutoEntry() {
  static const char* const equates[] = {
      "?APV:APAccount",  "?APV:Address",      "?APV:Address2",      "?APV:AutoCarrier",      "?APV:AutoPolicy",
      "?APV:City",       "?APV:Contact",      "?APV:CustomerAccount", "?APV:DBAName",        "?APV:DefaultAccount",
      "?APV:DefaultCreditCard", "?APV:DiscountTerms", "?APV:DueTerms", "?APV:Email",           "?APV:ExLiabCarrier",
      "?APV:ExLiabPolicy", "?APV:Extension",  "?APV:ExternalID",    "?APV:Fax",              "?APV:FederalID",
      "?APV:LiabCarrier", "?APV:LiabPolicy",  "?APV:Phone",         "?APV:SPAccount",        "?APV:State",
      "?APV:VendorName", "?APV:WCompCarrier", "?APV:WCompPolicy",   "?APV:WebSite",          "?APV:Zip",
      "?InvoiceJobLimit", "?LOC:POSearchString", "?SearchText"};
  auto& aid = EasyAutoEntry();
  for (const char* e : equates) aid.Register(w_, e, "UpdateAPVendor");
  // Both entries of a user-defined field are registered, the vendor's value and the caption,
  // numbered 1 to 15 like their equates.
  for (int i = 1; i <= 15; ++i) {
    aid.Register(w_, "?APV:UD" + std::to_string(i), "UpdateAPVendor");
    aid.Register(w_, "?USD:U" + std::to_string(i), "UpdateAPVendor");
  }
}

// Undoes Init in an order that matters: unsaved child rows are removed while the files are still
// open, then the base class closes them, and only then is the buffer set for the vendor list.
Level Form::Kill() {
  EasyAutoEntry().Unregister(w_);
  // Rows entered under a new vendor's id before OK would otherwise stay behind without a vendor.
  // OriginalRequest is tested as well as Request, so a form opened for an insert is covered at
  // whatever stage it ends.
  if (!Dead && (OriginalRequest == InsertRecord || Request == InsertRecord)) RemoveUnsavedChildren();
  const Level l = klv::abc::WindowManager::Kill();  // closes the files Init opened
  if (l != Level::Benign) return l;
  // Left open for the next vendor and then closed, the form leaves the vendor it saved last
  // in the buffer (not the next one it had primed), so that the vendor list stays on it.
  if (Saved && LastInsertedID != 0 && OriginalRequest == InsertRecord) {
    APVENDOR.clear();
    APV.VendorID = LastInsertedID;
    // If the saved vendor cannot be read again, the buffer is emptied, as it would otherwise hold
    // a bare id that looks like a record.
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
  }
  TAGQUE2.free();
  errors().SetProcedureName(old_procedure_);
  return Level::Benign;
}

}  // namespace vendor_form

// The caller sets GLOBALREQUEST first and, for an existing vendor, has its record in the APV
// buffer, since Init works from both. Each call makes a new form, so a pick list or last saved id
// is not carried over from an earlier one.
void UpdateAPVendor() {
  vendor_form::Form form;
  klvdata::GLOBALRESPONSE = form.Run();
}

}  // namespace klvap
