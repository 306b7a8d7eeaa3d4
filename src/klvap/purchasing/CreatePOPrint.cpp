// The purchase order print work file: this station's rows replaced by one row per purchase
// order to print (a copy of its header with the company heading and address lines), for one
// order, a batch, a blank or a sample order, each row held by the program that wrote it; the
// rows of programs that ended settled; the "Generate POs" record kept single; the sample's
// lines kept beside the rows; the run's numbers and printed flags written with the rows,
// before they print, and given back when nothing printed.
#include "klvap/purchasing/CreatePOPrint.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/RenumberPODetail.hpp"
#include "klvap/shared/HeldPrintRows.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/db/transaction.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/workbook.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace purchasing {

AddressLines BuildAddressLines(const std::string& address1, const std::string& address2, const std::string& city_line) {
  std::vector<std::string> lines;
  if (!klv::rt::clip(address1).empty()) lines.push_back(address1);
  if (!klv::rt::clip(address2).empty()) lines.push_back(address2);
  lines.push_back(city_line);
  lines.resize(3);
  for (auto& l : lines) l = klv::rt::clip(l.substr(0, std::min<std::size_t>(l.size(), 40)));
  return {lines[0], lines[1], lines[2]};
}

std::string PurchaseOrderPdfName(const std::string& po_number) {
  const std::string name = "Purchase Order " + klv::rt::clip(po_number) + " from " +
                           klv::rt::clip(klvdata::COMPANYNAME.str()) + ".pdf";
  return klv::report::join_path(klvdata::PDFPATH.clipped(), klv::report::safe_file_name(name));
}

}  // namespace purchasing

namespace {

using namespace klvdata;
using namespace klvap::purchasing;
using klv::rt::clip;

// What the last run gave its orders, written before they print; what they held before, for
// the give-back of a run that printed nothing.
struct OrderWrite {
  Long poid = 0;
  std::string number;  // the new number; empty: the number stays
  bool flag = false;   // mark it printed
  bool number_written = false, flag_written = false;
  std::string old_number, old_flag;
};
struct PendingWrites {
  std::vector<OrderWrite> orders;
  bool ref_from = false;  // the "Generate POs" record's next number
  Long next_number = 0;
  bool ref_from_written = false;
  klv::rt::ULong old_ref_from = 0;
  bool next_po_number = false;  // the company's SYS:NextPONumber moves past the blank order's
  klv::rt::ULong blank_number = 0;  // the number the blank order printed
  bool next_po_written = false;     // SYS:NextPONumber was moved past it
  klv::rt::ULong old_next_po = 0;
  Long start_number = 0;        // PONumber before the run
  bool open = false;
};
PendingWrites pending;

// The sample's lines: they live with the work rows of this process, not in PODETAIL.
std::vector<PODETAIL_Record> sample_lines;

// The work rows each program wrote, held by it under the company: a station's rows are its
// own although another station is signed in as the same user.
HeldPrintRows PrintRowHolds() { return HeldPrintRows("_purchase order print rows", "purchase order print rows of"); }

// The rows (POP:RecordID) the last run of this program wrote.
std::vector<Long> run_rows;

// The files a run uses, opened for its length; a file that cannot be opened is named in
// a message and the run goes on.
class OpenFiles {
 public:
  OpenFiles() {
    open(POLIMITS, "Error Accessing POLimits");
    open(POMASTER, "Error Accessing POMaster");
    open(PODETAIL, "Error Accessing PODetail");
    open(POPRINT, "Error Accessing POPrint");
    open(APVENDOR, "Error Accessing APVendor");
    open(JCHEADER, "Error Accessing JCHeader");
    open(SYSTEMS, "Error Accessing Systems");
  }
  ~OpenFiles() {
    for (auto* f : opened_) klv::abc::access(*f).Close();
  }
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

