// The invoice import window: the list of invoice import sources with the built-in source
// made when missing, the source form opened through the link table, the preview list's
// columns built from the source's header map, the preview (files read and checked, errors
// listed) and the import into the batch the batch browse handed over.
#include "klvap/interchange/ImportAPInv.hpp"

#include <array>
#include <filesystem>
#include <memory>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/InvoiceImportFiles.hpp"
#include "klvap/interchange/InvoiceImportWrite.hpp"
#include "klvap/invoices/BatchRules.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/list_source.hpp"

namespace klvap::interchange {

using namespace klvap::window_names;

namespace {

struct PreviewColumnKind {
  std::string_view code, field, piece;
};

// The preview columns by code: name, format piece (the field is the invoice's, below).
constexpr std::array<PreviewColumnKind, 25> kColumns{{
    {"*", "Record Type", "20L(2)|*~HD~L(2)@s2@"},
    {"I", "Invoice ID", "40R(1)|*~Invoice ID~L(2)@n_6@"},
    {"V", "Vendor ID", "39R(1)|*~Vendor ID~L(2)@n_5@"},
    {"#", "Invoice Number", "65L(2)|*~Invoice Number~L(2)@s30@"},
    {"D", "Invoice Date", "37R(1)|*~Inv. Date~L(2)@d01b@"},
    {"U", "Due Date", "39R(1)|*~Due Date~L(2)@d01b@"},
    {"p", "Paid Date", "39R(1)|*~Paid Date~L(2)@d01b@"},
    {"k", "Check Number", "40L(2)|*~Check #~L(2)@s15@"},
    {"a", "Checking Account", "30L(2)|*~Checking Acct.~L(2)@s10@"},
    {"T", "Invoice Type", "23L(2)|*~Type~L(2)@s1@"},
    {"N", "Description", "100L(2)|*~Description~L(2)@s50@"},
    {"J", "Job ID", "40L(2)|*~Job ID~L(2)@s10@"},
    {"C", "Cost Code", "56L(2)|*~Cost Code~L(2)@s14@"},
    {"Q", "Quantity", "40R(1)|*~Quantity~L(2)@n-19.2@"},
    {"X", "Tax Amount", "40R(1)|*~Tax~L(2)@n-19.2@"},
    {"S", "Discount Amount", "49R(1)|*~Discount~L(2)@n-19.2@"},
    {"E", "Discount Expires", "40R(1)|*~Disc Exp~L(2)@d01b@"},
    {"R", "Retention Amount", "49R(1)|*~Retention~L(2)@n-19.2@"},
    {"P", "Purchase Order", "60L(2)|*~Purchase Order~L(2)@s15@"},
    {"A", "Total Amount", "60R(1)|*~Total Amount~L(2)@n-19.2@"},
    {"u", "Unit Cost", "40R(1)|*~Unit Cost~L(2)@n-19.2@"},
    {"e", "Equipment ID", "40L(2)|*~Equipment ID~L(2)@s10@"},
    {"y", "Cost Category", "40L(2)|*~Cost Category~L(2)@s10@"},
    {"m", "Meter Reading", "40R(2)|*~Meter Reading~L(2)@n_10@"},
    {"G", "GL Account", "40L(2)|*~GL Account~L(2)@s10@"},
}};
constexpr std::string_view kNotUsedPiece = "40L(2)|*~Unused~L(2)@s20@";

// Each column of the preview list reads its value and its four colours.
constexpr int kFieldsPerColumn = 5;

// The preview list's rows: the invoices a preview kept, the columns of the source's map,
// the odd rows in the user's green-bar colour.
class InvoicePreviewRows : public klv::ui::ListSource {
 public:
  InvoicePreviewRows(const std::vector<ImportInvoice>& invoices, const std::vector<PreviewColumn>& columns)
      : invoices_(invoices), columns_(columns) {}
  long records() const override { return static_cast<long>(invoices_.size()); }
  klv::rt::Value field(long row, int field) const override {
    if (row < 1 || row > records() || field < 1) return {};
    const auto column = static_cast<std::size_t>((field - 1) / kFieldsPerColumn);
    const int part = (field - 1) % kFieldsPerColumn;
    if (column >= columns_.size()) return {};
    if (part == 0) return PreviewValue(columns_[column].Code, invoices_[static_cast<std::size_t>(row - 1)]);
    // ColourInvoicePreviewRows: every column of an odd row takes the green bar's background.
    if (part == 2 && row % 2 == 1) return klv::rt::Value(static_cast<klv::rt::Long>(GLO::ListBoxGreenBar));
    return klv::rt::Value(klv::rt::Long{-1});
  }

