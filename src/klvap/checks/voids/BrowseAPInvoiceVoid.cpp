// "Automatic A/P Invoice Voiding": the list of open posted invoices that can be voided,
// tagging with the reasons an invoice is refused, the search, and "Post Tagged Invoices"
// with its right, options and hand-off to the posting controller through the posting guard.
#include "klvap/checks/voids/BrowseAPInvoiceVoid.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#include "klvap/checks/voids/GetBatchNumber2.hpp"
#include "klvap/checks/voids/InvoiceVoidModule.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/posting/PostingGuard.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
using klv::abc::BrowseRow;
using klv::rt::Value;
namespace invoice_voids_mod = checks::invoice_voids;

constexpr const char* kInvoiceVoidActivity = "voiding A/P Invoices";
// The entries double as keys: ShowSearchControls, IsText, Matches and Search compare SearchType
// with these exact words, so rewording one here means changing it there too. SearchType holds 20
// characters, which bounds the length of an entry.
constexpr const char* kSearchTypes = "Invoice #|Invoice Date|Invoice Amount|Vendor ID|Vendor Name|Record #";
// The columns stand in the order of the AddField calls in Init and of InvoiceVoidColumn; moving
// one means moving it in all three places, or the searches compare the wrong column.
constexpr const char* kInvoiceVoidListFormat =
    "14L(2)|*J@s1@40R(2)|M*~Vendor ID~L(1)@n_8@140L(2)|M*~Name~L(1)@s50@90L(2)|M*~Invoice #~L(1)@s30@"
    "40R(2)|M*~Record #~L(1)@n_10@50R(2)|M*~Invoice Date~L(1)@d2b@40R(2)|M*~Journal No~L(1)@n_10b@"
    "64R(2)|M*~Amount~L(1)@n-18.2@";

// The list's columns (values from 0).
enum InvoiceVoidColumn { TagColumn, VendorIDColumn, NameColumn, InvoiceNoColumn, RecordColumn, DateColumn, JournalColumn,
              AmountColumn };

// Looks the id up through the queue's own buffer, so a call overwrites TAGQUE.buf. A return of 0
// from get means the id is in the queue, that is, tagged.
bool TaggedForVoiding(klv::rt::Long id) {
  TAGQUE.buf.TAGID = id;
  return TAGQUE.get(klv::rt::by(&TagRow::TAGID)) == 0;
}