 private:
  void open(klv::db::File& f, const char* message) {
    if (klv::abc::access(f).TryOpen() == klv::abc::Level::Benign) opened_.push_back(&f);
    else klv::ui::message(message);
  }
  std::vector<klv::db::File*> opened_;
};

void print_failed(const char* what) { klv::ui::message(klv::db::error() + what); }

// Reads the first SYSTEMS record (a cleared buffer when there is none).
void read_print_systems() {
  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
}

// Reads the "Generate POs" record into POL (false when it cannot be read).
bool read_generate_record() {
  POLIMITS.clear();
  POL.Report = "Generate POs";
  POLIMITS.set(POLIMITS.KeyReport, POLIMITS.KeyReport);
  return POLIMITS.next() == 0 && POL.Report == std::string_view("Generate POs");
}

// Removes the rows `rows` and lets their holds go.
void remove_rows(const std::vector<Long>& rows, const HeldPrintRows& holds) {
  const klv::abc::BufferGuard keep(POP);
  for (const Long row : rows) {
    POPRINT.clear();
    POP.RecordID = row;
    if (POPRINT.get(POPRINT.KeyRecordID) == 0 && POPRINT.remove() != 0) print_failed(" Deleting POPrint");
  }
  holds.LetGo(rows);
}

// The rows a new run replaces: this program's rows of the user, the user's rows no program
// holds (written before the rows were held) and every row a program that ended left (a
// station killed or lost while its orders printed; its orders stay numbered and marked as
// it wrote them). Another station's rows stay, even signed in as this user: it prints them.
void settle_rows(HeldPrintRows& holds) {
  holds.Start();
  std::vector<Long> gone;
  POPRINT.clear();
  if (POPRINT.set(POPRINT.KeyRecordID) == 0)
    while (POPRINT.next() == 0)
      if (holds.Removes(POP.RecordID, POP.UserID == USERID)) gone.push_back(POP.RecordID);
  remove_rows(gone, holds);
  run_rows.clear();
}

// Adds the work row in POP as one of this run's.
void add_row() {
  if (POPRINT.add() != 0) print_failed(" Inserting POPrint");
  else run_rows.push_back(POP.RecordID);
}

void company_heading() {
  read_print_systems();
  CompanyName = SYS.CompanyName;
  std::vector<std::string> lines;
  if (!SYS.Address1.blank()) lines.push_back(SYS.Address1.str());
  if (!SYS.Address2.blank()) lines.push_back(SYS.Address2.str());
  lines.push_back(clip(SYS.City) + ", " + clip(SYS.State) + "  " + clip(SYS.Zip));
  lines.push_back(SYS.POPhoneLine ? "Phone: " + SYS.Phone.str() : std::string());
  lines.resize(4);
  Text<50>* out[] = {&CompanyLine1, &CompanyLine2, &CompanyLine3, &CompanyLine4};
  for (int i = 0; i < 4; ++i) *out[i] = lines[i].substr(0, std::min<std::size_t>(lines[i].size(), 40));
}

// The number of a purchase order number text, 0 when it is not a number.
Long number_of(std::string_view text) {
  if (!klv::rt::is_numeric(klv::rt::trim(text))) return 0;
  return static_cast<Long>(klv::rt::to_number(klv::rt::trim(text)).to_double());
}

// A text flag read as a number ("1" set; blank or "0" not).
bool flag_set(const Text<1>& flag) { return number_of(flag.view()) != 0; }

Short low16(Long v) { return static_cast<Short>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu)); }