 private:
  const std::vector<ImportInvoice>& invoices_;
  const std::vector<PreviewColumn>& columns_;
};

bool ImportFileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(ImportFilePath(name), ec);
}

class InvoiceImportWindow : public BrowseWindow {
 public:
  InvoiceImportWindow() : BrowseWindow(w) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;
  BrowseClass BRW1{*this, "?SourceList", JCLIMITS};
  klv::rt::Text<20> RecordCountDisplay;
  std::string Kind{InvoiceSourceKind};

  Level Init() override {
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    ProcedureName = "ImportAPInv";
    w.title = "Import AP Invoices";
    w.help = "ImportAPInv.htm";
    w.add(ControlKind::Button, "?Preview", "&Preview").place(8, 6, 52, 14);
    w.add(ControlKind::Button, "?Help", "&Help").place(64, 6, 52, 14);
    w.add(ControlKind::String, "?RecordCount")
        .bind(klv::rt::ref(RecordCountDisplay))
        .place(380, 9, 92, 10)
        .hidden = GLO::RecordCounts == 0;
    auto& preview = w.add(ControlKind::List, "?PreviewList").list_format(std::string(kNotUsedPiece)).place(8, 24, 464, 132);
    preview.rows(std::make_shared<InvoicePreviewRows>(Invoices, Columns));
    auto& group = w.add(ControlKind::Group, "?SourceGroup", "Source").place(8, 160, 464, 82);
    w.add(ControlKind::List, "?SourceList", "", &group).list_format("160L(2)*@s40@").place(16, 172, 260, 62);
    w.add(ControlKind::Button, "?Add", "&Add", &group).place(284, 172, 52, 14);
    w.add(ControlKind::Button, "?Change", "&Change", &group).place(284, 190, 52, 14);
    w.add(ControlKind::Button, "?Delete", "&Delete", &group).place(284, 208, 52, 14);
    w.add(ControlKind::Button, "?Import", "&Import").place(364, 248, 52, 14).disabled = true;
    w.add(ControlKind::Button, "?Close", "&Close").hot_key(Key::F10).place(420, 248, 52, 14);
    w.place.width = 480;
    w.place.height = 268;
    window = &w;
    w.alert(Key::Insert);

    BRW1.AddSortOrder(JCLIMITS.KeyReport);
    BRW1.AddRange("JCL:Report", klv::rt::Value(Kind));
    BRW1.AddLocator(LocatorKind::Step, "JCL:ReportTitle");
    BRW1.AddField("JCL:ReportTitle");
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    AddBrowse(BRW1);

    if (const std::string error = EnsureBuiltInSource(Family::Invoice); !error.empty()) klv::ui::message(error);
    Open();
    BRW1.ResetFromFile();
    ShowCount();
    if (BRW1.Records() > 0) {
      BRW1.TakeNewSelection();
      BuildPreviewFormat();
    }
    return Level::Benign;
  }

  Level TakeEvent() override {
    if (KeyPresses(w, Key::Insert, "?Add")) return Level::Notify;
    if (Navigator.TakeEvent()) return Level::Notify;
    const Level l = BrowseWindow::TakeEvent();
    if (!Dead && w.is_open() && w.event() == Event::NewSelection && w.field() == "?SourceList" &&
        BRW1.TakeNewSelection())
      BuildPreviewFormat();
    return l;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Preview") {
      Preview();
    } else if (f == "?Import") {
      Import();
    } else if (f == "?Add" || f == "?Change" || f == "?Delete") {
      UpdateSource(f == "?Add" ? InsertRecord : f == "?Change" ? ChangeRecord : DeleteRecord);
    } else if (f == "?Close") {
      w.post(Event::CloseWindow);
    } else if (f == "?Help") {
      w.press_key(Key::F1);
    }
    return BrowseWindow::TakeAccepted();
  }

 private:
  std::vector<ImportInvoice> Invoices;
  std::vector<ImportDetail> Details;
  std::vector<PreviewColumn> Columns;
  ImportTarget Target;  // the previewed source's layout for the writing

  // The selected source in the JCLIMITS buffer; false when the list is empty.
  bool TakeSource() { return BRW1.Records() > 0 && BRW1.TakeNewSelection(); }

  void BuildPreviewFormat() {
    Columns = PreviewColumns(JCL.FieldMap.view());
    w.control("?PreviewList").set_format(Columns.empty() ? std::string(kNotUsedPiece) : PreviewFormat(Columns));
    w.display("?PreviewList");
  }

  void ShowCount() {
    RecordCountDisplay = klv::abc::RecordCountText(static_cast<std::int64_t>(Invoices.size()));
    w.display("?RecordCount");
  }