// The cast to unsigned char matters: toupper is undefined for a negative char, which an accented
// letter can be where char is signed.
std::string upper_text(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A number typed as text; 0 when it is none.
long long typed_number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// Draws the tag mark from TAGQUE whenever a row is filled, so a tag is not stored in the row
// itself. Code that changes TAGQUE has to refill the list with ResetQueue before the marks follow.
struct VoidList : BrowseClass {
  explicit VoidList(BrowseWindow& w) : BrowseClass(w, "?BROWSE:1", APINV) {}
  void SetQueueRecord(BrowseRow& row) override {
    BrowseClass::SetQueueRecord(row);
    // Icon numbers count from 1 in the order of list.icons: 1 is the unchecked box, 2 the checked
    // one. The test reads API.InvoiceID, so the invoice record of the row being filled must be in
    // the buffer.
    if (!row.icons.empty()) row.icons[0] = TaggedForVoiding(API.InvoiceID) ? 2 : 1;
  }
};

// Tags live in the shared TAGQUE from Init to Kill. Keys and clicks on the list go through
// TakeTagKeys before the base class sees them, buttons and search fields arrive in TakeAccepted,
// and PostTaggedInvoices hands the tagged ids on to the posting controller.
struct InvoiceVoidWindow : BrowseWindow {
  klv::ui::Window win{"Automatic A/P Invoice Voiding"};
  VoidList BRW1{*this};
  klv::rt::Bindings::Scope scope;

  // Known to the list filter as ShowAll. Besides widening the list, it makes TagHighlighted check
  // an invoice before tagging it.
  klv::rt::Byte LOC_ShowAll = 0;
  klv::rt::Text<20> SearchType{};
  klv::rt::Text<20> SearchString{};
  klv::rt::Long SearchDate = 0;
  klv::rt::Decimal<15, 2> SearchAmount{};
  klv::rt::Text<20> LOC_RecordCountDisplay{};
  klv::rt::Text<50> LOC_Locator{};
  klv::rt::Long OneInvoice = 0;  // the invoice the vendor form asked for; 0 the whole list

  Level Init() override {
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    ProcedureName = "BrowseAPInvoiceVoid";
    win.help = "html/AP_Auto_Invoice_Voiding.htm";
    // The caller passes the invoice id in this global. It is copied at once, because the range of
    // sort order 2 and the choice of that order further down both read OneInvoice.
    OneInvoice = GLOBALREPORTLIMIT;
    auto& names = klv::rt::Bindings::current();
    // The filter is text evaluated by name, so the variable must be bound under the name that the
    // filter uses.
    names.bind("ShowAll", LOC_ShowAll);

    win.add(ControlKind::Prompt, "?PROMPT1",
            "This program will automatically void selected Accounts Payable Invoices by creating a reversing invoice "
            "and marking both the original invoice and the reversing invoice as fully paid.");
    win.add(ControlKind::Prompt, "?PROMPT2",
            "Tag the invoice(s) to be voided and press the 'Post Tagged Invoices' button to complete the process.");
    win.add(ControlKind::Prompt, "?LOC:Locator:Prompt", "Locate Vendor:");
    win.add(ControlKind::Entry, "?LOC:Locator").bind(klv::rt::ref(LOC_Locator)).pict("@s30").tip_text("Locate a vendor");
    win.add(ControlKind::String, "?LOC:RecordCountDisplay")
        .bind(klv::rt::ref(LOC_RecordCountDisplay))
        .pict("@s20")
        .hidden = GLO::RecordCounts == 0;
    auto& list = win.add(ControlKind::List, "?BROWSE:1").list_format(kInvoiceVoidListFormat);
    // This order gives the icon numbers that VoidList::SetQueueRecord assigns.
    list.icons = {"~checkoff.ico", "~checkon.ico"};
    list.alert(Key::Space);
    list.alert(Key::MouseLeft);
    win.add(ControlKind::Button, "?CLOSE", "Close").hot_key(Key::F10);
    win.add(ControlKind::Button, "?HELP", "Help");
    win.add(ControlKind::Button, "?UNTAGALL", "&Untag all");
    win.add(ControlKind::Button, "?POST", "Post Tagged Invoices");
    win.add(ControlKind::Button, "?SENDTO", "Send List Contents To...");
    win.add(ControlKind::Button, "?TAG", "&Tag / Untag");
    auto& search = win.add(ControlKind::Group, "?SEARCHGROUP", "Search");
    win.add(ControlKind::DropList, "?SearchType", "", &search).bind(klv::rt::ref(SearchType)).choices(kSearchTypes);
    win.add(ControlKind::Prompt, "?SearchFor:Prompt", "Search for...", &search);
    win.add(ControlKind::Entry, "?SearchString", "", &search).bind(klv::rt::ref(SearchString)).pict("@s20");
    auto& date = win.add(ControlKind::Entry, "?SearchDate", "", &search).bind(klv::rt::ref(SearchDate)).pict("@d2b");
    date.alert(Key::F2);
    for (int k : klvmisc::DateKeys()) date.alert(k);
    win.add(ControlKind::Button, "?SEARCHCALENDAR", "...", &search).tip_text("Select a Date");
    win.add(ControlKind::Entry, "?SearchAmount", "", &search).bind(klv::rt::ref(SearchAmount)).pict("@n-18.2b");
    win.add(ControlKind::Button, "?FINDNEXT", "&Find Next", &search);
    win.add(ControlKind::Check, "?LOC:ShowAll", "Show All Open Invoices").bind(klv::rt::ref(LOC_ShowAll));
    win.add(ControlKind::Prompt, "?PROMPT3",
            "Paid invoices are NOT included in this list of invoices available for Automatic Voiding.");

    OpenRelated(APINV);
    for (klv::db::File* f : {static_cast<klv::db::File*>(&APVENDOR), static_cast<klv::db::File*>(&NETUSER),
                             static_cast<klv::db::File*>(&USERFILE), static_cast<klv::db::File*>(&GLFISCAL),
                             static_cast<klv::db::File*>(&APBATCH)})
      OpenFile(*f);

    // 1: the open invoices by vendor name and invoice number; 2: the one invoice asked for.
    BRW1.AddSortOrder(APINV.KeyPayStatusFlag);
    BRW1.AddRange("API:PayStatusFlag", Value("O"));
    BRW1.AppendOrder("UPPER(APV:VendorName),UPPER(API:InvoiceNo)");
    // With the box unticked, an invoice must have all four amounts at zero to be listed. An open
    // invoice with a part payment of 100.00, for example, appears only when ShowAll is on.
    BRW1.SetFilter(
        "ShowAll <> 0 OR (API:Payments = 0 AND API:PendingPayments = 0 AND API:RetentionBillingsApplied = 0 AND "
        "API:RetentionToBePosted = 0)");
    BRW1.AddLocator(LocatorKind::Incremental, "APV:VendorName", "?LOC:Locator", klv::rt::ref(LOC_Locator));
    // The filter depends on this field, so a change of the check box has to rebuild the list.
    BRW1.AddResetField(klv::rt::ref(LOC_ShowAll));
    // From here the range belongs to the second order, which SetSort(2, true) selects below when
    // OneInvoice is not 0.
    BRW1.AddSortOrder(APINV.KeyInvoiceID);
    BRW1.AddRange("API:InvoiceID", klv::rt::ref(OneInvoice));
    // Brings in the vendor record by the invoice's vendor id; the name column, the vendor locator
    // and the sort by name depend on it.
    BRW1.AddJoin(APVENDOR, APVENDOR.KeyVendorID, {"API:VendorID"});
    // A blank value holds the place of the tag column, which shows just an icon. Without it the
    // later values would shift by one against InvoiceVoidColumn.
    BRW1.AddField([] { return Value(" "); });
    BRW1.AddField("API:VendorID");
    BRW1.AddField("APV:VendorName");
    BRW1.AddField("API:InvoiceNo");
    BRW1.AddField("API:InvoiceID");
    BRW1.AddField("API:InvoiceDate");
    BRW1.AddField("API:PostedJournalNo");
    BRW1.AddField("API:ApprovedAmount");
    // Columns count from 1 here, but from 0 in InvoiceVoidColumn: 3 is the vendor name, whose enum
    // value is 2. The tag column gets an empty order because it has nothing to sort by.
    BRW1.SetColumnOrder(1, "");
    BRW1.SetColumnOrder(3, "APV:VendorName");
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    BRW1.RecordCounts = GLO::RecordCounts != 0;
    BRW1.RecordCountDisplay = klv::rt::ref(LOC_RecordCountDisplay);
    BRW1.RecordCountPicture = "@n20";
    BRW1.FileLoaded = true;  // the whole list is read at once; the searches walk it
    BRW1.CloseControl = "?CLOSE";
    BRW1.SendToControl = "?SENDTO";
    BRW1.SendToProcedure = [this] { SendList(); };
    AddBrowse(BRW1);

    // Set before ShowSearchControls, which decides from it which search field is visible.
    SearchType = "Invoice #";
    ShowSearchControls();
    // The queue outlives this window, so tags left by an earlier use are dropped before they can
    // show up or be posted here.
    TAGQUE.free();
    if (OneInvoice != 0) BRW1.SetSort(2, true);
    Open();
    win.select("?BROWSE:1");
    return Level::Benign;
  }

  Level Kill() override {
    TAGQUE.free();
    return BrowseWindow::Kill();
  }

  // ------------------------------------------------------------------ tagging

  // Tags or untags the highlighted invoice. With every open invoice listed the invoice is
  // read afresh and refused, with its reasons, when anything stands in the way.
  void TagHighlighted() {
    // Nothing is tagged without a highlighted row whose record could be taken; API is read after
    // that step.
    if (BRW1.Selected() == 0 || !BRW1.TakeNewSelection()) return;
    // Kept in a local because APINV.clear() below wipes the record that holds it.
    const klv::rt::Long id = API.InvoiceID;
    if (LOC_ShowAll != 0) {
      APINV.clear();
      API.InvoiceID = id;
      if (APINV.get(APINV.KeyInvoiceID) != 0) {
        BRW1.ResetQueue(true);  // gone since the list was read
        return;
      }
      const std::string refusal = invoice_voids_mod::TagRefusal(API);
      if (!refusal.empty()) {
        klv::ui::message(refusal, "Invoice Cannot Be Tagged for Voiding", MessageIcon::Information, "&OK");
        return;
      }
    }
    // Adds the id or removes it if already there; the refill then redraws the mark.
    ToggleTag(TAGQUE, id);
    BRW1.ResetQueue(true);
  }

  void UntagAll() {
    TAGQUE.free();
    BRW1.ResetQueue(true);
  }

  // Space on the list, or a left click in the tag column of a row.
  bool TakeTagKeys() {
    if (win.field() != "?BROWSE:1") return false;
    // One key press can arrive as both events. Both are swallowed, but the work is done on
    // AlertKey alone, so a press does not toggle the tag twice.
    if (win.event() != Event::AlertKey && win.event() != Event::PreAlertKey) return false;
    const int key = win.keycode();
    if (key == Key::MouseLeft && win.mouse_row() == 0) {
      // A click on a heading sorts by its column.
      if (win.event() == Event::AlertKey) BRW1.TakeHeaderPress(win.mouse_column());
      win.cycle();
      return true;
    }
    // Data rows start at 1 and the tag column is column 1. A click in another column returns false
    // and is left to the list's normal handling.
    const bool click = key == Key::MouseLeft && win.mouse_row() >= 1 && win.mouse_column() == 1;
    if (key != Key::Space && !click) return false;
    if (win.event() == Event::AlertKey) {
      // TagHighlighted works on the highlighted row, so the clicked row must be highlighted first.
      if (click) BRW1.SelectRow(win.mouse_row());
      TagHighlighted();
    }
    win.cycle();
    return true;
  }

  // ------------------------------------------------------------------ searching

  bool IsText() const {
    const std::string t = clip(SearchType);
    return t != "Invoice Date" && t != "Invoice Amount";
  }

  // Shows the one entry that suits the search type: date with its calendar button, amount, or the
  // text field for the rest.
  void ShowSearchControls() {
    const std::string t = clip(SearchType);
    win.control("?SearchString").hidden = !IsText();
    win.control("?SearchDate").hidden = t != "Invoice Date";
    win.control("?SEARCHCALENDAR").hidden = t != "Invoice Date";
    win.control("?SearchAmount").hidden = t != "Invoice Amount";
  }

  // Compares the values already in the row and reads no file. A column the row lacks counts as an
  // empty value. Invoice numbers must match whole, ignoring case; dates and amounts must be equal.
  bool Matches(const BrowseRow& row) const {
    auto v = [&](InvoiceVoidColumn c) {
      return static_cast<std::size_t>(c) < row.values.size() ? row.values[static_cast<std::size_t>(c)] : Value();
    };
    const std::string t = clip(SearchType);
    const std::string text = upper_text(clip(SearchString));
    if (t == "Invoice #") return upper_text(clip(v(InvoiceNoColumn).as_text())) == text;
    if (t == "Invoice Date") return v(DateColumn).as_int() == SearchDate;
    if (t == "Invoice Amount") return v(AmountColumn).as_dec() == klv::rt::Dec(SearchAmount);
    // Digits are read up to the first other character, so "12A" looks for vendor 12 and "ABC" for
    // vendor 0.
    if (t == "Vendor ID") return v(VendorIDColumn).as_int() == typed_number(text);
    // Matches the beginning of the name, ignoring case: "ac" finds "Acme Supply" but not
    // "Pacific".
    if (t == "Vendor Name") return upper_text(v(NameColumn).as_text()).substr(0, text.size()) == text;
    if (t == "Record #") return v(RecordColumn).as_int() == typed_number(text);
    return false;
  }

  // The first matching row in [from, to], 0 none.
  long FindRow(long from, long to) const {
    // An empty span, as when the last row is highlighted and from exceeds to, skips the loop and
    // answers 0.
    for (long r = from; r <= to; ++r)
      if (const BrowseRow* row = BRW1.Row(r); row && Matches(*row)) return r;
    return 0;
  }

  // Update first brings the text still in the entry into its variable. The search then moves the
  // highlight and leaves filter and tags alone.
  void Search() {
    Update();
    const std::string t = clip(SearchType);
    const bool empty = t == "Invoice Date" ? SearchDate == 0
                       : t == "Invoice Amount" ? SearchAmount.is_zero()
                                               : clip(SearchString).empty();
    if (empty) {
      klv::ui::message("Please enter search critera first.", "No Search Criteria", MessageIcon::Information);
      return;
    }
    const long rows = BRW1.Records();
    // Starts below the highlight, so repeated searches step through the matches. With 10 rows and
    // row 4 highlighted it looks at rows 5 to 10, then, after a Yes, at rows 1 to 10, which can
    // find row 4 again.
    long found = FindRow(BRW1.Selected() + 1, rows);
    if (found == 0) {
      if (klv::ui::message("No invoice matching the search criteria |was found. Do you want to search again |from the "
                           "beginning of the list?",
                           "Search From Begining?", MessageIcon::Question, "&Yes|&No") != 1)
        return;
      found = FindRow(1, rows);
      if (found == 0) {
        klv::ui::message("No invoice matching the search criteria |was found.", "Not Found", MessageIcon::Information);
        return;
      }
    }
    BRW1.SelectRow(found);
    win.display();
  }

  void TakeSearchCalendar() {
    Update();
    klv::rt::Date picked = SearchDate;
    if (klv::ui::calendar(picked, "Select a Date")) {
      // A picked date starts the search at once; a cancelled calendar leaves the old date.
      SearchDate = picked;
      win.display("?SearchDate");
      Search();
    }
  }

  // ------------------------------------------------------------------ the rest

  void SendList() {
    if (BRW1.Records() == 0) return;
    klvdata_lib::SendToParameters p;
    p.List = &win.control("?BROWSE:1");
    // The rows are fetched when the callback runs, not when the parameters are filled.
    p.Rows = [this] { return BRW1.ExportRows(true); };
    p.HeaderText = "AP Invoices Available for Auto-Voiding";
    p.Module = "KLVAP";
    p.SettingsFolder = "\\Brintacor\\AP Invoice Void Pick List";  // under APPDATAFOLDER
    klvdata_lib::SENDTO_WINDOW(p);
  }

  void PostTaggedInvoices();

  Level TakeEvent() override {
    if (TakeTagKeys()) return Level::Notify;
    const Level l = BrowseWindow::TakeEvent();
    // The base class may have closed the window while handling the event, so its controls are
    // touched only if it is still open.
    if (!Dead && win.is_open()) win.control("?SENDTO").disabled = BRW1.Records() == 0;
    return l;
  }

  Level TakeFieldEvent() override {
    const std::string f(win.field());
    if (f == "?SearchDate" && win.event() == Event::PreAlertKey) {
      win.cycle();
      return Level::Notify;
    }
    if (f == "?SearchDate" && win.event() == Event::AlertKey) {
      if (win.keycode() == Key::F2) {
        // Posts the button's own event, so F2 and a click share the path through TakeAccepted.
        win.post(Event::Accepted, "?SEARCHCALENDAR");
      } else {
        // Takes over what has been typed so far; otherwise EDITDATE would work from the previous
        // date.
        win.update("?SearchDate");
        SearchDate = klvmisc::EDITDATE(SearchDate, win.keycode());
        win.display("?SearchDate");
      }
      return Level::Notify;
    }
    if (f == "?SearchType" && win.event() == Event::NewSelection) {
      win.update("?SearchType");
      ChooseSearchType();
      return Level::Notify;
    }
    return BrowseWindow::TakeFieldEvent();
  }

  // Clears the three criteria together, so a value typed for the former type cannot linger in a
  // field that is now hidden.
  void ChooseSearchType() {
    SearchString = "";
    SearchDate = 0;
    SearchAmount = 0;
    ShowSearchControls();
    win.display();
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?TAG") {
      TagHighlighted();
    } else if (f == "?UNTAGALL") {
      UntagAll();
    } else if (f == "?POST") {
      PostTaggedInvoices();
    } else if (f == "?SearchType") {
      ChooseSearchType();
    } else if (f == "?SearchString" || f == "?SearchDate" || f == "?SearchAmount" || f == "?FINDNEXT") {
      Search();
    } else if (f == "?SEARCHCALENDAR") {
      TakeSearchCalendar();
    } else if (f == "?HELP") {
      win.press_key(Key::F1);
    } else {
      return BrowseWindow::TakeAccepted();
    }
    return Level::Notify;
  }
};