void copy_header(const POMASTER_Record& m) {
  POP.POID = m.POID;
  POP.BatchID = m.BatchID;
  POP.VendorID = m.VendorID;
  POP.ShipToType = m.ShipToType.view().substr(0, 8);
  POP.ShipToJob = m.ShipToJob;
  POP.ShipToVendor = low16(m.ShipToVendor);
  POP.ShipToCustomer = low16(m.ShipToCustomer);
  POP.PreparedBy = m.PreparedBy;
  POP.PreparedDate = m.PreparedDate;
  POP.CheckNo = m.CheckNo;
  POP.PONumber = m.PONumber;
  POP.PrintFlag = m.PrintFlag;
  POP.IssueDate = m.IssueDate;
  POP.DeliverAfterDate = m.DeliverAfterDate;
  POP.DeliveryDate = m.DeliveryDate;
  POP.DeadlineDate = m.DeadlineDate;
  POP.PreTaxAmount = m.PreTaxAmount;
  POP.POAmount = m.POAmount;
  POP.InvoiceNumber = m.InvoiceNumber;
  POP.InvoiceDate = m.InvoiceDate;
  POP.DueDate = m.DueDate;
  POP.DiscountExpires = m.DiscountExpires;
  POP.PaidDate = m.PaidDate;
  POP.DiscountAmount = m.DiscountAmount;
  POP.NotApproved = m.NotApproved;
  POP.TaxRate = m.TaxRate;
  POP.TaxAmount = m.TaxAmount;
  POP.FreightAmount = m.FreightAmount;
  POP.OtherCharges = m.OtherCharges;
  POP.DefaultJob = m.DefaultJob;
  POP.Taxable = m.Taxable;
  POP.ShipToName = m.ShipToName;
  POP.ShipToAddress1 = m.ShipToAddress1;
  POP.ShipToAddress2 = m.ShipToAddress2;
  POP.ShipToCity = m.ShipToCity;
  POP.ShipToState = m.ShipToState;
  POP.ShipToZip = m.ShipToZip;
  POP.ShipToProvince = m.ShipToProvince;
  POP.ShipToContact = m.ShipToContact;
  POP.ShipVia = m.ShipVia.view().substr(0, 10);
  POP.ShipToInstructions = m.ShipToInstructions;
  POP.ApprovedName = m.ApprovedName;
  POP.ApprovedDate = m.ApprovedDate;
  POP.Reconciled = m.Reconciled;
  POP.ApprovalUserID1 = m.ApprovalUserID1;
  POP.ApprovalUserID2 = m.ApprovalUserID2;
  POP.QuantityReconciled = m.QuantityReconciled;
  POP.AmountReconciled = m.AmountReconciled;
  POP.SortVendorID = low16(m.SortVendorID);
  POP.SortPONumber = m.SortPONumber;
  POP.FOB = m.FOB;
  POP.Terms = m.Terms;
  POP.SubCommitment = m.SubCommitment;
}

// Whether another purchase order than `poid` holds the number.
bool number_in_use(const std::string& number, Long poid) {
  const klv::abc::BufferGuard keep(POM);
  POMASTER.clear();
  POM.PONumber = number;
  if (POMASTER.set(POMASTER.KeyPONumber, POMASTER.KeyPONumber) != 0) return false;
  while (POMASTER.next() == 0 && clip(POM.PONumber) == number)
    if (POM.POID != poid) return true;
  return false;
}

// The next number from PONumber that no other order holds and this run has not given.
std::string next_free_number(Long poid) {
  for (;;) {
    const std::string number = std::to_string(PONumber);
    const bool given = std::any_of(pending.orders.begin(), pending.orders.end(),
                                   [&](const OrderWrite& w) { return w.number == number; });
    if (!given && !number_in_use(number, poid)) return number;
    ++PONumber;
  }
}

// Builds and writes the work row of the purchase order in POM. The numbering and the
// printed flag are a batch's options (`batch`): a single order keeps its number and flag.
// The row carries them; the order itself is written once the rows were printed.
void write_row(bool batch) {
  RenumberPODetail(POM.POID);
  OrderWrite change;
  change.poid = POM.POID;
  const bool number_all = batch && AssignPONumber == std::string_view("A");
  if ((batch && AssignPONumber == std::string_view("B") && POM.PONumber.blank()) || number_all) {
    change.number = next_free_number(POM.POID);
    POM.PONumber = change.number;
    ++PONumber;
  }
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
  if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
  }
  const auto vendor = BuildAddressLines(APV.Address.str(), APV.Address2.str(),
                                        clip(APV.City) + ", " + clip(APV.State) + " " + clip(APV.Zip));
  purchasing::AddressLines ship;
  if (!POM.ShipToName.blank())
    ship = BuildAddressLines(POM.ShipToAddress1.str(), POM.ShipToAddress2.str(),
                             clip(POM.ShipToCity) + ", " + clip(POM.ShipToState) + " " + clip(POM.ShipToZip));
  if (batch && SetPrintedFlag == 1 && !flag_set(POM.PrintFlag)) {
    POM.PrintFlag = "1";
    change.flag = true;
  }
  if (!change.number.empty() || change.flag) pending.orders.push_back(change);
  POPRINT.clear();
  copy_header(POM);
  POP.UserID = USERID;
  POP.VendorLine1 = vendor.line1;
  POP.VendorLine2 = vendor.line2;
  POP.VendorLine3 = vendor.line3;
  POP.ShipToLine1 = ship.line1;
  POP.ShipToLine2 = ship.line2;
  POP.ShipToLine3 = ship.line3;
  add_row();
  if (DECIMALVARIABLE != 0) POEmailVendorID = POM.VendorID;
  else POEmailQueue.free();
  std::string subject = "Purchase Order";
  if (!POM.PONumber.blank()) subject += " #" + clip(POM.PONumber);
  eSubject = subject + " from " + COMPANYNAME.str();
  PDFFILENAME = PurchaseOrderPdfName(POM.PONumber.str());
}