  // The source form through the link table; the list is read again afterwards.
  void UpdateSource(int request) {
    if (request == InsertRecord) {
      JCLIMITS.clear();
      JCL.Report = Kind;
    } else {
      if (!TakeSource()) return;
      if (request == DeleteRecord && IsBuiltInTitle(Family::Invoice, JCL.ReportTitle.view())) {
        klv::ui::message("This Import Type cannot be deleted.", "Cannot Delete", MessageIcon::Information);
        return;
      }
    }
    GLOBALREQUEST = request;
    OpenLinked("UpdateAPInvImport", "The import source form");
    GLOBALREQUEST = 0;
    if (request == DeleteRecord)
      BRW1.ResetQueue(true);
    else
      BRW1.ResetFromFile();
    if (TakeSource()) BuildPreviewFormat();
    w.display();
  }

  void Preview() {
    if (!TakeSource()) return;
    std::string file = clip(JCL.NameFrom.str());
    if (!ImportFileExists(file)) {
      if (klv::ui::message(file.empty() ? std::string("No import file has been selected.  Do you wish to select one?")
                                          : "The selected import file, " + file + " does not exist.  Do you wish to " +
                                                "select a different file?",
                           "Select New Filename", MessageIcon::Question, "&Yes|&No") != 1)
        return;
      // The dialog opens where the import looked for the file.
      std::string chosen = ImportPickerStart(file);
      if (!klv::ui::file_dialog("Select An Import File", chosen, "Text Files|*.txt;*.csv|All Files|*.*")) return;
      JCL.NameFrom = chosen;
      if (JCLIMITS.put() != 0) klv::ui::message(JCLIMITS.error() + " Saving JCLimits");
    }
    BuildPreviewFormat();
    Invoices.clear();
    Details.clear();
    InvoiceReading reading;
    {
      klv::ui::WaitCursor wait;
      reading = ReadInvoiceSource();
    }
    if (!reading.Failure.empty()) {
      klv::ui::message(reading.Failure + "|The file was not read against the company's files. Nothing was imported.",
                       "Unable to Import", MessageIcon::Exclamation);
    }
    if (ErrQue().records() > 0) {
      invoices::BeepIfAudible();
      ErrQueProceed = 1;
      BrowseErrQue();
      // Cancelled, or too many errors to go on: nothing to import.
      if (ErrQueProceed == 0 || reading.Stopped) {
        reading.Invoices.clear();
        reading.Details.clear();
      }
    }
    Invoices = std::move(reading.Invoices);
    Details = std::move(reading.Details);
    Target = ImportTarget{};
    Target.FileType = JCL.Skip;
    Target.Grouping = JCL.TypeE;
    Target.MultipleJobs = JCL.JCJournal == 1;
    const bool ready = !Invoices.empty();
    w.control("?Import").disabled = !ready;
    w.control("?Preview").disabled = ready;
    auto& list = w.control("?PreviewList");
    list.selected = ready ? 1 : 0;
    ShowCount();
    w.display();
    if (IsBuiltInTitle(Family::Invoice, JCL.ReportTitle.view()) && !ImportFileExists(clip(JCL.NameFrom.str())))
      klv::ui::message("This file is not here");
  }

  void Import() {
    if (const std::string refusal = RefuseImportBatch(); !refusal.empty()) {
      invoices::BeepIfAudible();
      klv::ui::message(refusal, "Unable to Import", MessageIcon::Exclamation);
      return;
    }
    Target.BatchID = APB.BatchID;
    Target.CheckingAccount = clip(APB.CheckingAccount.str());
    Target.CreditCardAccount = clip(APB.CreditCardAccount.str());
    InvoiceReading reading;
    reading.Invoices = std::move(Invoices);
    reading.Details = std::move(Details);
    Invoices.clear();
    Details.clear();
    ImportWritten written;
    {
      klv::ui::WaitCursor wait;
      written = WriteImportedBatch(reading, Target, klv::rt::today());
    }
    w.control("?Import").disabled = true;
    w.control("?Preview").disabled = false;
    if (!written.error.empty()) {
      klv::ui::message(written.error, "Unable to Import", MessageIcon::Exclamation);
    } else {
      if (!written.refused.empty()) klv::ui::message(RefusedAtImport(written), "Invoices Not Imported", MessageIcon::Exclamation);
      if (OverBudgetQ().records() > 0) APViewOverBudgetQ();
    }
    w.post(Event::CloseWindow);
  }
};

}  // namespace

