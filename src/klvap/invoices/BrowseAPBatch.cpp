// The batch browse "Accounts Payable Invoices": the batch and invoice lists (the
// copy-and-move marks, the batch's range, its count and total), the window's opening with
// its backup and repair, the batch's security shown, the invoice entry's claim released,
// and the forms and commands it runs.
#include "klvap/invoices/BrowseAPBatch.hpp"

#include <string>
#include <vector>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/invoices/DateChangeLimits.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPBatch.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/GLAMORT.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/LBFMT.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/PREMPD.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/open_files.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/drag_out.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/PLAYTRAINING.hpp"

namespace klvap {

namespace invoices {

using namespace klvap::window_names;
using klv::abc::BrowseRow;

namespace {

// Four columns: tag icon, batch number, repeating mark and description. They must stay in the
// order of the four AddField calls on BRW3 in Init, and the first one carries the icon that
// BatchList::SetQueueRecord sets as icons[0].
constexpr const char* kBatchFormat =
    "10L(2)|*J@s1@26R(1)*Y~Batch~L(2)@n_6@9L(1)|*Y@s1@59L(2)|*Y~Description~L(1)@s25@";
// Eleven columns, matched by position to the eleven AddField calls on BRW1 in Init; ID and Name
// are two columns under the shared Vendor heading. Adding or moving one here also means changing
// the SetColumnOrder numbers, counted from 1, and the GENERIC widths, counted from 0.
constexpr const char* kInvoiceFormat =
    "10L(12)|*J@n3b@[18R(1)M*~ID~L(1)@n_6b@51L(2)|M*~Name~L(1)@s50@](91)|~Vendor~L(1)44L(2)|M*~Invoice "
    "#~L(1)@s30@50L(2)|M*~Description~L(1)@s50@40L(2)|M*~Job ID~@s10@20R(2)|M*~Ref #~L(1)@n_6@20L(2)|M*~Type~L(1)@"
    "s1@34R(2)|M*~Date~L(1)@d01b@24L(2)|M*~Status~L(1)@s7@44R(2)|M*~Amount~L(1)@n-21.2@";

// Positions on the batch key and reads a single record, so the cost does not grow with the batch.
// If batch 12 is empty, the read either fails or lands on an invoice with another number, and the
// comparison answers false. The guard keeps the APIB record the invoice list is working with.
bool BatchHoldsInvoices(unsigned batch) {
  klv::abc::BufferGuard keep(APIB);
  APINVB.clear();
  APIB.BatchNo = BatchNoText(batch);
  APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo);
  return APINVB.next() == 0 && clip(APIB.BatchNo) == BatchNoText(batch);
}

}  // namespace

// ------------------------------------------------------------------ the two lists

BatchList::BatchList(BatchBrowse& o) : BrowseClass(o, "?BROWSEAPBATCH", APBATCH), owner(o) {}

void BatchList::SetQueueRecord(BrowseRow& row) {
  BrowseClass::SetQueueRecord(row);
  const bool tagged = IsBatchTagged(APB.BatchID);
  // Icon numbers count from 1 in the list's icons set in Init: 1 is the unchecked box, 2 the
  // checked one.
  if (!row.icons.empty()) row.icons[0] = tagged ? 2 : 1;
  // Style 2 marks a batch that holds invoices and style 1 an empty one. This costs one keyed read
  // for every batch row built. The loop starts at 1, so the tag column keeps its own style.
  const long style = BatchHoldsInvoices(APB.BatchID) ? 2 : 1;
  for (std::size_t i = 1; i < row.styles.size(); ++i) row.styles[i] = style;
}

InvoiceList::InvoiceList(BatchBrowse& o) : BrowseClass(o, "?BROWSEAPINVB", APINVB), owner(o) {}

void InvoiceList::SetQueueRecord(BrowseRow& row) {
  BrowseClass::SetQueueRecord(row);
  // Icon 1 is the attachment clip and icon 2 the unchecked box, in the order of the invoice list's
  // icons in Init.
  if (!row.icons.empty()) row.icons[0] = APIB.Attachments == 1 ? 1 : 2;
  // Invoices marked for copy and move stand out in white on dim grey.
  if (owner.SelectedInvoices.count(APIB.InvoiceID) != 0)
    for (auto& c : row.colours) c = {0xFFFFFF, 0x696969, 0xFFFFFF, 0x696969};
}

void InvoiceList::ApplyRange(klv::db::View& view) {
  // The same value as lower and upper bound limits the view to one batch. It is taken from APB, so
  // APB must hold the highlighted batch whenever this list is refreshed.
  const std::string batch = BatchNoText(APB.BatchID);
  view.range("APIB:BatchNo", klv::rt::Value(batch), klv::rt::Value(batch));
  BrowseClass::ApplyRange(view);
}

// A new invoice belongs to the highlighted batch.
void InvoiceList::PrimeRecord() {
  // The base primes first, so the batch number set afterwards is the one that stands.
  BrowseClass::PrimeRecord();
  APIB.BatchNo = BatchNoText(APB.BatchID);
}

// The batch's count and total, read at every refresh of the list.
void InvoiceList::ResetFromView() {
  klv::ui::WaitCursor wait;
  // Both figures start at zero and stay there when the invoices are hidden, so a batch that only
  // its owner may view does not give away its count or total.
  owner.DisplayTotal = 0;
  long count = 0;
  if (!owner.HideInvoices) BatchCountAndTotal(APB.BatchID, count, owner.DisplayTotal);
  owner.LOC_RecordCountDisplay2 = klv::abc::RecordCountText(count, "@n20");
  // A refresh can come while the window is not open; the values are then set but nothing is drawn.
  if (owner.win.is_open()) {
    owner.win.display("?DISPLAYTOTAL");
    owner.win.display("?LOC:RECORDCOUNTDISPLAY2");
  }
}

// ------------------------------------------------------------------ the window

Level BatchBrowse::Init() {
  if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
  window = &win;
  ProcedureName = "BrowseAPBatch";
  win.help = "html/Accounts_Payable_Invoices.htm";
  auto& b = klv::rt::Bindings::current();
  // Makes the member known by name to the filter expression "HideInvoices = 0" given to BRW1
  // below; without it the filter could not see the flag.
  b.bind("HideInvoices", HideInvoices);

  auto& group = win.add(ControlKind::Group, "?INVOICEGROUP", "Invoices in Highlighted Batch");
  win.add(ControlKind::String, "?LOC:PAYDESCRIPTION", "", &group).bind(klv::rt::ref(LOC_PayDescription)).pict("@s50");
  win.add(ControlKind::String, "?LOC:RECORDCOUNTDISPLAY2", "", &group)
      .bind(klv::rt::ref(LOC_RecordCountDisplay2))
      .pict("@s20")
      .hidden = !GLO::RecordCounts;
  auto& invoices = win.add(ControlKind::List, "?BROWSEAPINVB", "", &group).list_format(kInvoiceFormat);
  invoices.icons = {"~attach.ico", "~checkoff.ico"};
  invoices.alert(Key::Space);
  invoices.alert(Key::MouseRight);
  win.add(ControlKind::Button, "?RESETINVOICELIST", "", &group).tip_text("Reset column widths").icon = "ResetList.ico";
  win.add(ControlKind::Button, "?SENDTO", "Send List Contents To...", &group);
  win.add(ControlKind::String, "?DISPLAYTOTAL", "", &group)
      .bind(klv::rt::ref(DisplayTotal))
      .pict("@n-21.2b")
      .under("?BROWSEAPINVB", 11);
  win.add(ControlKind::Button, "?IMPORT", "Import", &group).disabled = !IsLinked("ImportAPInv");
  win.add(ControlKind::Button, "?EXPORT", "Export", &group).disabled = !IsLinked("ExportAPInv");
  win.add(ControlKind::Button, "?INSERT", "&Add", &group).hot_key(Key::AltI);
  win.add(ControlKind::Button, "?CHANGE", "&Change", &group);
  win.add(ControlKind::Button, "?DELETE", "&Delete", &group);
  invoices.drag_id = "List";
  klv::ui::extras(invoices).drag_cursor = "~drop.cur";
  win.add(ControlKind::Button, "?COPYSELECTED", "Copy", &group);
  win.add(ControlKind::Button, "?MOVESELECTED", "Move", &group);
  win.add(ControlKind::Button, "?PASTEITEMS", "Paste", &group);

  auto& batches_group = win.add(ControlKind::Group, "?GROUP1", "Batch Information");
  win.add(ControlKind::String, "?LOC:RECORDCOUNTDISPLAY", "", &batches_group)
      .bind(klv::rt::ref(LOC_RecordCountDisplay))
      .pict("@s20")
      .hidden = !GLO::RecordCounts;
  auto& batches = win.add(ControlKind::List, "?BROWSEAPBATCH", "", &batches_group).list_format(kBatchFormat);
  batches.icons = {"~checkoff.ico", "~checkon.ico"};
  batches.drag_id = "Batch";
  // The batch list takes two kinds of drop: "Batch", its own rows being reordered, and "List", the
  // drag id of the invoice list. TakeFieldEvent tells them apart by these same words.
  batches.drop_ids = {"Batch", "List"};
  batches.alert(Key::Space);
  // Alerting the left button is what brings clicks to TakeTagKeys, which picks out those in the
  // tag column.
  batches.alert(Key::MouseLeft);
  batches.alert(Key::MouseRight);
  win.add(ControlKind::Button, "?INSERT:3", "Add", &batches_group);
  win.add(ControlKind::Button, "?CHANGE:3", "Change", &batches_group);
  win.add(ControlKind::Button, "?DELETE:3", "Delete", &batches_group);
  win.add(ControlKind::Button, "?DASTAG", "&Tag", &batches_group);
  win.add(ControlKind::Button, "?DASTAGALL", "Tag &All", &batches_group);
  win.add(ControlKind::Button, "?DASUNTAGALL", "&Untag All", &batches_group);
  win.add(ControlKind::Button, "?CHANGEDATES", "Change Dates in Tagged Batches", &batches_group);
  win.add(ControlKind::Button, "?PROOFLIST", "Proof List Tagged Batches", &batches_group).disabled =
      !IsLinked("BrowseAPProofLimits");
  win.add(ControlKind::Button, "?POST", "&Post Tagged Batches", &batches_group);
  win.add(ControlKind::Button, "?MOVEUP", "", &batches_group).tip_text("Move batch up one").icon = "up.ico";
  win.add(ControlKind::Button, "?MOVEBEGIN", "", &batches_group).tip_text("Move batch to the top").icon = "top.ico";
  win.add(ControlKind::Button, "?MOVEDOWN", "", &batches_group).tip_text("Move batch down one").icon = "down.ico";
  win.add(ControlKind::Button, "?MOVEEND", "", &batches_group).tip_text("Move batch to the bottom").icon = "bottom.ico";
  win.add(ControlKind::Button, "?RESTORECUSTOMSORT", "", &batches_group).tip_text("Reset to Manual Sort").icon =
      "ResetList.ico";
  win.add(ControlKind::Button, "?TRAINING").tip_text("Play training video").icon = "training.ico";
  win.add(ControlKind::Button, "?CLOSE", "Close").hot_key(Key::F10);
  win.add(ControlKind::Button, "?HELP", "Help");

  const std::vector<klv::db::File*> files{&APDETAIL, &CONTROL, &GLMASTER, &NETUSER, &POSTLOG, &SYSTEMS,
                                          &USERLOG, &USERFILE, &PODETAIL, &NOTES, &PODETSER, &APINV, &APVENDOR,
                                          &APINVPMB, &POREC, &APDETB, &APDETPMB, &GLAMORT, &PREMPD, &PRSTATE,
                                          &APINVPMT, &IMAGES, &LBFMT, &APINVB};
  // Their tables looked for at once; the opens below find them open (or report them).
  std::vector<klv::db::File*> all{&APBATCH};
  all.insert(all.end(), files.begin(), files.end());
  klv::db::open_files(all);
  OpenRelated(APBATCH);
  for (klv::db::File* f : files) OpenFile(*f);

  // The backup holds the files as they are now (before the repair below); it is written
  // while the window opens and is used.
  BackupInvoiceBatchFiles(OpeningBackup);
  // Loads the first CONTROL record into its buffer, and SYSTEMS below likewise. If there is none,
  // the buffer is cleared again so that later code sees blank fields.
  CONTROL.clear();
  CONTROL.set();
  if (CONTROL.next() != 0) CONTROL.clear();
  SYSTEMS.clear();
  SYSTEMS.set();
  if (SYSTEMS.next() != 0) SYSTEMS.clear();

  // Runs before the lists are set up and the window opens, so they show the repaired invoices. A
  // refusal is told to the user and does not stop the window from opening.
  RepairReport report = RepairUnpostedInvoices();
  if (!report.refused.empty())
    klv::ui::message("The unposted invoices were not checked for repair: " + report.refused +
                         "|They are checked again the next time this window opens.",
                     "Unposted Invoices Not Repaired", MessageIcon::Exclamation);
  // The number of deleted shares goes into the same report, so one message covers both clean-ups.
  report.shares_deleted = DeleteOrphanPaymentShares();
  if (!report.empty()) klv::ui::message(report.text(), "Unposted Invoices Repaired", MessageIcon::Information);

  // The batches are listed by their sort number, which is the manual order the move buttons and
  // batch drags work on.
  BRW3.AddSortOrder(APBATCH.KeySortID);
  BRW3.AddField([] { return klv::rt::Value(IsBatchTagged(APB.BatchID) ? "*" : " "); });
  BRW3.AddField("APB:BatchID");
  BRW3.AddField([] { return klv::rt::Value(APB.REPEATING == 1 ? "R" : " "); });
  BRW3.AddField("APB:Description");
  BRW3.SetColumnOrder(1, "");
  BRW3.SetColumnOrder(3, "");
  BRW3.GreenBarColour = GLO::ListBoxGreenBar;
  BRW3.RecordCounts = GLO::RecordCounts == 1;
  BRW3.RecordCountDisplay = klv::rt::ref(LOC_RecordCountDisplay);
  BRW3.RecordCountPicture = "@n20";
  BRW3.InsertControl = "?INSERT:3";
  BRW3.ChangeControl = "?CHANGE:3";
  BRW3.DeleteControl = "?DELETE:3";
  BRW3.CloseControl = "?CLOSE";
  BRW3.UpdateProcedure = [this](int request) { return RunForm(1, request); };

  BRW1.AddSortOrder(APINVB.KeyBatchNo);
  BRW1.AddJoin(APVENDOR, APVENDOR.KeyVendorID, {"APIB:VendorID"});
  BRW1.SetFilter("HideInvoices = 0");
  // The invoice list depends on these two values: a change in either is what ResetFieldsChanged
  // reports, and ShowBatchSecurity then reads the list again.
  BRW1.AddResetField(klv::rt::ref(APB.BatchID));
  BRW1.AddResetField(klv::rt::ref(HideInvoices));
  BRW1.AddField("APIB:Attachments");
  BRW1.AddField("APIB:VendorID");
  // An invoice with vendor 0 has no vendor name to show, so this column and the description column
  // carry a notice asking for the header to be filled in.
  BRW1.AddField([] {
    return klv::rt::Value(APIB.VendorID == 0 ? std::string("**Recovered Invoice") : APV.VendorName.str());
  });
  BRW1.AddField("APIB:InvoiceNo");
  BRW1.AddField([] {
    return klv::rt::Value(APIB.VendorID == 0 ? std::string("Please provide invoice header information")
                                             : APIB.Description.str());
  });
  BRW1.AddField("APIB:JobID");
  BRW1.AddField("APIB:InvoiceID");
  BRW1.AddField("APIB:Type");
  BRW1.AddField("APIB:InvoiceDate");
  BRW1.AddField([] {
    return klv::rt::Value(APIB.Prepaid == 1 ? "Check*" : APIB.Prepaid == 2 ? "Card*" : "Open");
  });
  BRW1.AddField("APIB:ApprovedAmount");
  // Column 3 is computed, so the field it sorts by has to be named here; the status in column 10
  // is given none.
  BRW1.SetColumnOrder(3, "APV:VendorName");
  BRW1.SetColumnOrder(10, "");
  BRW1.GreenBarColour = GLO::ListBoxGreenBar;
  // A large batch is read a page at a time; its count and total come from ResetFromView.
  BRW1.PageThroughView = true;
  BRW1.InsertControl = "?INSERT";
  BRW1.ChangeControl = "?CHANGE";
  BRW1.DeleteControl = "?DELETE";
  BRW1.SendToControl = "?SENDTO";
  BRW1.SendToProcedure = [this] { SendList(); };
  // The first argument tells RunForm which list asked: 1 for the batch form, 2 for an invoice
  // form.
  BRW1.UpdateProcedure = [this](int request) { return RunForm(2, request); };
  AddBrowse(BRW3);
  AddBrowse(BRW1);
  if (Request == SelectRecord) BRW3.CloseAlwaysCancels = true;

  // Index 4 is Description and index 5 is Job ID. Job ID is folded away and its 40 units go to
  // Description, 50 + 40 = 90.
  if (GENERIC) {
    auto& f = win.control("?BROWSEAPINVB").format;
    if (f.columns.size() > 5) {
      f.columns[4].width = 90;
      f.columns[5].width = 0;
    }
  }

  // Has to follow the width change above, because LoadListFormat takes the list as it stands for
  // the default that the reset button restores.
  LoadListFormat();
  // The vendor list behind the invoice forms' vendor entry, when it is empty.
  LoadVendorQueue();
  REPORTFILTER = "Invoice Entry";
  MOD::LastJobID = "";
  MOD::LastJobName = "";
  // TAGQUE is shared beyond this window, so it is emptied before opening; tags left by an earlier
  // use would otherwise show as checked here.
  TAGQUE.free();
  Open();
  win.select("?BROWSEAPBATCH");
  // Needs the open window and a highlighted row, so it comes last.
  ShowBatchSecurity();
  return Level::Benign;
}

Level BatchBrowse::Kill() {
  // Only empties the list. The untagging itself is done earlier, on CloseWindow or CloseDown in
  // TakeWindowEvent.
  TAGQUE.free();
  {
    // The backup begun in Init may still be running, so it is finished here, under a wait cursor,
    // before the base class ends the window. Its result is not reported.
    klv::ui::WaitCursor wait;
    (void)OpeningBackup.finish();
  }
  return BrowseWindow::Kill();
}

void BatchBrowse::RefreshBoth() {
  // Batches go first: the invoice list is ranged on the batch in APB, which the batch list
  // decides.
  BRW3.ResetQueue(true);
  BRW1.ResetQueue(true);
  ShowBatchSecurity();
}

// The caption, the lock and the visibility of the invoices of the highlighted batch.
void BatchBrowse::ShowBatchSecurity() {
  auto& group = win.control("?INVOICEGROUP");
  auto& list = win.control("?BROWSEAPINVB");
  // With no batch highlighted, `have` is false and the method takes the unlocked branch below,
  // which resets the caption and enables the controls.
  const bool have = BRW3.Selected() != 0 && BRW3.TakeNewSelection();
  const bool other = have && clip(APB.UserID) != clip(USERID);
  // The old value is kept because the flag is worked out afresh from zero; comparing the two at
  // the end shows whether the invoice list must be read again.
  const klv::rt::Byte hide_before = HideInvoices;
  HideInvoices = 0;
  // Security 1 on another user's batch still lists the invoices but disables the whole group;
  // security 2 also hides the list and sets HideInvoices, which empties it through the filter.
  // Changing and deleting the batch is barred in both cases. The owner is never restricted.
  if (other && (APB.SECURE == 1 || APB.SECURE == 2)) {
    group.text = std::string(APB.SECURE == 1 ? "Invoices in Highlighted Batch can only be modified by user "
                                             : "Invoices in Highlighted Batch can only be viewed by user ") +
                 APB.UserID.str();
    group.disabled = true;
    list.hidden = APB.SECURE == 2;
    HideInvoices = APB.SECURE == 2 ? 1 : 0;
    win.control("?CHANGE:3").disabled = true;
    win.control("?DELETE:3").disabled = true;
  } else {
    group.text = "Invoices in Highlighted Batch";
    group.disabled = false;
    list.hidden = false;
    win.control("?CHANGE:3").disabled = false;
    win.control("?DELETE:3").disabled = false;
  }
  // TakeEvent's callers reach this often, so the invoices are read again only when the flag
  // flipped or another batch became current.
  if (HideInvoices != hide_before || BRW1.ResetFieldsChanged()) BRW1.ResetSort(true);
}

void BatchBrowse::ShowPayment() {
  // Blanked first, so an open invoice, an empty list or hidden invoices leave no payment text from
  // the previous row.
  LOC_PayDescription = "";
  if (!HideInvoices && BRW1.Selected() != 0) {
    if (APIB.Prepaid == 1) {
      LOC_PayDescription = "* Prepaid, Check #" + clip(APIB.CheckNo) + ", Account " + clip(APIB.CheckingAccount);
    } else if (APIB.Prepaid == 2) {
      // The account lookup overwrites the GLM buffer, so the guard puts it back. An account that
      // is not on file gives an empty description and the account number is still shown.
      klv::abc::BufferGuard keep(GLM);
      GLMASTER.clear();
      GLM.Account = APIB.CheckingAccount.str();
      std::string description;
      if (GLMASTER.get(GLMASTER.KeyAccount) == 0) description = GLM.Description.str();
      LOC_PayDescription =
          "* Prepaid, Credit Card Account (" + clip(APIB.CheckingAccount) + ") " + description.substr(0, 60);
    }
  }
  win.display("?LOC:PAYDESCRIPTION");
}

// The batch this window claimed for an invoice entry is free again once the entry is
// over, unless this user keeps it tagged.
void BatchBrowse::ReleaseInvoiceEntryClaim() {
  // Called at the start of each event, so the usual case of no claim must return at once.
  if (MOD::InUseBatchID == 0) return;
  const unsigned batch = MOD::InUseBatchID;
  // Cleared before any file work, so the claim is dealt with once even if the batch turns out to
  // be gone.
  MOD::InUseBatchID = 0;
  // ReadBatch replaces the batch in APB; the guard restores the highlighted one, on which the
  // invoice list's range depends.
  klv::abc::BufferGuard keep(APB);
  if (IsBatchTagged(batch) || !ReadBatch(batch)) return;
  GiveBackClaim();
}

int BatchBrowse::RunForm(int number, int request) {
  // The forms take their request from this global and answer in GLOBALRESPONSE, so it is set
  // before either kind of form is called.
  GLOBALREQUEST = request;
  if (number == 1) {
    UpdateAPBatch();
    return GLOBALRESPONSE;
  }
  // "T" is a trade invoice and "S" a subcontract invoice; any other value is handled as a
  // retention payment invoice.
  const std::string type = clip(MOD::InvoiceType);
  if (type == "T") {
    // `Request` is what this window was opened for, not the `request` parameter: a browse opened
    // for viewing does not open the trade form for any action.
    if (Request == ViewRecord) return RequestCancelled;
    UpdateAPInv();
    return GLOBALRESPONSE;
  }
  const char* name = type == "S" ? (ReconcilePO == 1 ? "UpdateAPSubInvoiceCommitment" : "UpdateAPSubInvoice")
                                 : "UpdateAPRetInvoice";
  if (IsLinked(name)) {
    Linked(name)();
    return GLOBALRESPONSE;
  }
  // No form will run to take the request, so it is withdrawn before going on.
  GLOBALREQUEST = 0;
  if (request == DeleteRecord) {
    // Deleted as the trade invoice form deletes: its lines with their payment shares, its
    // prepaid payment and the invoice.
    DeleteCascade cascade;
    for (char step : {'G', 'H', 'I'}) RunDeleteStep(step, cascade);
    return RequestCompleted;
  }
  OpenLinked(name, type == "S" ? "The subcontract invoice form" : "The retention payment invoice form");
  // Nothing was entered, so the browse is told the action was cancelled.
  return RequestCancelled;
}

void BatchBrowse::SendList() {
  if (BRW1.Records() == 0) return;
  klvdata_lib::SendToParameters p;
  p.List = &win.control("?BROWSEAPINVB");
  // Handed over as a callback, so the rows come from the browse when the send window asks for
  // them.
  p.Rows = [this] { return BRW1.ExportRows(true); };
  p.HeaderText = "Unposted AP Invoices in Batch (" + std::to_string(APB.BatchID) + ") " + APB.Description.str();
  p.Module = "KLVAP";
  p.SettingsFolder = "\\Brintacor\\AP Invoice Batch";
  klvdata_lib::SENDTO_WINDOW(p);
}

void BatchBrowse::Training() {
  std::string video = "APTrEnt";
  if (!GENERIC) {
    const int choice = klv::ui::message(
        "Would you like to play the training video for |Trade Invoice entry or Subcontract Invoice entry?",
        "Select Training Video", MessageIcon::Question, "&Trade|&Subcontract|&Cancel");
    // Choice 3 is Cancel and 0 means no button was chosen; choice 1 keeps the trade video set
    // above.
    if (choice == 3 || choice == 0) return;
    if (choice == 2) video = "APSubEnt";
  }
  klvmisc::PLAYTRAINING(video);
  win.press_key(Key::Tab);
}

void BatchBrowse::ExportBatch() {
  if (BRW1.Records() == 0) {
    klv::ui::message("The selected batch is empty, no export is possible.", "Empty Batch", MessageIcon::Exclamation);
    return;
  }
  win.update();
  OpenLinked("ExportAPInv", "The invoice export");
  RefreshBoth();
}

// Space on either list and a left click in the tag column tag the highlighted batch,
// before the lists' own key handling (the batch list's locator does not take Space).
bool BatchBrowse::TakeTagKeys() {
  // One key press or click can arrive as both events. Both are swallowed, but only AlertKey tags,
  // so the tag changes once.
  if (win.event() != Event::AlertKey && win.event() != Event::PreAlertKey) return false;
  const std::string f(win.field());
  const int key = win.keycode();
  const bool space = key == Key::Space && (f == "?BROWSEAPBATCH" || f == "?BROWSEAPINVB");
  // Only column 1 of a real row counts; row 0 is no row, and clicks in other columns go on to the
  // list's normal handling.
  const bool click = key == Key::MouseLeft && f == "?BROWSEAPBATCH" && win.mouse_row() >= 1 && win.mouse_column() == 1;
  if (!space && !click) return false;
  if (win.event() == Event::AlertKey) {
    // The tag goes to the highlighted batch, so the clicked row is highlighted first.
    if (click) BRW3.SelectRow(win.mouse_row());
    TagBatch();
  }
  win.cycle();  // the click is handled: it does not toggle again
  return true;
}

Level BatchBrowse::TakeEvent() {
  // Comes before all other handling, so a claim from a finished invoice entry is given back at the
  // next event, whatever that event is.
  ReleaseInvoiceEntryClaim();
  if (TakeTagKeys()) return Level::Notify;
  const Level l = BrowseWindow::TakeEvent();
  // The base class may have closed the window while handling the event; its controls must not be
  // touched after that.
  if (!Dead && win.is_open()) {
    if (win.event() == Event::NewSelection && win.field() == "?BROWSEAPBATCH") ShowBatchSecurity();
    ShowPayment();
    win.control("?SENDTO").disabled = BRW1.Records() == 0 || HideInvoices;
  }
  return l;
}

Level BatchBrowse::TakeWindowEvent() {
  switch (win.event()) {
    case Event::GainFocus:
      // 99 means the posting was committed. It is set back to 0 so that the next focus change does
      // not repeat the refresh, and the untagging is posted as a button press to run after this
      // event.
      if (POSTTYPE == 99) {
        POSTTYPE = 0;
        RefreshBoth();
        win.post(Event::Accepted, "?DASUNTAGALL");
      }
      break;
    // Closing by the user saves the column layout and then falls through; CloseDown skips the
    // saving but still untags the batches.
    case Event::CloseWindow:
      SaveListFormat();
      [[fallthrough]];
    case Event::CloseDown:
      UntagAllBatches();
      REPORTFILTER = "";
      break;
    default: break;
  }
  return BrowseWindow::TakeWindowEvent();
}

Level BatchBrowse::TakeFieldEvent() {
  const std::string f(win.field());
  if (f == "?BROWSEAPINVB" && win.event() == Event::AlertKey && win.keycode() == Key::MouseRight) {
    InvoiceMenu();
    return Level::Notify;
  }
  if (f == "?BROWSEAPBATCH" && win.event() == Event::Drag) {
    // Remembers where a batch drag began, as the drop event only tells the row it ended on. The
    // Drop branch sets it back to 0.
    DragRow = static_cast<int>(BRW3.Selected());
    return Level::Benign;
  }
  if (f == "?BROWSEAPBATCH" && win.event() == Event::Drop) {
    if (win.drop_id() == "Batch") TakeBatchDrop(win.mouse_row());
    // Invoices dropped on another batch's row go there; their own batch and the empty
    // area below the rows take nothing.
    if (win.drop_id() == "List" && win.mouse_row() != 0 && win.mouse_row() != BRW3.Selected())
      CopyMoveInvoices(win.mouse_row(), klv::ui::Key::has_ctrl(win.keycode()));
    DragRow = 0;
    return Level::Notify;
  }
  if (f == "?BROWSEAPBATCH" && win.event() == Event::AlertKey && win.keycode() == Key::MouseRight) {
    if (klv::ui::popup("Paste") == 1) win.post(Event::Accepted, "?PASTEITEMS");
    return Level::Notify;
  }
  return BrowseWindow::TakeFieldEvent();
}

Level BatchBrowse::TakeAccepted() {
  const std::string f(win.field());
  if (f == "?DASTAG") {
    TagBatch();
    return Level::Notify;
  }
  if (f == "?DASTAGALL") {
    TagAllBatches();
    return Level::Notify;
  }
  if (f == "?DASUNTAGALL") {
    UntagAllBatches();
    return Level::Notify;
  }
  if (f == "?POST") {
    PostTaggedBatches();
    return Level::Notify;
  }
  if (f == "?COPYSELECTED" || f == "?MOVESELECTED") {
    // Copy and Move only note the mode and gather the marked invoices; the transfer itself waits
    // for Paste.
    TransferMode = f == "?COPYSELECTED" ? "Copy" : "Move";
    BuildSelectedInvoiceList();
    return Level::Notify;
  }
  if (f == "?PASTEITEMS") {
    CopyMoveInvoices(DropRow, klv::ui::Key::has_ctrl(win.keycode()));
    return Level::Notify;
  }
  if (f == "?PROOFLIST" || f == "?CHANGEDATES") {
    const bool proof = f == "?PROOFLIST";
    // With no tags, the highlighted batch is offered to the command; if that yields none, the
    // command ends here.
    if (TAGQUE.records() == 0 && !TagHighlightedWhenNoneTagged()) return Level::Notify;
    win.update();
    if (proof)
      OpenLinked("BrowseAPProofLimits", "The proof listing");
    else
      DateChangeLimits();
    RefreshBoth();
    return Level::Notify;
  }
  if (f == "?MOVEUP" || f == "?MOVEDOWN" || f == "?MOVEBEGIN" || f == "?MOVEEND") {
    // The numbers given to MoveBatch are 1 up one, 2 down one, 3 to the top and 4 to the bottom.
    MoveBatch(f == "?MOVEUP" ? 1 : f == "?MOVEDOWN" ? 2 : f == "?MOVEBEGIN" ? 3 : 4);
    return Level::Notify;
  }
  if (f == "?RESETINVOICELIST") {
    if (!DefaultInvoiceFormat.empty()) win.control("?BROWSEAPINVB").set_format(DefaultInvoiceFormat);
    win.display();
    return Level::Notify;
  }
  if (f == "?RESTORECUSTOMSORT") {
    BRW3.ClearHeaderSort();
    return Level::Notify;
  }
  if (f == "?IMPORT") {
    OpenLinked("ImportAPInv", "The invoice import");
    RefreshBoth();
    return Level::Notify;
  }
  if (f == "?EXPORT") {
    ExportBatch();
    return Level::Notify;
  }
  if (f == "?TRAINING") {
    Training();
    return Level::Notify;
  }
  if (f == "?HELP") {
    // Goes through F1, so the button opens the same topic as the key, the one set in win.help.
    win.press_key(Key::F1);
    return Level::Notify;
  }
  return BrowseWindow::TakeAccepted();
}

// The invoice list's format as this user left it, when window places are kept.
void BatchBrowse::LoadListFormat() {
  auto& list = win.control("?BROWSEAPINVB");
  // Taken before a stored layout is applied, so the reset button returns to the built-in widths
  // and not to the user's last ones.
  DefaultInvoiceFormat = list.format_text();
  if (!PRESERVEWINDOWLOCATIONS) {
    win.control("?RESETINVOICELIST").hidden = true;
    return;
  }
  LBFMT.clear();
  LBF.UserID = USERID;
  // User and this name form the key of the stored layout; SaveListFormat must use the same name or
  // the layout is not found again.
  LBF.ListBox = "BrowseAPBatch";
  if (LBFMT.get(LBFMT.KeyUserListBox) == 0 && clip(LBF.Format) != DefaultInvoiceFormat)
    list.set_format(clip(LBF.Format));
}

void BatchBrowse::SaveListFormat() {
  if (!PRESERVEWINDOWLOCATIONS) return;
  LBFMT.clear();
  LBF.UserID = USERID;
  LBF.ListBox = "BrowseAPBatch";
  // The lookup must come before Format is filled, since a found record is read into the same
  // buffer and would overwrite the new layout. Its result also decides between put and add.
  const bool found = LBFMT.get(LBFMT.KeyUserListBox) == 0;
  LBF.Format = win.control("?BROWSEAPINVB").format_text();
  if (found ? LBFMT.put() != 0 : LBFMT.add() != 0)
    klv::ui::message(LBFMT.error() + (found ? " Saving LBFmt" : " Inserting LBFmt"));
}

void BatchBrowse::InvoiceMenu() {
  const bool have = BRW1.Selected() != 0 && BRW1.TakeNewSelection();
  const bool marked = have && SelectedInvoices.count(APIB.InvoiceID) != 0;
  // A leading "~" greys an entry and "-" draws a separator, which takes no number: Move is 1, Copy
  // 2, Select 3, Invert 4, Select All 5, Deselect All 6 and Send 7. The switch below relies on
  // this order.
  std::string menu = "Move Selected\tDrag+Drop|Copy Selected\tDrag+Ctrl+Drop|-|";
  menu += have ? (marked ? "Deselect" : "Select") : "~Select";
  menu += "|Invert|Select All|Deselct All|-|";
  menu += BRW1.Records() != 0 ? "Send List Contents To..." : "~Send List Contents To...";
  const int choice = klv::ui::popup(menu);
  std::vector<klv::rt::ULong> all;
  // The list holds only a page of a large batch, so the ids for Invert and Select All are read
  // from the file by the batch key. Hidden invoices give no ids.
  if (choice == 4 || choice == 5) {
    klv::abc::BufferGuard keep(APIB);
    const std::string batch = BatchNoText(APB.BatchID);
    APINVB.clear();
    APIB.BatchNo = batch;
    APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo);
    while (!HideInvoices && APINVB.next() == 0 && clip(APIB.BatchNo) == batch) all.push_back(APIB.InvoiceID);
  }
  switch (choice) {
    case 1: win.post(Event::Accepted, "?MOVESELECTED"); return;
    case 2: win.post(Event::Accepted, "?COPYSELECTED"); return;
    case 3:
      if (marked)
        SelectedInvoices.erase(APIB.InvoiceID);
      else
        SelectedInvoices.insert(APIB.InvoiceID);
      break;
    case 4:
      // Erasing returns 0 for an id that was not marked, which is then inserted. With 5 and 7
      // marked in a batch of 5, 6 and 7, only 6 is left marked. Marks in other batches are
      // untouched.
      for (klv::rt::ULong id : all)
        if (!SelectedInvoices.erase(id)) SelectedInvoices.insert(id);
      break;
    case 5: SelectedInvoices.insert(all.begin(), all.end()); break;
    // Drops the marks in all batches, not just the highlighted one.
    case 6: SelectedInvoices.clear(); break;
    case 7: SendList(); return;
    default: return;
  }
  // Reached only when the marks may have changed, to redraw the rows with or without the mark
  // colours.
  BRW1.ResetQueue(true);
}

}  // namespace invoices

void BrowseAPBatch() {
  invoices::BatchBrowse thisWindow;
  // The request is taken over and both globals are zeroed before running, so the forms opened from
  // here do not see the caller's values. Those forms also write GLOBALRESPONSE, so this window's
  // own answer is stored last.
  thisWindow.Request = klvdata::GLOBALREQUEST;
  klvdata::GLOBALREQUEST = 0;
  klvdata::GLOBALRESPONSE = 0;
  klvdata::GLOBALRESPONSE = thisWindow.Run();
}

}  // namespace klvap