void one_purchase_order() {
  POMASTER.clear();
  POM.POID = static_cast<Long>(DECIMALVARIABLE.to_double());
  if (POMASTER.get(POMASTER.KeyPOID) != 0) return;  // no such order: nothing to print
  PONumber = number_of(POM.PONumber.view());
  write_row(false);
}

void batch() {
  eSubject = "Purchase Order from " + COMPANYNAME.str();
  const bool have_limits = read_generate_record();
  const bool range = have_limits && POL.SelectedPONumbers == 1;
  const Text<20> to = POL.POTo;
  POMASTER.clear();
  if (range) {
    POM.PONumber = POL.POFrom;
    POMASTER.set(POMASTER.KeyPONumber, POMASTER.KeyPONumber);
  } else {
    POMASTER.set(POMASTER.KeyPONumber);
  }
  std::vector<Long> ids;
  while (POMASTER.next() == 0) {
    if (range && POM.PONumber > to) break;
    const bool printed = flag_set(POM.PrintFlag);
    if (PrintCondition == std::string_view("U") && printed) continue;
    if (PrintCondition == std::string_view("P") && !printed) continue;
    ids.push_back(POM.POID);
  }
  for (Long id : ids) {
    POMASTER.clear();
    POM.POID = id;
    if (POMASTER.get(POMASTER.KeyPOID) != 0) continue;
    write_row(true);
  }
  if (ids.empty()) {
    // Nothing to print: the next number is kept at once.
    if (read_generate_record()) {
      POL.RefFrom = static_cast<klv::rt::ULong>(PONumber);
      if (POLIMITS.put() != 0) print_failed(" Saving POLimits");
    }
  } else {
    pending.ref_from = true;
    pending.next_number = PONumber;
  }
  if (ids.size() > 1)
    PDFFILENAME = klv::report::join_path(PDFPATH.clipped(), "Purchase Orders.pdf");
}

void blank_purchase_order() {
  read_print_systems();
  POPRINT.clear();
  POP.UserID = USERID;
  POP.PONumber = MOD::AssignedPONumber;
  POP.POID = BlankPOID;
  add_row();
  // The company's next number moves on once the blank form was printed.
  pending.next_po_number = SYS.AutoPONumber && MOD::AssignPONumber == 0;
  const std::int64_t printed = NumericPONumber(MOD::AssignedPONumber.str());
  pending.blank_number = printed > 0 ? static_cast<klv::rt::ULong>(printed) : SYS.NextPONumber;
  DECIMALVARIABLE = static_cast<std::int64_t>(3333333333LL);
}