std::vector<PreviewColumn> PreviewColumns(std::string_view map) {
  while (!map.empty() && map.back() == ' ') map.remove_suffix(1);
  std::vector<PreviewColumn> out;
  const std::size_t units = map.size() / 3;
  for (std::size_t n = 0; n < units; ++n) {
    const std::string_view unit = map.substr(n * 3, 3);
    if (unit == "###") break;
    PreviewColumn c;
    c.Number = static_cast<int>(n) + 1;
    c.Code = std::string(unit.substr(0, 1));
    c.Field = std::string(PreviewNotUsed);
    c.Piece = std::string(kNotUsedPiece);
    for (const PreviewColumnKind& k : kColumns)
      if (k.code == c.Code) {
        c.Field = std::string(k.field);
        c.Piece = std::string(k.piece);
      }
    const char d1 = unit[1], d2 = unit[2];
    if (d1 >= '0' && d1 <= '9' && d2 >= '0' && d2 <= '9') c.Length = (d1 - '0') * 10 + (d2 - '0');
    out.push_back(std::move(c));
  }
  return out;
}

std::string PreviewFormat(const std::vector<PreviewColumn>& columns) {
  std::string out;
  for (const PreviewColumn& c : columns) out += c.Piece;
  return out;
}

klv::rt::Value PreviewValue(std::string_view code, const ImportInvoice& iq) {
  using V = klv::rt::Value;
  if (code.size() != 1) return {};
  switch (code[0]) {
    case '*': return V(iq.RecordType);
    case 'I': return V(static_cast<klv::rt::ULong>(iq.InvoiceID));
    case 'V': return V(static_cast<klv::rt::ULong>(iq.VendorID));
    case '#': return V(iq.InvoiceNo);
    case 'D': return V(static_cast<klv::rt::Long>(iq.InvoiceDate));
    case 'U': return V(static_cast<klv::rt::Long>(iq.DueDate));
    case 'p': return V(static_cast<klv::rt::Long>(iq.PaidDate));
    case 'k': return V(iq.CheckNumber);
    case 'a': return V(iq.CheckingAccount);
    case 'T': return V(iq.Type);
    case 'N': return V(iq.Description);
    case 'J': return V(iq.JobID);
    case 'C': return V(iq.CostCode);
    case 'Q': return V(iq.Quantity);
    case 'X': return V(iq.Tax);
    case 'S': return V(iq.Discount);
    case 'E': return V(static_cast<klv::rt::Long>(iq.DiscountExpires));
    case 'R': return V(iq.Retention);
    case 'P': return V(iq.PurchaseOrderID);
    case 'A': return V(iq.ApprovedAmount);
    case 'u': return V(iq.UnitCost);
    case 'e': return V(iq.EquipmentID);
    case 'y': return V(iq.CostCategory);
    case 'm': return V(static_cast<klv::rt::ULong>(iq.MeterReading));
    case 'G': return V(iq.GLAccount);
    default: return {};
  }
}

std::string RefusedAtImport(const ImportWritten& written) {
  constexpr std::size_t kShown = 10;
  const std::size_t n = written.refused.size();
  std::string text = std::to_string(n) + (n == 1 ? " invoice was" : " invoices were") +
                     " not imported: another station entered or imported the number meanwhile.";
  for (std::size_t k = 0; k < n && k < kShown; ++k) text += "|" + written.refused[k].Text;
  if (n > kShown) text += "|... and " + std::to_string(n - kShown) + " more.";
  text += "|" + std::to_string(written.invoices) + (written.invoices == 1 ? " invoice was" : " invoices were") +
          " imported.";
  return text;
}

std::string RefuseImportBatch() {
  const klv::abc::BufferGuard keep(APB);
  // The batch as it is on file now, not as the browse last read it.
  if (APB.BatchID == 0) return "You cannot import invoices unless a valid batch is created and highlighted.";
  if (const long batch = APB.BatchID; !invoices::ReadBatch(APB.BatchID)) {
    // The highlighted batch, posted or deleted at another station since the list showed it
    // (while the clerk read the preview), is named; a read that failed says why.
    if (klv::db::errorcode() == klv::db::RecordNotFound) return BatchGoneText(batch);
    if (const std::string sentence = klv::db::error_sentence(); !sentence.empty())
      return sentence + "|Nothing was imported.";
    return "You cannot import invoices unless a valid batch is created and highlighted.";
  }
  if (invoices::SecuredFromMe()) return "This batch can only be modified by user " + clip(APB.UserID) + ".";
  if (invoices::ClaimedByOther() && invoices::SignedIn(clip(APB.InUseBy)))
    return "This invoice batch is in use by user " + clip(APB.InUseBy) + ".  Nothing was imported.";
  return {};
}

void ImportAPInv() { RunForResponse<InvoiceImportWindow>(); }

}  // namespace klvap::interchange