// "Post Tagged Invoices": the right to post, something to void, the options, and the
// hand-off to the posting controller through the posting guard.
void InvoiceVoidWindow::PostTaggedInvoices() {
  USERFILE.clear();
  USR.UserID = USERID;
  // A user without a record is left with a cleared one, and so fails the right to post tested
  // next.
  if (USERFILE.get(USERFILE.KeyUserID) != 0) USERFILE.clear();
  if (USR.MayPostAP == 0) {
    if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
    klv::ui::message("This user is not allowed to post Accounts Payable Invoices.", "Access Denied",
                     MessageIcon::Exclamation);
    return;
  }
  const bool backup = USR.BackupBeforePosting != 0;
  if (BRW1.Records() == 0) {
    klv::ui::message("No invoices are available for voiding.", "No Available Invoices", MessageIcon::Exclamation);
    return;
  }
  // With nothing tagged, the highlighted invoice is taken instead. If it is refused or no row is
  // highlighted, the queue stays empty and posting ends here.
  if (TAGQUE.records() == 0) {
    TagHighlighted();
    if (TAGQUE.records() == 0) return;
  }
  // Reset first so that a 1 from an earlier run cannot pass for consent; the options window has to
  // set it anew.
  invoice_voids_mod::ProceedFlag = 0;
  checks::GetBatchNumber2();
  if (invoice_voids_mod::ProceedFlag != 1) return;
  // Held in a local because it is needed both inside the posting step and after it.
  const bool copies = invoice_voids_mod::PlaceCopyInBatch == 1;
  const bool posted = PostingGuard(
      kInvoiceVoidActivity, 14, backup,
      [copies] {
        // The posting controller takes no arguments, so its input goes through globals set just
        // before the call: the batch for the copies, or 0 for none, and the closed-period flag
        // worked out from the tagged ids.
        DECIMALVARIABLE = copies ? static_cast<long>(invoice_voids_mod::APBatchID) : 0L;
        std::vector<klv::rt::Long> ids;
        for (const TagRow& row : TAGQUE) ids.push_back(row.TAGID);
        BADTYPE = invoice_voids_mod::ClosedPeriodFlag(ids);
        klvmisc::POSTINGCONTROL();
      });
  // When the guard reports no posting, the tags stay as they were and the user can try again.
  if (!posted) return;
  UntagAll();  // the list is read again without the voided invoices
  // Opens the batch list after posting when copies of the voided invoices were asked for.
  if (copies) {
    GLOBALREQUEST = 0;
    BrowseAPBatch();
  }
}

}  // namespace

void BrowseAPInvoiceVoid() { RunWindow<InvoiceVoidWindow>(); }

}  // namespace klvap