void sample_purchase_order() {
  read_print_systems();
  APVENDOR.clear();
  if (APVENDOR.set() != 0 || APVENDOR.next() != 0) APVENDOR.clear();
  JCHEADER.clear();
  if (JCHEADER.set() != 0 || JCHEADER.next() != 0) JCHEADER.clear();
  const klv::rt::Date today = klv::rt::today();

  POPRINT.clear();
  POP.UserID = USERID;
  POP.POID = SamplePOID;
  POP.VendorID = static_cast<Long>(APV.VendorID);
  POP.SortVendorID = low16(static_cast<Long>(APV.VendorID));
  POP.PreparedBy = "Pat Sample";
  POP.PreparedDate = today;
  POP.IssueDate = today;
  POP.DeliverAfterDate = today + 20;
  POP.DeliveryDate = today + 20;
  POP.DeadlineDate = today + 35;
  POP.PONumber = "JG-2991349";
  POP.SortPONumber = "JG-2991349";
  POP.PreTaxAmount = std::string_view("10000.00");
  POP.TaxRate = 5;
  POP.TaxAmount = std::string_view("500.00");
  POP.OtherCharges = std::string_view("35.00");
  POP.POAmount = std::string_view("10535.00");
  POP.DefaultJob = JCH.JobID;
  POP.Taxable = 1;
  POP.ShipToName = JCH.JobName;
  POP.ShipVia = "Big Truck";
  POP.ShipToInstructions = "Get it here on time please.";
  POP.FOB = "Dallas";
  POP.Terms = "Net 30";
  POP.VendorLine1 = APV.Address;
  POP.VendorLine2 = APV.Address2;
  POP.VendorLine3 = clip(APV.City) + ", " + APV.State.str() + "  " + APV.Zip.str();
  POP.ShipToLine1 = JCH.Address;
  POP.ShipToLine2 = JCH.Address2;
  POP.ShipToLine3 = clip(JCH.City) + ", " + JCH.State.str() + "  " + JCH.Zip.str();
  add_row();

  // The sample's lines are kept with the work rows: a sample never writes lines into the
  // company's purchase order lines.
  const klv::abc::BufferGuard keep(POD);
  sample_lines.clear();
  static const char* const descriptions[] = {"First Line Item on Purchase Order", "Second Line Item on Purchase Order",
                                             "Third Line Item on Purchase Order", "Fourth Line Item on Purchase Order",
                                             "Fifth Line Item on Purchase Order"};
  for (Long i = 1; i <= 6; ++i) {
    PODETAIL.clear();
    POD.POID = SamplePOID;
    POD.DetailID = i;
    POD.SequenceNo = i;
    if (i <= 5) {
      POD.ItemID = "Item " + std::to_string(i);
      POD.Description = descriptions[i - 1];
      POD.QtyOrdered = 100;
      POD.UnitPrice = 20;
      POD.PreTaxAmount = std::string_view("2000.00");
      POD.TaxAmount = std::string_view("100.00");
      POD.TotalAmount = std::string_view("2100.00");
      POD.UnitName = "Each";
      POD.Taxable = 1;
      POD.DeliverAfterDate = today + 20;
      POD.DeliveryDate = today + 20;
      POD.DeadlineDate = today + 35;
    } else {
      POD.TextFlag = 1;
      POD.Text =
          "This is a sample text line. The quick brown fox jumps over the lazy dog. Four score and seven years "
          "ago. We the people of the United States. I have a dream.";
    }
    sample_lines.push_back(POD);
  }
}

// This run's work row of order `poid` takes the number the order keeps.
void correct_row_number(Long poid, const std::string& number) {
  const klv::abc::BufferGuard keep(POP);
  for (const Long row : run_rows) {
    POPRINT.clear();
    POP.RecordID = row;
    if (POPRINT.get(POPRINT.KeyRecordID) != 0 || POP.POID != poid) continue;
    POP.PONumber = number;
    if (POPRINT.put() != 0) print_failed(" Saving POPrint");
  }
}

// Writes the run's numbers, flags and next numbers, noting what each held before; inside
// the run's transaction, under the purchase order numbers lock. False when a write failed.
bool write_orders(PendingWrites& run) {
  if (const int rc = klvmisc::HoldOrderNumbersLock(); rc != 0 && rc != klv::db::NoTransaction) {
    print_failed(" Locking POMaster");
    return false;
  }
  for (auto& w : run.orders) {
    // A number another order took meanwhile stays with it (looked up before the order is
    // read, so that the order's read is the one its write goes to); the order keeps its
    // own and its row prints that.
    const bool take_number = !w.number.empty() && !number_in_use(w.number, w.poid);
    POMASTER.clear();
    POM.POID = w.poid;
    if (POMASTER.get(POMASTER.KeyPOID) != 0) continue;  // deleted meanwhile
    w.old_number = POM.PONumber.str();
    w.old_flag = POM.PrintFlag.str();
    if (take_number) {
      POM.PONumber = w.number;
      w.number_written = true;
    } else if (!w.number.empty()) {
      correct_row_number(w.poid, POM.PONumber.str());
    }
    if (w.flag && !flag_set(POM.PrintFlag)) {
      POM.PrintFlag = "1";
      w.flag_written = true;
    }
    if ((w.number_written || w.flag_written) && POMASTER.put() != 0) {
      print_failed(" Saving POMaster");
      return false;
    }
  }
  if (run.ref_from && read_generate_record()) {
    run.old_ref_from = POL.RefFrom;
    POL.RefFrom = static_cast<klv::rt::ULong>(run.next_number);
    if (POLIMITS.put() != 0) {
      print_failed(" Saving POLimits");
      return false;
    }
    run.ref_from_written = true;
  }
  if (run.next_po_number) {
    read_print_systems();
    // The next number past the one printed, unless another station moved the one on file
    // further since the settings were read.
    const klv::rt::ULong past = run.blank_number + 1;
    bool raised = false;
    klv::rt::ULong before = 0;
    if (klv::db::put_afresh(SYSTEMS, [&] {
          before = SYS.NextPONumber;
          raised = SYS.NextPONumber < past;
          SYS.NextPONumber = std::max<klv::rt::ULong>(SYS.NextPONumber, past);
        }) != 0) {
      print_failed(" Saving Systems");
      return false;
    }
    run.next_po_written = raised;
    run.old_next_po = before;
  }
  return true;
}

// Puts back what the run wrote where it still stands as written: a number or flag changed
// at another station since, a next number another order or run moved on, stay as they are.
void give_back(const PendingWrites& run) {
  for (const auto& w : run.orders) {
    if (!w.number_written && !w.flag_written) continue;
    POMASTER.clear();
    POM.POID = w.poid;
    if (POMASTER.get(POMASTER.KeyPOID) != 0) continue;
    bool changed = false;
    if (w.number_written && clip(POM.PONumber) == w.number) {
      POM.PONumber = w.old_number;
      changed = true;
    }
    if (w.flag_written && flag_set(POM.PrintFlag)) {
      POM.PrintFlag = w.old_flag;
      changed = true;
    }
    if (changed && POMASTER.put() != 0) print_failed(" Saving POMaster");
  }
  if (run.ref_from_written && read_generate_record() && POL.RefFrom == static_cast<klv::rt::ULong>(run.next_number)) {
    POL.RefFrom = run.old_ref_from;
    if (POLIMITS.put() != 0) print_failed(" Saving POLimits");
  }
  if (run.next_po_written) {
    read_print_systems();
    const klv::rt::ULong past = run.blank_number + 1;
    if (klv::db::put_afresh(SYSTEMS, [&] {
          if (SYS.NextPONumber == past) SYS.NextPONumber = run.old_next_po;
        }) != 0)
      print_failed(" Saving Systems");
  }
}

// The run's writes, in one transaction over the company's files (waited for at most 5
// seconds; without it they are written one by one): `take` writes them before the rows
// print, else what was written is given back.
bool run_writes(PendingWrites& run, bool take) {
  OpenFiles files;
  const klv::abc::BufferGuard keep_pom(POM);
  const klv::abc::BufferGuard keep_pol(POL);
  const klv::abc::BufferGuard keep_sys(SYS);
  klv::db::Transaction tx;
  const int rc = tx.begin_all(5);
  const bool in_tx = rc == 0 || rc == klv::db::TransactionActive;
  if (take) {
    if (!write_orders(run)) {
      if (in_tx) tx.rollback();
      return false;
    }
  } else {
    give_back(run);
  }
  if (in_tx && tx.commit() != 0) {
    print_failed(" Committing Files");
    return false;
  }
  return true;
}

}  // namespace

namespace purchasing {

void KeepGeneratePOsRecord(bool clear_range) {
  bool found = false;
  POLIMITS_Record first{};
  POLIMITS.clear();
  POL.Report = "Generate POs";
  POLIMITS.set(POLIMITS.KeyReport, POLIMITS.KeyReport);
  while (POLIMITS.next() == 0 && POL.Report == std::string_view("Generate POs")) {
    if (found) {
      if (POLIMITS.remove() != 0) print_failed(" Deleting POLimits");
      continue;
    }
    found = true;
    if (clear_range) {
      POL.SelectedPONumbers = 0;
      POL.POFrom = "";
      POL.POTo = "";
      if (POLIMITS.put() != 0) print_failed(" Saving POLimits");
    }
    first = POL;
  }
  if (found) {
    POL = first;
    if (clear_range) {
      POLIMITS.clear();
      POL.LimitID = first.LimitID;
      POLIMITS.get(POLIMITS.KeyLimitID);
    }
    return;
  }
  POLIMITS.clear();
  POL.UserID = USERID;
  POL.Report = "Generate POs";
  POL.ReportTitle = "*Standard Report";
  POL.ModifyDate = klv::rt::today();
  if (POLIMITS.add() != 0) print_failed(" Inserting POLimits");
}

std::vector<Long> PrintRowsOfOtherStations() { return PrintRowHolds().OfOtherPrograms(); }

std::vector<PODETAIL_Record> PrintLines(Long poid) {
  if (poid == SamplePOID) return sample_lines;
  std::vector<PODETAIL_Record> lines;
  const klv::abc::BufferGuard keep(POD);
  PODETAIL.clear();
  POD.POID = poid;
  PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID);
  while (PODETAIL.next() == 0 && POD.POID == poid) lines.push_back(POD);
  return lines;
}

void WritePrintedPOs(bool output) {
  if (!pending.open) return;
  const PendingWrites run = pending;
  pending = PendingWrites{};
  if (output) return;  // written before the rows printed
  PONumber = run.start_number;
  if (run.ref_from_written || run.next_po_written ||
      std::any_of(run.orders.begin(), run.orders.end(),
                  [](const OrderWrite& w) { return w.number_written || w.flag_written; })) {
    PendingWrites back = run;
    (void)run_writes(back, false);
  }
}

}  // namespace purchasing

void CreatePOPrint() {
  OpenFiles files;
  pending = PendingWrites{};
  pending.open = true;
  pending.start_number = PONumber;
  purchasing::KeepGeneratePOsRecord(false);
  // The rows replaced, written and held in one transaction when it can be had within 5
  // seconds (else the same writes without): another station's run never meets this run's
  // rows before they are held. Left by an exception, the transaction rolls back.
  HeldPrintRows holds = PrintRowHolds();
  {
    klv::db::Transaction rows_tx;
    (void)rows_tx.begin(5, {&POPRINT});
    settle_rows(holds);
    company_heading();
    if (DECIMALVARIABLE == 999999999) sample_purchase_order();
    else if (DECIMALVARIABLE == Decimal<15, 2>(std::string_view("0.99"))) blank_purchase_order();
    else if (DECIMALVARIABLE <= 0) batch();
    else one_purchase_order();
    holds.Hold(run_rows);
    if (rows_tx.owns() && rows_tx.commit() != 0) {
      print_failed(" Committing POPrint");
      holds.LetGo(run_rows);
      run_rows.clear();
      PONumber = pending.start_number;
      pending = PendingWrites{};
      return;
    }
  }
  // The numbers and flags the rows carry are on file before anything prints: a station that
  // ends while its orders print leaves them numbered and marked, never a printed number that
  // the next order or run is given again. Not written: nothing prints.
  if ((!pending.orders.empty() || pending.ref_from || pending.next_po_number) && !run_writes(pending, true)) {
    remove_rows(run_rows, holds);
    run_rows.clear();
    PONumber = pending.start_number;
    pending = PendingWrites{};
  }
}

}  // namespace klvap
