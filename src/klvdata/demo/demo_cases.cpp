// The demo company's particular cases, written after everything else it holds so that no
// earlier id moves: the proof listing's further cases in their batch, the sales tax
// report's vendors in no state and overseas with their paid invoices, the company settings
// the later windows look for, and the small real PDF and PNG files of the attachments.
#include "klvdata/demo/demo_cases.hpp"
#include "klvdata/demo/demo_aging_formats.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/demo/demo_imports.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APTEMP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARINV.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"

namespace klvdata::demo {

namespace cases {  // named: the library is built as one unit with the other demo sources

using Cents = std::int64_t;
using klv::rt::Date;

void must(int rc, klv::db::File& f, const char* what = "add a row to") {
  if (rc != 0) throw std::runtime_error(std::string("Demo company: cannot ") + what + " " + f.label() + ": " + f.error());
}

klv::rt::Decimal<31, 15> money(Cents c) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(c / 100), static_cast<long long>(c % 100));
  return klv::rt::Decimal<31, 15>(*klv::rt::Dec::parse(text));
}

constexpr const char* kPayable = "2000";
constexpr const char* kRetention = "2010";
constexpr const char* kChecking = "1010";
constexpr const char* kCard = "2100";
constexpr const char* kCaseJob = "900001";  // the job of the cases' invoices (its budget lines are the cases')

// The user-defined fields: captions, and the values the bulk's vendors and jobs carry.
constexpr std::array<const char*, 4> kVendorCaptions{"Region", "Union Shop", "Minority Owned", "Prequalified"};
constexpr std::array<const char*, 2> kJobCaptions{"Project Type", "Owner Type"};
constexpr std::array<const char*, 3> kRegions{"Metro", "North", "South"};

// A small real PDF document of one page with a line of text.
std::string small_pdf(const std::string& text) {
  std::string body = "BT /F1 14 Tf 72 720 Td (" + text + ") Tj ET";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream"};
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A real PNG picture of 1 x 1 pixel (grey).
std::string small_png() {
  static const unsigned char png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x7E, 0x9B, 0x55, 0x00,
      0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x08, 0x1D, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81,
      0x4C, 0x17, 0xD7, 0xDF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

// Writes a new file (never through a link: the folder is the new company's own).
void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (fd < 0) throw std::runtime_error("Demo company: cannot write " + path.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("Demo company: cannot write " + path.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) throw std::runtime_error("Demo company: cannot write " + path.string());
}

// The highest id of a file by its key (0 when it is empty); the last row is left in the
// file's buffer.
template <class F, class K, class Get>
std::int64_t highest(F& file, K& key, Get get) {
  file.clear();
  if (file.set(key) != 0 || file.previous() != 0) return 0;
  return get();
}

class Cases {
public:
  explicit Cases(const CaseContext& c) : c_(c), invoice_id_(c.next_invoice_id), detail_id_(c.next_detail_id) {
    sub_ = c.subcontractors.empty() ? (c.suppliers.empty() ? 1 : c.suppliers[0]) : c.subcontractors[0];
    sub2_ = c.subcontractors.size() > 1 ? c.subcontractors[1] : sub_;
    supplier_ = c.suppliers.empty() ? sub_ : c.suppliers[0];
    supplier2_ = c.suppliers.size() > 1 ? c.suppliers[1] : supplier_;
  }

  CaseSummary run() {
    settings();
    jobs();
    batches();
    vendor_rows();
    report_formats();
    ledger_rows();
    attachments();
    // The invoice import sources with their files in import/.
    write_invoice_import_sources(c_.today, supplier_, supplier2_);
    return s_;
  }

  // The cases written after everything else the demo holds (its posted history too), so
  // that no id or choice made before them moves: the proof listing's further cases in its
  // batch, and (in the USA) paid taxed invoices of vendors in no state and overseas.
  CaseSummary late() {
    proof_batch_cases();
    if (!c_.canada) taxed_paid_invoices();
    if (!c_.canada) payees_1099();
    purchase_order_cases();
    receiving_cases();
    commitment_cases();
    reconciliation_cases();
    listing_vendors();
    cash_projection_cases();
    return s_;
  }

private:
  // ---- purchase orders the order and line forms open on: a budget line a small order
  // takes over budget, lines on change-order lines, inventory lines bought by the dozen,
  // a text line, items of three catalogue vendors and the notes the forms pop up. Every
  // committed cost and quantity on order they add is what the committed-cost rule counts.
  void purchase_order_cases() {
    constexpr const char* kStockItem = "LUMBER-2X4-8";  // bought by the dozen
    constexpr const char* kPipeItem = "PVC-4-SCH40";
    // Each item bought by the dozen of its stocking unit.
    for (const char* item : {kStockItem, kPipeItem}) {
      INCNVRT.clear();
      INC.ItemID = item;
      INC.UnitName = "DOZ";
      INC.Factor = 12.0;
      must(INCNVRT.add(), INCNVRT);
    }
    // The items two catalogue vendors sell get a third one, at priority 3: the vendor after
    // the three the catalogues draw from (whose own rows stay as they are).
    klv::rt::ULong third = 0;
    APVENDOR.clear();
    if (APVENDOR.set(APVENDOR.KeyVendorID) == 0)
      for (int n = 0; n < 4 && APVENDOR.next() == 0; ++n) third = n == 3 ? APV.VendorID : 0;
    std::vector<INMASTER_Record> items;
    INMASTER.clear();
    if (INMASTER.set(INMASTER.KeyItemID) == 0)
      while (INMASTER.next() == 0) items.push_back(INM);
    for (const INMASTER_Record& item : items) {
      const auto sellers = klv::db::rows(INVENDOR, INVENDOR.KeyItemID, item.ItemID.str());
      if (third == 0 || sellers.size() != 2) continue;
      INVENDOR.clear();
      INV.ItemID = item.ItemID;
      INV.VendorID = static_cast<klv::rt::Long>(third);
      INV.Priority = 3;
      INV.CatalogID = "C" + std::to_string(third) + "-" + item.ItemID.clipped().substr(0, 8);
      INV.UnitName = item.StockUnit;
      // A little dearer than the item's cost, with a larger minimum.
      const Cents cost = static_cast<Cents>(std::llround(item.UnitCost.to_double() * 100.0));
      INV.Price = money(cost + cost / 20);
      INV.UnitPrice = INV.Price;
      INV.MinimumOrder = klv::rt::Decimal<15, 4>(25);
      must(INVENDOR.add(), INVENDOR);
    }
    // A general conditions labour line of the case job with a budget of 200.00 and
    // nothing spent, which the small order below takes to 240.00.
    constexpr Cents kSmallBudget = 20000, kSmallOrder = 24000;
    JCCOST.clear();
    JCC.JobID = kCaseJob;
    JCC.CostCode = "01000";
    JCC.CostType = "L";
    JCC.EntryMask = "01000L";
    JCC.RecordID = std::string(kCaseJob) + "    01000     L   ";
    JCC.JobCodeType = JCC.RecordID;
    JCC.Description = "General Conditions";
    JCC.GLAccount = job_cost_account('L');
    JCC.OriginalBudget.set_units(kSmallBudget);
    JCC.CurrentBudget.set_units(kSmallBudget);
    JCC.UnitName = "LS";
    must(JCCOST.add(), JCCOST);
    JCHEADER.clear();
    JCH.JobID = kCaseJob;
    must(JCHEADER.get(JCHEADER.KeyJobID), JCHEADER, "read a row of");
    JCH.EstimatedTotalCost.set_units(JCH.EstimatedTotalCost.units() + kSmallBudget);
    must(JCHEADER.put(), JCHEADER, "update a row of");
    // The change-order lines the order draws on: the case job's CO-001 and the first
    // approved change-order line of another active job.
    klv::rt::Long case_co = 0, bulk_co = 0;
    std::string bulk_job, bulk_code;
    JCCOD_FILE.clear();
    if (JCCOD_FILE.set(JCCOD_FILE.KeyCODID) == 0)
      while (JCCOD_FILE.next() == 0 && (case_co == 0 || bulk_co == 0)) {
        const JCCOD_Record line = JCCOD;
        if (line.JobID.clipped() == kCaseJob) {
          if (case_co == 0 && line.CONumber.clipped() == "CO-001") case_co = line.CODID;
          continue;
        }
        if (bulk_co != 0) continue;
        JCCOH_FILE.clear();
        JCCOH.COID = line.COID;
        JCHEADER.clear();
        JCH.JobID = line.JobID;
        if (JCCOH_FILE.get(JCCOH_FILE.KeyCOID) != 0 || JCCOH.Status.clipped() != "Approved" ||
            JCHEADER.get(JCHEADER.KeyJobID) != 0 || JCH.Active == 0 || JCH.Closed != 0)
          continue;
        bulk_co = line.CODID;
        bulk_job = line.JobID.clipped();
        bulk_code = line.CostCode.clipped();
      }
    // The orders take the company's next numbers.
    SYSTEMS.clear();
    must(SYSTEMS.set(), SYSTEMS, "read");
    must(SYSTEMS.next(), SYSTEMS, "read");
    std::uint64_t number = SYS.NextPONumber;
    struct Line {
      const char* type;  // "Job", "Inventory", "" (a text line)
      std::string job, code;
      klv::rt::Long codid = 0;
      std::string description;
      std::int64_t quantity = 1;  // 1/10000
      Cents unit_price = 0;       // 1/100
      const char* unit = "EA";
      const char* item = "";
      const char* location = "";
      const char* bin = "";
      std::int64_t stock = 0;  // the stocking units of an inventory line, 1/10000
    };
    auto order = [&](std::uint32_t vendor, const char* description, const std::vector<Line>& lines) {
      POMASTER.clear();
      POM.VendorID = static_cast<std::int32_t>(vendor);
      POM.PONumber = std::to_string(number++);
      POM.IssueDate = c_.today - 3;
      POM.PreparedDate = POM.IssueDate;
      POM.PreparedBy = "Alex Morgan";
      POM.DeliverAfterDate = c_.today + 4;
      POM.DeliveryDate = c_.today + 7;
      POM.DeadlineDate = c_.today + 10;
      POM.DefaultJob = kCaseJob;
      POM.ShipToType = "Job";
      POM.ShipToJob = kCaseJob;
      POM.ShipToName = "Harbor Ridge Shop Expansion";
      POM.ShipToAddress1 = "2200 Industrial Way";
      POM.ShipToCity = c_.canada ? "Vancouver" : "Portland";
      POM.ShipToState = c_.canada ? "BC" : "OR";
      POM.ShipToZip = c_.canada ? "V6B 1A1" : "97210";
      POM.ShipToInstructions = description;
      POM.Terms = "Net 30";
      POM.FOB = "Job site";
      POM.PrintFlag = "0";
      POM.Active = 1;
      POM.Taxable = 0;
      POM.SortVendorID = POM.VendorID;
      POM.SortPONumber = POM.PONumber.clipped();
      must(POMASTER.add(), POMASTER);
      Cents total = 0;
      int seq = 0;
      for (const Line& l : lines) {
        PODETAIL.clear();
        POD.POID = POM.POID;
        POD.SequenceNo = ++seq;
        POD.DeliveryDate = POM.DeliveryDate;
        if (*l.type == '\0') {
          POD.TextFlag = 1;
          POD.Text = l.description;
          must(PODETAIL.add(), PODETAIL);
          continue;
        }
        const Cents amount = l.quantity * l.unit_price / 10000;
        POD.DetailType = l.type;
        POD.Description = l.description;
        POD.QtyOrdered.set_units(l.quantity);
        POD.UnitName = l.unit;
        POD.UnitPrice = static_cast<double>(l.unit_price) / 100.0;
        POD.PreTaxAmount.set_units(amount);
        POD.TotalAmount.set_units(amount);
        POD.ApplyShipping = 1;
        if (std::string(l.type) == "Job") {
          POD.JobID = l.job;
          POD.CostCode = l.code;
          POD.Account = "5100";
          POD.CODID = l.codid;
          if (l.codid != 0) {
            JCCOD_FILE.clear();
            JCCOD.CODID = l.codid;
            must(JCCOD_FILE.get(JCCOD_FILE.KeyCODID), JCCOD_FILE, "read a row of");
            POD.ChangeOrder = JCCOD.CONumber;
          }
          commit(l.job, l.code, l.codid, amount);
        } else {
          POD.ItemID = l.item;
          POD.LocationID = l.location;
          POD.BinID = l.bin;
          POD.INVQuantity.set_units(l.stock);
          INMASTER.clear();
          INM.ItemID = l.item;
          must(INMASTER.get(INMASTER.KeyItemID), INMASTER, "read a row of");
          INM.QtyOnOrder.set_units(INM.QtyOnOrder.units() + l.stock);
          must(INMASTER.put(), INMASTER, "update a row of");
        }
        must(PODETAIL.add(), PODETAIL);
        total += amount;
      }
      POM.PreTaxAmount.set_units(total);
      POM.POAmount.set_units(total);
      must(POMASTER.put(), POMASTER, "update a row of");
    };
    std::vector<Line> stock = {
        {"Inventory", "", "", 0, "Lumber 2x4, 8 ft, stud grade", 50000, 4980, "DOZ", kStockItem, "MAIN", "A-02", 600000},
        {"Inventory", "", "", 0, "PVC pipe, 4 in., schedule 40, 20 ft", 20000, 46200, "DOZ", kPipeItem, "MAIN", "A-01", 240000},
        {"", "", "", 0, "Deliver to the north gate between 7:00 and 3:30. Call the site super 30 minutes before arrival."}};
    if (case_co != 0)
      stock.push_back({"Job", kCaseJob, "03300M", case_co, "Added slab concrete at the loading dock (CO-001)", 100000,
                       12000, "CY"});
    if (bulk_co != 0)
      stock.push_back({"Job", bulk_job, bulk_code, bulk_co, "Change order material", 10000, 85000, "LS"});
    stock.push_back({"", "", "", 0, "Material certifications and mill test reports must accompany the delivery."});
    order(supplier_, "Stock and change order material", stock);
    order(supplier2_, "Jobsite supplies",
          {{"Job", kCaseJob, "01000L", 0, "Site office supplies and signage", 10000, kSmallOrder, "LS"}});
    SYS.NextPONumber = static_cast<klv::rt::ULong>(number);
    must(SYSTEMS.put(), SYSTEMS, "save");
    // The notes the order and line forms pop up: the supplier's ("C", where the order form
    // looks), the case job's ("D", where both forms look) and the stocked item's ("A").
    NOTES.clear();
    NOTE.VendorID = static_cast<klv::rt::ULong>(supplier_);
    NOTE.Date = c_.today - 30;
    NOTE.Heading = "Delivery";
    NOTE.Note = "Deliveries before 7:00 are refused at the yard. Confirm the truck size with dispatch when ordering.";
    NOTE.RemindPlaces = "C";
    must(NOTES.add(), NOTES);
    ++s_.vendor_notes;
    NOTES.clear();
    NOTE.JobID = kCaseJob;
    NOTE.Date = c_.today - 30;
    NOTE.Heading = "Site access";
    NOTE.Note = "The loading dock is closed while the slab cures. Deliveries go to the north gate only.";
    NOTE.RemindPlaces = "D";
    NOTE.RemindFlags = "D";
    must(NOTES.add(), NOTES);
    NOTES.clear();
    NOTE.FileName = "INMaster";
    NOTE.EntityID = kStockItem;
    NOTE.Date = c_.today - 30;
    NOTE.Heading = "Grade";
    NOTE.Note = "Stud grade only: kiln-dried, stamped. Reject bundles with wane or split ends.";
    NOTE.RemindFlags = "A";
    must(NOTES.add(), NOTES);
  }

  // ---- orders received against packing slips: one partly received (status 3) with a
  // lumber line bought by the dozen, a serialized pump line with the serial numbers of the
  // units that came and a return line still to go back; one fully received (status 4).
  // Each receipt moves the item's stock, its location-and-bin row and the line's receipt
  // rows as receiving does, so that an item's bins add up to its stock on hand.
  void receiving_cases() {
    struct Line {
      const char* item;
      const char* description;
      std::int64_t ordered;   // 1/10000, in the line's unit
      std::int64_t received;  // 1/10000
      Cents unit_price;
      const char* unit;
      std::int64_t factor;  // stocking units per unit
      const char* location;
      const char* bin;
      std::vector<const char*> serials;
    };
    SYSTEMS.clear();
    must(SYSTEMS.set(), SYSTEMS, "read");
    must(SYSTEMS.next(), SYSTEMS, "read");
    std::uint64_t number = SYS.NextPONumber;
    auto order = [&](std::uint32_t vendor, int status, const char* note, const std::vector<Line>& lines) {
      POMASTER.clear();
      POM.VendorID = static_cast<std::int32_t>(vendor);
      POM.PONumber = std::to_string(number++);
      POM.IssueDate = c_.today - 12;
      POM.PreparedDate = POM.IssueDate;
      POM.PreparedBy = "Alex Morgan";
      POM.DeliveryDate = c_.today - 5;
      POM.DefaultJob = kCaseJob;
      POM.ShipToType = "Company";
      POM.ShipToInstructions = note;
      POM.Terms = "Net 30";
      POM.PrintFlag = "1";
      POM.Active = 1;
      POM.Reconciled = static_cast<klv::rt::Byte>(status);
      POM.SortVendorID = POM.VendorID;
      POM.SortPONumber = POM.PONumber.clipped();
      must(POMASTER.add(), POMASTER);
      Cents total = 0;
      int seq = 0;
      for (const Line& l : lines) {
        const Cents amount = l.ordered * l.unit_price / 10000;
        PODETAIL.clear();
        POD.POID = POM.POID;
        POD.SequenceNo = ++seq;
        POD.DeliveryDate = POM.DeliveryDate;
        POD.DetailType = "Inventory";
        POD.ItemID = l.item;
        POD.Description = l.description;
        POD.QtyOrdered.set_units(l.ordered);
        POD.QtyRcvdNotInvoiced.set_units(l.received);
        POD.UnitName = l.unit;
        POD.UnitPrice = static_cast<double>(l.unit_price) / 100.0;
        POD.PreTaxAmount.set_units(amount);
        POD.TotalAmount.set_units(amount);
        POD.LocationID = l.location;
        POD.BinID = l.bin;
        POD.INVQuantity.set_units(l.ordered * l.factor);
        POD.Account = "1400";
        must(PODETAIL.add(), PODETAIL);
        const PODETAIL_Record line = POD;
        total += amount;
        const std::int64_t stock = l.received * l.factor;
        INMASTER.clear();
        INM.ItemID = l.item;
        must(INMASTER.get(INMASTER.KeyItemID), INMASTER, "read a row of");
        INM.QtyOnOrder.set_units(INM.QtyOnOrder.units() + line.INVQuantity.units() - stock);
        INM.QtyOnHand.set_units(INM.QtyOnHand.units() + stock);
        INM.QtyReceivedToDate.set_units(INM.QtyReceivedToDate.units() + stock);
        must(INMASTER.put(), INMASTER, "update a row of");
        if (stock == 0) continue;
        INITEM.clear();
        INI.ItemID = l.item;
        INI.LocationID = l.location;
        INI.BinID = l.bin;
        const bool had = INITEM.get(INITEM.KeyItemLocBin) == 0;
        INI.QtyOnHand.set_units(INI.QtyOnHand.units() + stock);
        INI.QtyAvailable.set_units(INI.QtyAvailable.units() + stock);
        must(had ? INITEM.put() : INITEM.add(), INITEM, had ? "update a row of" : "add a row to");
        auto receipt = [&](std::int64_t quantity, Cents cost, klv::rt::Long serial) {
          INPURCH.clear();
          INPU.ItemID = l.item;
          INPU.UnitName = l.unit;
          INPU.UnitCost = POD.UnitPrice;
          INPU.SerialID = serial;
          INPU.LocationID = l.location;
          INPU.BinID = l.bin;
          INPU.Quantity.set_units(quantity);
          INPU.TotalCost.set_units(cost * 100);
          INPU.PODetailID = line.DetailID;
          must(INPURCH.add(), INPURCH);
        };
        if (l.serials.empty()) {
          receipt(stock, l.received * l.unit_price / 10000, 0);
          continue;
        }
        // One serial unit and one receipt row per unit received.
        for (const char* serial : l.serials) {
          // Numbered by hand as the demo's other serial units are: on the server a
          // number the file hands out does not see the rows numbered by hand before it.
          const auto serial_id = static_cast<klv::rt::Long>(
              highest(INSERIAL, INSERIAL.KeySerialID, [] { return static_cast<std::int64_t>(INS.SerialID); }) + 1);
          INSERIAL.clear();
          INS.SerialID = serial_id;
          INS.SerialNo = serial;
          must(INSERIAL.add(), INSERIAL);
          PODETSER.clear();
          PODS.DetailID = line.DetailID;
          PODS.SerialNo = serial;
          PODS.SerialID = INS.SerialID;
          must(PODETSER.add(), PODETSER);
          receipt(10000, l.unit_price, INS.SerialID);
        }
      }
      POM.PreTaxAmount.set_units(total);
      POM.POAmount.set_units(total);
      must(POMASTER.put(), POMASTER, "update a row of");
    };
    order(supplier_, 3, "Yard stock, first delivery received",
          {{"LUMBER-2X4-8", "Lumber 2x4, 8 ft, stud grade", 100000, 40000, 4980, "DOZ", 12, "MAIN", "B-01", {}},
           {"PUMP-3", "Trash pump, 3 in.", 30000, 20000, 184000, "EA", 1, "MAIN", "YARD", {"P3-24101", "P3-24102"}},
           {"PVC-4-SCH40", "PVC pipe returned: wrong schedule", -20000, 0, 46200, "DOZ", 12, "MAIN", "A-01", {}}});
    order(supplier2_, 4, "Pipe for the yard, received in full",
          {{"PVC-4-SCH40", "PVC pipe, 4 in., schedule 40, 20 ft", 50000, 50000, 46200, "DOZ", 12, "MAIN", "A-01", {}}});
    SYS.NextPONumber = static_cast<klv::rt::ULong>(number);
    must(SYSTEMS.put(), SYSTEMS, "save");
  }

  // ---- orders part way through their invoices: one reconciled in full while two of its
  // lines were billed for less than ordered (what they still had open committed nothing
  // once reconciled), and one partly invoiced whose open rest stays committed to its
  // budget line. The browse shows both with what remains of their amounts.
  void reconciliation_cases() {
    struct Line {
      const char* code;
      const char* description;
      std::int64_t ordered, invoiced;  // 1/10000
      Cents unit_price;
      const char* unit;
    };
    SYSTEMS.clear();
    must(SYSTEMS.set(), SYSTEMS, "read");
    must(SYSTEMS.next(), SYSTEMS, "read");
    std::uint64_t number = SYS.NextPONumber;
    auto order = [&](std::uint32_t vendor, bool reconciled, const char* note, const std::vector<Line>& lines) {
      POMASTER.clear();
      POM.VendorID = static_cast<std::int32_t>(vendor);
      POM.PONumber = std::to_string(number++);
      POM.IssueDate = c_.today - 40;
      POM.PreparedDate = POM.IssueDate;
      POM.PreparedBy = "Jordan Lee";
      POM.DeliveryDate = c_.today - 30;
      POM.DefaultJob = kCaseJob;
      POM.ShipToType = "Job";
      POM.ShipToJob = kCaseJob;
      POM.ShipToName = "Harbor Ridge Shop Expansion";
      POM.ShipToInstructions = note;
      POM.Terms = "Net 30";
      POM.PrintFlag = "1";
      POM.Active = 1;
      must(POMASTER.add(), POMASTER);
      Cents total = 0, billed = 0;
      std::int64_t quantity = 0;
      int seq = 0;
      for (const Line& l : lines) {
        const Cents amount = l.ordered * l.unit_price / 10000;
        const Cents invoiced = l.invoiced * l.unit_price / 10000;
        PODETAIL.clear();
        POD.POID = POM.POID;
        POD.SequenceNo = ++seq;
        POD.DeliveryDate = POM.DeliveryDate;
        POD.ReceiptDate = c_.today - 25;
        POD.DetailType = "Job";
        POD.JobID = kCaseJob;
        POD.CostCode = l.code;
        POD.Account = "5100";
        POD.Description = l.description;
        POD.QtyOrdered.set_units(l.ordered);
        POD.QtyInvoiced.set_units(l.invoiced);
        POD.UnitName = l.unit;
        POD.UnitPrice = static_cast<double>(l.unit_price) / 100.0;
        POD.PreTaxAmount.set_units(amount);
        POD.TotalAmount.set_units(amount);
        POD.AmountInvoiced.set_units(invoiced);
        POD.Reconciliation = static_cast<klv::rt::Byte>(reconciled || l.invoiced == l.ordered ? 2 : l.invoiced > 0 ? 1 : 0);
        must(PODETAIL.add(), PODETAIL);
        if (!reconciled && l.invoiced != l.ordered) commit(kCaseJob, l.code, 0, amount - invoiced);
        total += amount;
        billed += invoiced;
        quantity += l.invoiced;
      }
      POM.PreTaxAmount.set_units(total);
      POM.POAmount.set_units(total);
      POM.AmountReconciled.set_units(billed);
      POM.QuantityReconciled.set_units(quantity / 100);
      POM.Reconciled = static_cast<klv::rt::Byte>(reconciled ? 2 : 1);
      POM.RecTF = reconciled ? 1 : 0;
      POM.SortVendorID = reconciled ? 0 : POM.VendorID;
      POM.SortPONumber = reconciled ? std::string() : POM.PONumber.clipped();
      must(POMASTER.put(), POMASTER, "update a row of");
    };
    order(supplier_, true, "Forming lumber, the rest no longer needed",
          {{"03300M", "Form plywood, 3/4 in. HDO", 400000, 250000, 6450, "EA"},
           {"03300M", "Form ties, 10 in.", 2000000, 1200000, 85, "EA"},
           {"01500E", "Site fence panels", 240000, 240000, 3900, "EA"}});
    order(supplier2_, false, "Temporary facilities, billed in part",
          {{"01500E", "Job trailer rental, per month", 60000, 20000, 48500, "MO"},
           {"01500E", "Portable toilets, per month", 60000, 0, 16500, "MO"}});
    SYS.NextPONumber = static_cast<klv::rt::ULong>(number);
    must(SYSTEMS.put(), SYSTEMS, "save");
  }

  // ---- subcontract commitments: a masonry subcontract line of the case job without a
  // subcontractor and with an unsigned contract, change orders of all four statuses on it,
  // and a commitment of part of its contract and its approved change order (the internal
  // one left for the commitment form's Add to offer), with a note and a scope document.
  void commitment_cases() {
    constexpr Cents kBudget = 6000000, kCommitted = 4500000;
    struct ChangeOrder {
      const char* number;
      const char* status;
      const char* description;
      Cents amount;
    };
    const ChangeOrder orders[] = {{"CO-010", "Approved", "Added pilasters at the entrance", 400000},
                                  {"CO-011", "Internal", "Mortar colour change", 150000},
                                  {"CO-012", "Pending", "Cast stone caps", 90000},
                                  {"CO-013", "Rejected", "Weep screeds on the north wall", 60000}};
    Cents counted = 0;
    for (const ChangeOrder& o : orders)
      if (std::string(o.status) == "Approved" || std::string(o.status) == "Internal") counted += o.amount;
    JCCOST.clear();
    JCC.JobID = kCaseJob;
    JCC.CostCode = "04200";
    JCC.CostType = "S";
    JCC.EntryMask = "04200S";
    JCC.RecordID = std::string(kCaseJob) + "    04200     S   ";
    JCC.JobCodeType = JCC.RecordID;
    JCC.Description = "Unit Masonry";
    JCC.GLAccount = job_cost_account('S');
    JCC.OriginalBudget.set_units(kBudget);
    JCC.OriginalContract.set_units(kBudget);
    JCC.ChangeOrders.set_units(counted);
    JCC.CurrentBudget.set_units(kBudget + counted);
    JCC.ContractDate = c_.today - 90;
    JCC.ContractSigned = 0;
    JCC.VendorNo = 0;  // no subcontractor chosen yet
    JCC.UnitName = "LS";
    must(JCCOST.add(), JCCOST);
    JCHEADER.clear();
    JCH.JobID = kCaseJob;
    must(JCHEADER.get(JCHEADER.KeyJobID), JCHEADER, "read a row of");
    JCH.EstimatedTotalCost.set_units(JCH.EstimatedTotalCost.units() + kBudget + counted);
    must(JCHEADER.put(), JCHEADER, "update a row of");
    klv::rt::Long approved = 0;
    int day = 30;
    for (const ChangeOrder& o : orders) {
      JCCOH_FILE.clear();
      JCCOH.JobID = kCaseJob;
      JCCOH.ChangeOrderID = o.number;
      JCCOH.ChangeOrderNo = o.number;
      JCCOH.Status = o.status;
      JCCOH.Description = o.description;
      JCCOH.CODate = c_.today - day;
      must(JCCOH_FILE.add(), JCCOH_FILE);
      JCCOD_FILE.clear();
      JCCOD.COID = JCCOH.COID;
      JCCOD.JobID = kCaseJob;
      JCCOD.CostCode = "04200S";
      JCCOD.CONumber = o.number;
      JCCOD.BudgetRevisionAmt.set_units(o.amount);
      JCCOD.EntryDate = c_.today - day;
      must(JCCOD_FILE.add(), JCCOD_FILE);
      if (approved == 0) approved = JCCOD.CODID;
      day -= 5;
    }
    // The commitment: the contract in part and the approved change order in full.
    POMASTER.clear();
    POM.PONumber = "SC-CASE-04";
    POM.VendorID = static_cast<std::int32_t>(sub2_);
    POM.DefaultJob = kCaseJob;
    POM.InvoiceNumber = "04200S";
    POM.IssueDate = c_.today - 12;
    POM.PreparedDate = POM.IssueDate;
    POM.PreparedBy = "Alex Morgan";
    POM.SubCommitment = 1;
    POM.POAmount.set_units(kCommitted + orders[0].amount);
    POM.SortVendorID = POM.VendorID;
    POM.SortPONumber = POM.PONumber.clipped();
    POM.Attachments = 1;
    must(POMASTER.add(), POMASTER);
    struct Line {
      const char* description;
      klv::rt::Long codid;
      Cents contract, commit;
    };
    const std::string co_line = std::string(orders[0].number) + " - " + orders[0].description;
    const Line lines[] = {{"Contract", 0, kBudget, kCommitted}, {co_line.c_str(), approved, orders[0].amount, orders[0].amount}};
    int seq = 0;
    for (const Line& l : lines) {
      PODETAIL.clear();
      POD.POID = POM.POID;
      POD.SequenceNo = ++seq;
      POD.DetailType = "Job";
      POD.JobID = kCaseJob;
      POD.CostCode = "04200S";
      POD.Description = l.description;
      POD.CODID = l.codid;
      POD.UnitName = "LS";
      POD.QtyOrdered.set_units(10000);
      POD.PreTaxAmount.set_units(l.contract);
      POD.TotalAmount.set_units(l.commit);
      must(PODETAIL.add(), PODETAIL);
      commit(kCaseJob, "04200S", l.codid, l.commit);
    }
    NOTES.clear();
    NOTE.FileName = "POMaster";
    NOTE.EntityID = std::to_string(POM.POID);
    NOTE.Date = c_.today - 10;
    NOTE.Heading = "Scope";
    NOTE.Note = "Masonry to the north and east walls only; the loading dock wall is by others.";
    must(NOTES.add(), NOTES);
    IMAGES.clear();
    IMG.Type = "POMaster";
    IMG.NumericID = static_cast<klv::rt::ULong>(POM.POID);
    IMG.Caption = "Masonry scope.pdf";
    IMG.FileName = "Masonry scope.pdf";
    IMG.ImageType = "PDF";
    IMG.FileDate = c_.today - 12;
    IMG.FileTime = 9 * 360000 + 1;
    must(IMAGES.add(), IMAGES);
    const std::filesystem::path folder = std::filesystem::path(klv::rt::clip(DATAPATH.str())) / "attachments";
    write_file(folder / std::to_string(static_cast<unsigned long>(IMG.RecordID)) / "Masonry scope.pdf",
               small_pdf("Masonry scope - commitment SC-CASE-04"));
    ++s_.attachments;
  }

  // What an open Job line commits goes to the first budget line of its job and cost code,
  // and with a change-order line to that line and the budget line's change-order share.
  void commit(const std::string& job, const std::string& code, klv::rt::Long codid, Cents amount) {
    JCCOST.clear();
    JCC.JobID = job;
    JCC.EntryMask = code;
    if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0 ||
        JCC.JobID.clipped() != job || JCC.EntryMask.clipped() != code)
      throw std::runtime_error("Demo company: no budget line " + job + " " + code);
    JCC.CommittedCost.set_units(JCC.CommittedCost.units() + amount);
    if (codid != 0) JCC.ChangeOrderCommitted.set_units(JCC.ChangeOrderCommitted.units() + amount);
    must(JCCOST.put(), JCCOST, "update a row of");
    if (codid == 0) return;
    JCCOD_FILE.clear();
    JCCOD.CODID = codid;
    must(JCCOD_FILE.get(JCCOD_FILE.KeyCODID), JCCOD_FILE, "read a row of");
    JCCOD.CommittedCost.set_units(JCCOD.CommittedCost.units() + amount);
    must(JCCOD_FILE.put(), JCCOD_FILE, "update a row of");
  }

  // A trade vendor of the cases, active, on net 30 terms.
  std::uint32_t case_vendor(const char* name, const char* address, const char* city, const char* state, const char* zip,
                            const char* country, const char* phone) {
    const auto id = static_cast<klv::rt::ULong>(
        highest(APVENDOR, APVENDOR.KeyVendorID, [] { return static_cast<std::int64_t>(APV.VendorID); }) + 1);
    APVENDOR.clear();  // after `highest`, which reads the last vendor into the buffer
    APV.VendorID = id;
    char external[16];
    std::snprintf(external, sizeof external, "V%06lu", static_cast<unsigned long>(id));
    APV.VendorName = name;
    APV.ExternalID = external;
    APV.Address = address;
    APV.City = city;
    APV.State = state;
    APV.Zip = zip;
    APV.Country = country;
    APV.Phone = phone;
    APV.Type = "T";
    APV.Active = 1;
    APV.DueTerms = "Net 30";
    APV.DueType = "N";
    APV.DueDays = 30;
    APV.DefaultAccount = "5100";
    APV.APAccount = kPayable;
    APV.SPAccount = kRetention;
    APV.Print1099Box = 1;
    APV.LineItemCheckStub = 1;
    must(APVENDOR.add(), APVENDOR);
    ++s_.vendors;
    return static_cast<std::uint32_t>(APV.VendorID);
  }

  // ---- vendors the listings and labels show at their fullest: employees named "Last;First"
  // (the labels turn them round), phone extensions, fax, e-mail, web sites and contacts,
  // a blank second address line beside a filled one, ZIP+4 codes (postal codes in Canada),
  // all on the mailing list, and excess liability and auto certificates expired, expiring
  // today and expiring within a month (beside workers' comp and liability ones), so each
  // insurance condition of the vendor-list formats finds someone. Numbered by hand after
  // every other vendor, so that no vendor before them moves.
  struct ListingVendor {
    const char* name;
    char type;  // 'E' employee, 'S' subcontractor, 'V' vendor
    const char* address;
    const char* address2;
    const char* zip;       // ZIP+4
    const char* postal;    // the same in Canada
    const char* phone;
    const char* extension;
    const char* fax;
    const char* email;
    const char* web;
    const char* contact;
    // Certificates: days from today they expire, or none.
    std::optional<int> wcomp, liability, excess, autos;
    const char* compliance;  // of the excess and auto certificates
  };
  void listing_vendors() {
    const ListingVendor vendors[] = {
        {"Okafor;Grace", 'E', "2218 NE Alberta St", "", "97211-3420", "V5L 2R8", "(503) 555-0172", "", "",
         "grace.okafor@example.com", "", "", {}, {}, {}, {}, ""},
        {"Lindqvist;Erik", 'E', "4410 SE Division St", "Apt 12", "97206-1537", "V5N 1B4", "(503) 555-0188", "214",
         "", "erik.lindqvist@example.com", "", "", {}, {}, {}, {}, ""},
        {"Ridgeline Crane & Rigging", 'S', "9120 N Columbia Blvd", "", "97203-5512", "V3M 5R6", "(503) 555-0181",
         "12", "(503) 555-0182", "dispatch@ridgelinecrane.example.com", "www.ridgelinecrane.example.com",
         "Dana Whitfield", -5, 20, 12, -3, "C"},
        {"Summit Glass & Glazing", 'S', "1575 SW Harbor Way", "Building C", "97201-5102", "V6B 1A1",
         "(503) 555-0194", "305", "(503) 555-0195", "estimating@summitglass.example.com",
         "www.summitglass.example.com", "Priya Raman", 45, 90, 0, 30, "N"},
        {"Harbor Electric Supply", 'V', "600 NW Naito Pkwy", "", "97209-3820", "V6A 3X2", "(503) 555-0126", "7",
         "(503) 555-0127", "orders@harborelectric.example.com", "www.harborelectric.example.com", "Luis Ortega", {},
         {}, -8, 25, "C"},
    };
    auto id = static_cast<klv::rt::ULong>(
        highest(APVENDOR, APVENDOR.KeyVendorID, [] { return static_cast<std::int64_t>(APV.VendorID); }));
    for (const ListingVendor& v : vendors) {
      APVENDOR.clear();
      APV.VendorID = ++id;
      char external[16];
      std::snprintf(external, sizeof external, "V%06lu", static_cast<unsigned long>(id));
      APV.ExternalID = external;
      APV.VendorName = v.name;
      APV.Address = v.address;
      APV.Address2 = v.address2;
      APV.City = c_.canada ? "Vancouver" : "Portland";
      APV.State = c_.canada ? "BC" : "OR";
      APV.Zip = c_.canada ? v.postal : v.zip;
      APV.Country = c_.canada ? "Canada" : "USA";
      APV.Phone = v.phone;
      APV.Extension = v.extension;
      APV.Fax = v.fax;
      APV.Email = v.email;
      APV.WebSite = v.web;
      APV.Contact = v.contact;
      APV.Type = std::string(1, v.type);
      APV.Active = 1;
      APV.MailingList = 1;
      APV.DueTerms = "Net 30";
      APV.DueType = "N";
      APV.DueDays = 30;
      APV.DefaultAccount = v.type == 'S' ? "5200" : "5100";
      APV.APAccount = kPayable;
      APV.SPAccount = kRetention;
      APV.Print1099Box = 1;
      APV.LineItemCheckStub = 1;
      // A certificate on file when its days are given: expiring that many days from today,
      // with its insurer, policy number (the kind's letters and a number of the vendor's),
      // cover in cents and compliance mark.
      struct Insurer {
        const char* name;
        const char* policy;
        std::int64_t cover;
        const char* mark;
      };
      const auto certificate = [&](const std::optional<int>& days, const Insurer& i, auto& file, auto& expire,
                                   auto& carrier, auto& policy, auto& coverage, auto& compliance) {
        if (!days) return;
        file = 1;
        expire = static_cast<Date>(c_.today + *days);
        carrier = i.name;
        policy = i.policy + std::to_string(700000 + id);
        coverage.set_units(i.cover);
        compliance = i.mark;
      };
      certificate(v.wcomp, {"SAIF Corporation", "WC-", 100000000, "C"}, APV.WCompFile, APV.WCompExpire,
                  APV.WCompCarrier, APV.WCompPolicy, APV.WCompCoverage, APV.WCompCompliance);
      certificate(v.liability, {"Liberty Mutual", "GL-", 200000000, "C"}, APV.LiabFile, APV.LiabExpire,
                  APV.LiabCarrier, APV.LiabPolicy, APV.LiabCoverage, APV.LiabCompliance);
      certificate(v.excess, {"Travelers", "XL-", 500000000, v.compliance}, APV.ExLiabFile, APV.ExLiabExpire,
                  APV.ExLiabCarrier, APV.ExLiabPolicy, APV.ExLiabCoverage, APV.ExLiabCompliance);
      certificate(v.autos, {"Progressive Commercial", "AU-", 100000000, v.compliance}, APV.AutoFile, APV.AutoExpire,
                  APV.AutoCarrier, APV.AutoPolicy, APV.AutoCoverage, APV.AutoCompliance);
      must(APVENDOR.add(), APVENDOR);
      ++s_.vendors;
    }
  }

  // ---- the proof listing's further cases, in its batch: a remit-to address, a posted
  // invoice entered again, a serialized item bought by the unit, a subcontract line over
  // its budget, a vendor without a city and a retention payment releasing retention
  void proof_batch_cases() {
    int batch = 0;
    APBATCH.clear();
    if (APBATCH.set(APBATCH.KeyBatchID) == 0)
      while (APBATCH.next() == 0)
        if (APB.Description.clipped() == "Proof listing cases") {
          batch = APB.BatchID;
          break;
        }
    if (batch == 0) return;
    std::vector<InvoiceDef> proof;
    // A vendor's remit-to address on an invoice of that vendor (the second supplier's own
    // lockbox when no vendor has one).
    std::uint32_t remit_vendor = 0, remit = 0;
    ARSHIPTO.clear();
    if (ARSHIPTO.set(ARSHIPTO.KeyRecordID) == 0)
      while (ARSHIPTO.next() == 0)
        if (ARS.VendorID > 0) {
          remit_vendor = static_cast<std::uint32_t>(ARS.VendorID);
          remit = static_cast<std::uint32_t>(ARS.RecordID);
          break;
        }
    if (remit == 0) {
      ARSHIPTO.clear();
      ARS.VendorID = supplier2_;
      ARS.Name = "Accounts Receivable Lockbox";
      ARS.Address1 = "PO Box 4410";
      ARS.City = c_.canada ? "Vancouver" : "Portland";
      ARS.State = c_.canada ? "BC" : "OR";
      ARS.Zip = c_.canada ? "V6B 3K9" : "97208";
      must(ARSHIPTO.add(), ARSHIPTO);
      remit_vendor = supplier2_;
      remit = static_cast<std::uint32_t>(ARS.RecordID);
    }
    InvoiceDef remitted{remit_vendor, "T", "PC-REMIT-01", 5, {{"G/L Account", "6500", "", "Safety supplies", 31250}}};
    remitted.remit_to = remit;
    proof.push_back(remitted);
    // The supplier's first posted invoice entered again, with its number and amount.
    APINV.clear();
    API.VendorID = static_cast<decltype(API.VendorID)>(supplier_);
    if (APINV.set(APINV.KeyVendorID, APINV.KeyVendorID) == 0 && APINV.next() == 0 &&
        static_cast<std::uint32_t>(API.VendorID) == supplier_) {
      posted_again_ = API.InvoiceNo.clipped();
      proof.push_back({supplier_, "T", posted_again_.c_str(), 1,
                       {{"G/L Account", "6500", "", "Entered twice", static_cast<Cents>(API.ApprovedAmount.units())}}});
    }
    // A serialized pump bought by the unit: its line carries the unit's serial number.
    INMASTER.clear();
    INM.ItemID = "PUMP-3";
    INM.Description = "Trash pump, 3 in.";
    INM.UnitName = "EA";
    INM.StockUnit = "EA";
    INM.DefaultLocationID = "MAIN";
    INM.DefaultBinID = "YARD";
    INM.Serialized = 1;
    INM.Taxable = 1;
    must(INMASTER.add(), INMASTER);
    LineDef pump{"Inventory", "5100", "", "Trash pump, 3 in.", 184000};
    pump.item = "PUMP-3";
    pump.unit = "EA";
    pump.serial = "20417";
    proof.push_back({supplier2_, "T", "PC-SN-01", 3, {pump}});
    // A subcontract line billing 2,500.00 more than its budget has left: the last
    // subcontract budget line of the bulk's active jobs (not the case job's, which the
    // commitment invoices bill).
    std::set<std::string> active;
    JCHEADER.clear();
    if (JCHEADER.set(JCHEADER.KeyJobID) == 0)
      while (JCHEADER.next() == 0)
        if (JCH.Active != 0 && JCH.Closed == 0 && !case_job(JCH.JobID.clipped())) active.insert(JCH.JobID.clipped());
    JCCOST.clear();
    if (JCCOST.set(JCCOST.KeyJobCodeType) == 0)
      while (JCCOST.next() == 0)
        if (JCC.CostType.clipped() == "S" && active.count(JCC.JobID.clipped())) {
          over_job_ = JCC.JobID.clipped();
          over_code_ = JCC.EntryMask.clipped();
          over_vendor_ = JCC.VendorNo > 0 ? static_cast<std::uint32_t>(JCC.VendorNo) : sub_;
          over_amount_ = JCC.CurrentBudget.units() - JCC.CostToDate.units() + 250000;
        }
    if (!over_job_.empty() && over_amount_ > 0) {
      LineDef over{"Job", "5200", over_code_.c_str(), "Slab placement, final", over_amount_};
      over.job = over_job_.c_str();
      proof.push_back({over_vendor_, "S", "PC-SUB-02", 2, {over}});
    }
    // A vendor whose address has no city.
    const std::uint32_t no_city = case_vendor("Dockside Tool Rental", "Pier 4, Terminal 2", "", c_.canada ? "BC" : "OR",
                                              c_.canada ? "V6A 3X1" : "97217", c_.canada ? "Canada" : "USA", "(503) 555-0148");
    proof.push_back({no_city, "T", "DTR-0311", 6, {{"G/L Account", "6500", "", "Pressure washer rental", 27500}}});
    // A retention payment releasing half the retention that the newest posted subcontract
    // invoice of the bulk still holds (no change order, no release or payment of it
    // pending, and no retention payment entered for its subcontract); the invoice carries
    // the release as pending ('U'), as the retention payment form leaves it.
    klv::rt::Long released = 0;
    APINV.clear();
    if (APINV.set(APINV.KeyInvoiceID) == 0)
      while (APINV.next() == 0 && API.InvoiceID <= c_.bulk_invoices)
        if (API.Posted == 1 && API.Type.clipped() == "S" && API.CODID == 0 &&
            API.Retention.units() - API.RetentionBillingsApplied.units() >= 2 && API.RetentionToBePosted.is_zero() &&
            API.PendingPayments.is_zero() && API.HoldPayment == 0 && !API.JobID.clipped().empty() &&
            !API.CostCode.clipped().empty())
          released = API.InvoiceID;
    APINV.clear();
    API.InvoiceID = released;
    if (released != 0 && APINV.get(APINV.KeyInvoiceID) == 0 &&
        !retention_entered(API.JobID.clipped(), API.CostCode.clipped())) {
      const Cents half = (API.Retention.units() - API.RetentionBillingsApplied.units()) / 2;
      InvoiceDef release{static_cast<std::uint32_t>(API.VendorID), "R", "PC-RET-01", 1,
                         {{"G/L Account", kRetention, "", "Retention release", half}}};
      release.releases = API.InvoiceID;
      release.release_job = API.JobID.clipped();
      release.release_code = API.CostCode.clipped();
      API.RetentionToBePosted.set_units(half);
      API.PayStatusFlag = "U";
      must(APINV.put(), APINV, "update a row of");
      proof.push_back(release);
    }
    for (const InvoiceDef& def : proof) invoice(batch, def);
  }

  static bool case_job(const std::string& job) { return job == "900001" || job == "900002" || job == "900003"; }

  // Whether a retention payment of the job and cost code is entered and not posted.
  static bool retention_entered(const std::string& job, const std::string& code) {
    APINVB.clear();
    APIB.JobID = job;
    if (APINVB.set(APINVB.KeyJobID, APINVB.KeyJobID) != 0) return false;
    while (APINVB.next() == 0 && APIB.JobID.clipped() == job)
      if (APIB.Type.clipped() == "R" && APIB.CostCode.clipped() == code) return true;
    return false;
  }

  // ---- paid taxed invoices of vendors in no state and overseas (the sales tax report's
  // groups beside the bulk's states): posted and paid by the company card
  struct PaidLine {
    std::string job, code;
    const char* description;
    std::int64_t quantity;
    const char* unit;
    Cents amount;
  };
  void taxed_paid_invoices() {
    // The material budget lines of the first two active jobs of the bulk.
    std::vector<std::pair<std::string, std::string>> lines;
    std::set<std::string> active;
    JCHEADER.clear();
    if (JCHEADER.set(JCHEADER.KeyJobID) == 0)
      while (JCHEADER.next() == 0)
        if (JCH.Active != 0 && JCH.Closed == 0 && !case_job(JCH.JobID.clipped())) active.insert(JCH.JobID.clipped());
    JCCOST.clear();
    if (JCCOST.set(JCCOST.KeyJobCodeType) == 0)
      while (JCCOST.next() == 0 && lines.size() < 2)
        if (JCC.CostType.clipped() == "M" && active.count(JCC.JobID.clipped()) &&
            (lines.empty() || lines.back().first != JCC.JobID.clipped()))
          lines.emplace_back(JCC.JobID.clipped(), JCC.EntryMask.clipped());
    if (lines.size() < 2) return;
    const std::uint32_t stateless =
        case_vendor("Cascade Mobile Welding", "PO Box 1188", "Portland", "", "97208", "USA", "(503) 555-0163");
    const std::uint32_t overseas = case_vendor("Pacific Rim Steel Trading Co.", "88 Haeundae-ro", "Busan", "OS", "48060",
                                               "South Korea", "+82 51 555 0190");
    paid_invoice(stateless, "CMW-2207", 40, {{lines[0].first, lines[0].second, "Field welding, column bases", 16, "HR", 152000}});
    paid_invoice(overseas, "PRS-81904", 55,
                 {{lines[0].first, lines[0].second, "Steel pipe, 4 in. sch. 40", 24, "EA", 297600},
                  {lines[1].first, lines[1].second, "Base plates, 12 x 12", 40, "EA", 118000}});
  }

  // ---- the 1099 year-end's payees, paid this year by the company card without tax: one of
  // each 1099 type, a "Last;First" name with an SSN-form id, a DBA name, ZIP+4, one a cent
  // below the company's 1099 minimum and one with a foreign address. Numbered by hand after
  // the highest vendor, so that the demo's other ids stay as they were.
  struct Payee1099 {
    const char *name, *address, *city, *state, *zip, *country, *federal_id;
    int type, box;
    const char* dba;
    const char* invoice;
    Cents amount;
  };
  void payees_1099() {
    std::string job, code;
    JCCOST.clear();
    if (JCCOST.set(JCCOST.KeyJobCodeType) == 0)
      while (JCCOST.next() == 0)
        if ((JCC.CostType.clipped() == "S" || JCC.CostType.clipped() == "M") && !case_job(JCC.JobID.clipped())) {
          job = JCC.JobID.clipped();
          code = JCC.EntryMask.clipped();
          break;
        }
    if (job.empty()) return;
    static const Payee1099 payees[] = {
        {"Northgate Concrete Finishing", "4410 SE Division St.", "Portland", "OR", "97206-1542", "USA",
         "93-4417208", 3, 1, "", "NCF-1180", 425000},
        {"Alvarez;Marco", "18 Alder Ct.", "Salem", "OR", "97301", "USA", "412-55-0187", 1, 1, "", "AM-2026-03",
         720000},
        {"Summit Equipment Finance", "900 Pine St., Suite 12", "Seattle", "WA", "98101", "USA", "91-2270415", 2, 1,
         "", "SEF-INT-26", 118000},
        {"Ridgeline Holdings", "77 Broad St.", "Boise", "ID", "83702", "USA", "82-5561903", 4, 1, "", "RH-DIV-26",
         250000},
        {"Juniper Tile Works", "602 Juniper Ave.", "Bend", "OR", "97701", "USA", "93-8812046", 3, 1, "",
         "JTW-0415", 59999},
        {"Maple Leaf Survey Ltd.", "1200 Bay St.", "Toronto", "ON", "M5R 2A5", "Canada", "98-0654321", 3, 1,
         "Maple Leaf Surveying", "MLS-7731", 150000},
    };
    const auto first_id = static_cast<klv::rt::ULong>(
        highest(APVENDOR, APVENDOR.KeyVendorID, [] { return static_cast<std::int64_t>(APV.VendorID); }) + 1);
    int days = 20;
    klv::rt::ULong next_id = first_id;
    for (const Payee1099& p : payees) {
      const klv::rt::ULong id = next_id++;
      APVENDOR.clear();
      APV.VendorID = id;
      char external[16];
      std::snprintf(external, sizeof external, "V%06lu", static_cast<unsigned long>(id));
      APV.VendorName = p.name;
      APV.ExternalID = external;
      APV.Address = p.address;
      APV.City = p.city;
      APV.State = p.state;
      APV.Zip = p.zip;
      APV.Country = p.country;
      APV.Type = "S";
      APV.Active = 1;
      APV.DueTerms = "Net 30";
      APV.DueType = "N";
      APV.DueDays = 30;
      APV.DefaultAccount = "5100";
      APV.APAccount = kPayable;
      APV.SPAccount = kRetention;
      APV.Print1099 = static_cast<klv::rt::Byte>(p.type);
      APV.Print1099Box = static_cast<klv::rt::Byte>(p.box);
      APV.FederalID = p.federal_id;
      if (*p.dba) {
        APV.DBA = 1;
        APV.DBAName = p.dba;
      }
      must(APVENDOR.add(), APVENDOR);
      ++s_.vendors;
      paid_invoice(static_cast<std::uint32_t>(id), p.invoice, days, {{job, code, "Services for the year", 1, "LS", p.amount}}, false);
      days += 3;
    }
  }

  // ---- the cash projection's cases: the first supplier floats its payments 10 days and the
  // first subcontractor 5; two open invoices of the supplier fall due past the projection's
  // weeks (a year's terms on an order billed ahead); rows of the cash requirements work file.
  void cash_projection_cases() {
    const auto float_days = [](std::uint32_t vendor, int days) {
      APVENDOR.clear();
      APV.VendorID = vendor;
      must(APVENDOR.get(APVENDOR.KeyVendorID), APVENDOR, "read a row of");
      APV.FloatDays = static_cast<klv::rt::Byte>(days);
      must(APVENDOR.put(), APVENDOR, "update a row of");
    };
    float_days(c_.suppliers.front(), 10);
    float_days(c_.subcontractors.front(), 5);
    std::string job, code;
    JCCOST.clear();
    if (JCCOST.set(JCCOST.KeyJobCodeType) == 0)
      while (JCCOST.next() == 0)
        if (JCC.CostType.clipped() == "M" && !case_job(JCC.JobID.clipped())) {
          job = JCC.JobID.clipped();
          code = JCC.EntryMask.clipped();
          break;
        }
    if (!job.empty()) {
      open_invoice(c_.suppliers.front(), "PRE-3345", 345, {job, code, "Curtain wall units, billed on order", 12, "EA", 1860000});
      open_invoice(c_.suppliers.front(), "PRE-3420", 420, {job, code, "Elevator cab finishes, deposit", 1, "LS", 425000});
    }
    for (klv::rt::UShort id = 1; id <= 3; ++id) {
      APTEMP.clear();
      APT.RecordID = id;
      must(APTEMP.add(), APTEMP);
    }
  }

  // A posted trade invoice dated today, open, due `due_in` days from today; its line charged
  // to its budget line and the vendor's balance raised by it.
  void open_invoice(std::uint32_t vendor, const char* number, int due_in, const PaidLine& l) {
    const Date date = c_.today;
    APINV.clear();
    API.InvoiceID = static_cast<klv::rt::Long>(invoice_id_++);
    API.VendorID = static_cast<decltype(API.VendorID)>(vendor);
    API.Type = "T";
    API.InvoiceNo = number;
    API.InvoiceDate = date;
    API.EnterDate = date;
    API.DueDate = date + due_in;
    API.Terms = "Net " + std::to_string(due_in);
    API.Description = l.description;
    API.APAccount = kPayable;
    API.SPAccount = kRetention;
    API.Posted = 1;
    API.FPPosted = static_cast<klv::rt::Short>(fiscal_period(date).first);
    API.FPPostedLabel = fiscal_period(date).second;
    API.LineItemCheckStub = 1;
    API.JobID = l.job;
    API.CostCode = l.code;
    API.PreTaxAmount.set_units(l.amount);
    API.ApprovedAmount.set_units(l.amount);
    API.PayStatusFlag = "O";
    must(APINV.add(), APINV);
    ++s_.posted_invoices;
    APDETAIL.clear();
    APD.DetailID = static_cast<klv::rt::ULong>(detail_id_++);
    APD.InvoiceID = API.InvoiceID;
    APD.DetailType = "Job";
    APD.JobID = l.job;
    APD.CostCode = l.code;
    APD.ControlAccount = "5100";
    APD.AccountDisplay = "   (J " + l.job + " " + l.code + ") " + l.description;
    APD.Description = l.description;
    APD.Quantity.set_units(l.quantity * 10000);
    APD.UnitName = l.unit;
    APD.UnitCost = money(l.amount / l.quantity);
    APD.Amount.set_units(l.amount);
    APD.TotalAmount.set_units(l.amount);
    must(APDETAIL.add(), APDETAIL);
    ++s_.posted_lines;
    JCCOST.clear();
    JCC.JobID = l.job;
    JCC.EntryMask = l.code;
    JCC.CostType = l.code.substr(l.code.size() - 1);
    must(JCCOST.get(JCCOST.KeyJobCodeType), JCCOST, "read a row of");
    JCC.CostToDate.set_units(JCC.CostToDate.units() + l.amount);
    must(JCCOST.put(), JCCOST, "update a row of");
    APVENDOR.clear();
    APV.VendorID = vendor;
    must(APVENDOR.get(APVENDOR.KeyVendorID), APVENDOR, "read a row of");
    APV.CurrentBalance.set_units(APV.CurrentBalance.units() + l.amount);
    must(APVENDOR.put(), APVENDOR, "update a row of");
  }

  // A posted trade invoice, its taxable lines charged to their budget lines, paid in full
  // by the company card 12 days after its date; the vendor's paid amounts follow.
  void paid_invoice(std::uint32_t vendor, const char* number, int days_ago, const std::vector<PaidLine>& lines,
                    bool taxed = true) {
    auto tax = [&](Cents amount) { return taxed ? this->tax(amount) : 0; };
    const Date date = c_.today - days_ago;
    const Date paid = std::min<Date>(c_.today - 1, date + 12);
    Cents pre = 0, tax_total = 0;
    for (const PaidLine& l : lines) {
      pre += l.amount;
      tax_total += tax(l.amount);
    }
    const Cents total = pre + tax_total;
    const auto [period, label] = fiscal_period(paid);
    APINV.clear();
    API.InvoiceID = static_cast<klv::rt::Long>(invoice_id_++);
    API.VendorID = static_cast<decltype(API.VendorID)>(vendor);
    API.Type = "T";
    API.InvoiceNo = number;
    API.InvoiceDate = date;
    API.EnterDate = date;
    API.DueDate = date + 30;
    API.Terms = "Net 30";
    API.Description = lines.front().description;
    API.APAccount = kPayable;
    API.SPAccount = kRetention;
    API.Posted = 1;
    API.FPPosted = static_cast<klv::rt::Short>(fiscal_period(date).first);
    API.FPPostedLabel = fiscal_period(date).second;
    API.LineItemCheckStub = 1;
    API.JobID = lines.front().job;
    API.CostCode = lines.front().code;
    API.PreTaxAmount.set_units(pre);
    API.Tax.set_units(tax_total);
    API.ApprovedAmount.set_units(total);
    API.Payments.set_units(total);
    API.PayStatusFlag = "P";
    API.PaidDate = paid;
    API.CheckNo = "Card";
    API.CheckingAccount = kCard;
    must(APINV.add(), APINV);
    ++s_.posted_invoices;
    APINVPMT.clear();
    APIP.VendorID = API.VendorID;
    APIP.InvoiceID = API.InvoiceID;
    APIP.PaidDate = paid;
    APIP.Posted = 1;
    APIP.CheckNo = "Card";
    APIP.CheckingAccount = kCard;
    APIP.HandCheck = 2;
    APIP.AmountPaid.set_units(total);
    APIP.JobID = API.JobID;
    APIP.FiscalPeriod = static_cast<klv::rt::Short>(period);
    APIP.FPPosted = static_cast<klv::rt::UShort>(period);
    must(APINVPMT.add(), APINVPMT);
    ++s_.payments;
    for (const PaidLine& l : lines) {
      const Cents line_total = l.amount + tax(l.amount);
      APDETAIL.clear();
      APD.DetailID = static_cast<klv::rt::ULong>(detail_id_++);
      APD.InvoiceID = API.InvoiceID;
      APD.DetailType = "Job";
      APD.JobID = l.job;
      APD.CostCode = l.code;
      APD.ControlAccount = "5100";
      APD.AccountDisplay = "   (J " + l.job + " " + l.code + ") " + l.description;
      APD.Description = l.description;
      APD.Quantity.set_units(l.quantity * 10000);
      APD.UnitName = l.unit;
      APD.UnitCost = money(l.amount / l.quantity);
      APD.Amount.set_units(l.amount);
      APD.TaxAmount.set_units(tax(l.amount));
      APD.TotalAmount.set_units(line_total);
      APD.Taxable = taxed ? 1 : 0;
      APD.Payments.set_units(line_total);
      must(APDETAIL.add(), APDETAIL);
      ++s_.posted_lines;
      APDETPMT.clear();
      APDP.APIPID = APIP.RecordID;
      APDP.DetailID = APD.DetailID;
      APDP.CheckNo = "Card";
      APDP.Posted = 1;
      APDP.AmountPaid.set_units(line_total);
      must(APDETPMT.add(), APDETPMT);
      ++s_.payment_lines;
      // The budget line's cost to date, as the posting charges it.
      JCCOST.clear();
      JCC.JobID = l.job;
      JCC.EntryMask = l.code;
      JCC.CostType = l.code.substr(l.code.size() - 1);
      must(JCCOST.get(JCCOST.KeyJobCodeType), JCCOST, "read a row of");
      JCC.CostToDate.set_units(JCC.CostToDate.units() + line_total);
      must(JCCOST.put(), JCCOST, "update a row of");
    }
    // The vendor's amounts paid, by calendar year.
    const int year = klv::rt::year(paid);
    APVENDOR.clear();
    APV.VendorID = vendor;
    must(APVENDOR.get(APVENDOR.KeyVendorID), APVENDOR, "read a row of");
    if (year == klv::rt::year(c_.today)) APV.PaidThisYear.set_units(APV.PaidThisYear.units() + total);
    if (year == klv::rt::year(c_.today) - 1) APV.PaidLastYear.set_units(APV.PaidLastYear.units() + total);
    must(APVENDOR.put(), APVENDOR, "update a row of");
    APHIST.clear();
    APH.VendorID = vendor;
    APH.Year = static_cast<klv::rt::Short>(year);
    if (APHIST.get(APHIST.KeyVendorYear) == 0) {
      APH.Amount.set_units(APH.Amount.units() + total);
      must(APHIST.put(), APHIST, "update a row of");
    } else {
      APHIST.clear();
      APH.VendorID = vendor;
      APH.Year = static_cast<klv::rt::Short>(year);
      APH.Amount.set_units(total);
      must(APHIST.add(), APHIST);
      ++s_.paid_years;
    }
  }

  // The fiscal period holding the date, and its label (0 and blank when none does).
  static std::pair<int, std::string> fiscal_period(Date date) {
    GLFISCAL.clear();
    if (GLFISCAL.set(GLFISCAL.KeyFiscalPeriodUp) == 0)
      while (GLFISCAL.next() == 0)
        if (GLF.StartDate <= date && date <= GLF.EndDate) return {GLF.FiscalPeriod, GLF.Label.clipped()};
    return {0, ""};
  }
  // ---- company settings: a new invoice asks whether it reconciles a purchase order
  void settings() {
    SYSTEMS.clear();
    must(SYSTEMS.set(), SYSTEMS, "read");
    must(SYSTEMS.next(), SYSTEMS, "read");
    SYS.AskPOReconcile = "Y";
    must(SYSTEMS.put(), SYSTEMS, "save");
    // Report colours and the footer (company.ini, section Reports).
    const std::string ini = ini_file(CompanyIniName);
    const std::pair<const char*, const char*> reports[] = {{"TitleColor", "0x800000"},
                                                           {"ShadingColor", "0xF0E6DC"},
                                                           {"FooterColor", "0x404040"},
                                                           {"FooterMessage", "Harbor Ridge Builders - internal use"}};
    for (const auto& [key, value] : reports)
      if (!klv::rt::putini("Reports", key, value, ini)) throw std::runtime_error("Demo company: cannot write " + ini);
  }

  // ---- jobs: an active job with a budget line 100.00 short of its limit, an inactive and a closed one
  void jobs() {
    struct NewJob {
      const char* id;
      const char* name;
      int active, closed;
      const char* status;
    };
    const NewJob jobs[] = {{"900001", "Harbor Ridge Shop Expansion", 1, 0, "O"},
                           {"900002", "Mill Creek Bridge (on hold)", 0, 0, "O"},
                           {"900003", "Riverside Clinic (closed)", 0, 1, "C"}};
    struct Line {
      const char* code;
      char type;
      const char* description;
      Cents budget;
    };
    const Line lines[] = {{"01000", 'M', "General Conditions", 10000},  // 100.00: a line of 100.00 saves, 100.01 asks
                          {"03300", 'M', "Cast-in-Place Concrete", 2500000},
                          {"03300", 'S', "Cast-in-Place Concrete", 8000000},
                          {"01500", 'E', "Temporary Facilities", 500000}};
    constexpr Cents kChangeOrder = 150000;  // CO-001 of the case job, on its concrete material line
    for (const NewJob& j : jobs) {
      const bool case_job = std::string(j.id) == kCaseJob;
      JCHEADER.clear();
      JCH.JobID = j.id;
      JCH.JobName = j.name;
      JCH.Address = "2200 Industrial Way";
      JCH.City = c_.canada ? "Vancouver" : "Portland";
      JCH.State = c_.canada ? "BC" : "OR";
      JCH.Zip = c_.canada ? "V6B 1A1" : "97210";
      JCH.Active = static_cast<klv::rt::Byte>(j.active);
      JCH.Closed = static_cast<klv::rt::Byte>(j.closed);
      JCH.CompletionStatus = j.status;
      JCH.Type = "C";
      JCH.ContractNo = std::string("C-") + j.id;
      JCH.ContractDate = c_.today - 120;
      JCH.CreationDate = JCH.ContractDate;
      JCH.UD1 = job_user_field(0, 1);
      JCH.UD2 = job_user_field(0, 2);
      Cents budget = case_job ? kChangeOrder : 0;
      for (const Line& l : lines) budget += l.budget;
      JCH.EstimatedTotalCost.set_units(budget);
      const Cents contract = budget / 100 * 112;
      JCH.OriginalContract.set_units(contract);
      JCH.CurrentContract.set_units(contract);
      JCH.Billed.set_units(j.closed ? contract : contract * (j.active ? 30 : 55) / 100);
      JCH.ProjectManager = "Marcus Ortega";  // employees 102 and 202 (the job-cost detail's)
      JCH.Superintendent = "Rosa Jimenez";
      must(JCHEADER.add(), JCHEADER);
      for (const auto& [employee, position] : {std::pair<klv::rt::Long, const char*>{102, "Project Manager"}, {202, "Superintendent"}}) {
        JCMANAGER.clear();
        JCM.JobID = j.id;
        JCM.EmployeeID = employee;
        JCM.Position = position;
        must(JCMANAGER.add(), JCMANAGER);
      }
      for (const Line& l : lines) {
        JCCOST.clear();
        JCC.JobID = j.id;
        JCC.CostCode = l.code;
        JCC.CostType = std::string(1, l.type);
        JCC.EntryMask = std::string(l.code) + l.type;
        std::string id = j.id;
        id.resize(10, ' ');
        std::string code = l.code;
        code.resize(10, ' ');
        JCC.RecordID = id + code + std::string(1, l.type) + "   ";
        JCC.JobCodeType = JCC.RecordID;
        JCC.Description = l.description;
        JCC.GLAccount = job_cost_account(l.type);
        const Cents changed = case_job && JCC.EntryMask.clipped() == "03300M" ? kChangeOrder : 0;
        JCC.OriginalBudget.set_units(l.budget);
        JCC.ChangeOrders.set_units(changed);
        JCC.CurrentBudget.set_units(l.budget + changed);
        JCC.UnitName = "LS";
        if (l.type == 'S') {
          JCC.VendorNo = static_cast<std::int32_t>(sub_);
          JCC.OriginalContract.set_units(l.budget);
          JCC.ContractDate = c_.today - 100;
          JCC.ContractSigned = 0;  // an unsigned contract: the warning's case
          JCC.RetentionRate.set_units(1000);
          // Billed by the unit as well: a price per square foot and the units it makes.
          JCC.UnitName = "SF";
          JCC.ContractUnitPrice.set_units(1250);
          JCC.OriginalUnitBudget.set_units(l.budget / 1250 * 10000);
          JCC.CurrentUnitBudget.set_units(l.budget / 1250 * 10000);
        }
        must(JCCOST.add(), JCCOST);
      }
      if (!case_job) continue;
      JCCOH_FILE.clear();
      JCCOH.JobID = j.id;
      JCCOH.ChangeOrderID = "CO-001";
      JCCOH.ChangeOrderNo = "CO-001";
      JCCOH.Status = "Approved";
      JCCOH.Description = "Thicker slab at the loading dock";
      JCCOH.CODate = c_.today - 20;
      must(JCCOH_FILE.add(), JCCOH_FILE);
      JCCOD_FILE.clear();
      JCCOD.COID = JCCOH.COID;
      JCCOD.JobID = j.id;
      JCCOD.CostCode = "03300M";
      JCCOD.CONumber = "CO-001";
      JCCOD.BudgetRevisionAmt.set_units(kChangeOrder);
      JCCOD.EntryDate = c_.today - 20;
      JCCOD.AcceptDate = c_.today - 17;
      must(JCCOD_FILE.add(), JCCOD_FILE);
      change_order_line_ = static_cast<std::uint32_t>(JCCOD.CODID);
    }
  }

  // ---- unposted batches of the cases
  struct LineDef {
    const char* type;  // "Job", "G/L Account", "Equipment", "Inventory"
    const char* account;
    const char* code;  // entry mask of a job line
    const char* description;
    Cents amount;
    Cents tax = 0, use_tax = 0;
    const char* equipment = "";
    const char* category = "";
    const char* item = "";
    std::int64_t quantity = 1;  // whole units
    const char* unit = "";
    bool change_order = false;  // charged to the case job's change order
    const char* job = nullptr;     // a job line's job, when not the case job
    const char* serial = nullptr;  // an inventory line's serial number (a new INSERIAL row)
  };
  struct InvoiceDef {
    std::uint32_t vendor;
    const char* type;  // "T", "S"
    const char* number;
    int days_ago;
    std::vector<LineDef> lines;
    int prepaid = 0;  // 1 hand check, 2 credit card
    const char* check = "";
    int checks_printed = 0;
    std::uint32_t billing = 0;  // APIB:UPBINVOICEID
    const char* note = nullptr;
    // A subcontract invoice billing a commitment of its own, one commitment line per line,
    // linked line by line as the commitment invoice form saves it.
    const char* commitment = nullptr;
    const char* hold = nullptr;  // payment held, with this reason ("" holds without one)
    Cents backcharge = 0;        // a subcontract invoice's backcharge to the backcharge account
    std::uint32_t remit_to = 0;  // the vendor's remit-to address (ARSHIPTO)
    // A retention payment: the posted invoice whose retention every line releases, and
    // the job and cost code of its subcontract.
    klv::rt::Long releases = 0;
    std::string release_job{}, release_code{};
  };

  // The commitment of `def`'s invoice (in APIB): one line of the whole amount for each of
  // its lines, and a second one not billed yet.
  std::vector<klv::rt::Long> commitment_lines(const InvoiceDef& def) {
    POMASTER.clear();
    POM.PONumber = def.commitment;
    POM.VendorID = static_cast<std::int32_t>(def.vendor);
    POM.DefaultJob = kCaseJob;
    POM.InvoiceNumber = def.lines.front().code;
    POM.IssueDate = c_.today - 60;
    POM.PreparedDate = POM.IssueDate;
    POM.Active = 1;
    POM.SubCommitment = 1;
    must(POMASTER.add(), POMASTER);
    APIB.POID = static_cast<klv::rt::ULong>(POM.POID);
    APIB.PurchaseOrderID = def.commitment;
    std::vector<klv::rt::Long> ids;
    int seq = 0;
    auto line = [&](const std::string& description, Cents amount) {
      PODETAIL.clear();
      POD.POID = POM.POID;
      POD.SequenceNo = ++seq;
      POD.DetailType = "Job";
      POD.JobID = kCaseJob;
      POD.CostCode = def.lines.front().code;
      POD.Description = description;
      POD.UnitName = "LS";
      POD.QtyOrdered.set_units(10000);
      POD.PreTaxAmount.set_units(amount);
      POD.TotalAmount.set_units(amount);
      must(PODETAIL.add(), PODETAIL);
      ids.push_back(POD.DetailID);
    };
    Cents rest = 0;
    for (const LineDef& l : def.lines) {
      line(l.description, l.amount * 2);
      rest += l.amount;
    }
    line("Closeout and punch list", rest);
    // The order's amount, and what it commits on the budget line until it is billed.
    Cents committed = rest;
    for (const LineDef& l : def.lines) committed += l.amount * 2;
    POM.POAmount.set_units(committed);
    must(POMASTER.put(), POMASTER, "update a row of");
    JCCOST.clear();
    JCC.JobID = kCaseJob;
    JCC.EntryMask = def.lines.front().code;
    JCC.CostType = std::string(def.lines.front().code).substr(5);
    must(JCCOST.get(JCCOST.KeyJobCodeType), JCCOST, "read a row of");
    JCC.CommittedCost.set_units(JCC.CommittedCost.units() + committed);
    must(JCCOST.put(), JCCOST, "update a row of");
    return ids;
  }

  void batch(const char* description, const char* user, int secure, bool repeating, const std::vector<InvoiceDef>& invoices) {
    const int id = c_.next_batch + static_cast<int>(s_.batches);
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(id);
    APB.SortID = static_cast<klv::rt::ULong>(id);
    APB.UserID = user;
    APB.Description = description;
    APB.SECURE = static_cast<klv::rt::Byte>(secure);
    APB.DEFAULTDETAILTYPE = "Job";
    APB.DEFAULTINVOICETYPE = "T";
    APB.DefaultCostType = "M";
    APB.CheckingAccount = kChecking;
    APB.CreditCardAccount = kCard;
    APB.WARNOVERBUDGET = 1;
    APB.WarnPrepaid = 1;
    APB.TAXABLETRUEBYDEFAULT = 1;
    if (repeating) {
      APB.REPEATING = 1;
      APB.FREQUENCYTYPE = 1;  // months
      APB.FREQUENCY2 = 1;
      APB.DATELASTPOSTING = klv::rt::date(klv::rt::month(c_.today) - 1, 1, klv::rt::year(c_.today));
    }
    must(APBATCH.add(), APBATCH);
    ++s_.batches;
    for (const InvoiceDef& inv : invoices) invoice(id, inv);
  }

  void invoice(int batch, const InvoiceDef& def) {
    const Date date = UnpostedInvoiceDate(c_.today, def.days_ago);
    APINVB.clear();
    APIB.InvoiceID = invoice_id_++;
    APIB.BatchNo = std::to_string(batch);
    APIB.VendorID = def.vendor;
    APIB.Type = def.type;
    APIB.InvoiceNo = def.number;
    APIB.InvoiceDate = date;
    APIB.EnterDate = c_.today;
    APIB.DueDate = date + 30;
    APIB.Terms = "Net 30";
    APIB.PayStatusFlag = "O";
    APIB.Description = def.lines.front().description;
    APIB.APAccount = kPayable;
    APIB.SPAccount = kRetention;
    APIB.LineItemCheckStub = 1;
    APIB.UPBINVOICEID = def.billing;
    if (std::string(def.lines.front().type) == "Job") {
      APIB.JobID = def.lines.front().job ? def.lines.front().job : kCaseJob;
      APIB.CostCode = def.lines.front().code;
    } else if (def.releases) {
      APIB.JobID = def.release_job;
      APIB.CostCode = def.release_code;
    }
    const std::vector<klv::rt::Long> commitment = def.commitment ? commitment_lines(def) : std::vector<klv::rt::Long>{};
    Cents pre = 0, tax = 0, use_tax = 0, pst = 0;
    std::vector<std::pair<std::uint32_t, Cents>> line_totals;
    for (const LineDef& l : def.lines) {
      // Canada: the job's province (British Columbia) adds its PST to taxable job lines.
      const Cents line_pst = c_.canada && l.tax && std::string(l.type) == "Job" ? (l.amount * 700 * 2 / 10000 + 1) / 2 : 0;
      APDETB.clear();
      APDB.DetailID = detail_id_++;
      APDB.InvoiceID = APIB.InvoiceID;
      APDB.DetailType = l.type;
      APDB.Description = l.description;
      APDB.Amount.set_units(l.amount);
      APDB.TaxAmount.set_units(l.tax);
      APDB.PSTAmount.set_units(line_pst);
      APDB.TotalAmount.set_units(l.amount + l.tax + line_pst);
      APDB.UseTax.set_units(l.use_tax);
      APDB.Taxable = l.tax ? 1 : 0;
      APDB.Quantity.set_units(l.quantity * 10000);
      APDB.UnitCost = money(l.amount / (l.quantity ? l.quantity : 1));
      APDB.UnitName = l.unit;
      APDB.ControlAccount = l.account;
      const std::string type = l.type;
      if (l.change_order) {
        APDB.ChangeOrder = "CO-001";
        APDB.ChangeOrderID = change_order_line_;
      }
      if (type == "Job" && def.commitment) {
        APDB.JobID = kCaseJob;
        APDB.CostCode = l.code;
        APDB.AccountDisplay = std::string("Job: ") + kCaseJob + " " + l.code;
      } else if (type == "Job") {
        const char* job = l.job ? l.job : kCaseJob;
        APDB.JobID = job;
        APDB.CostCode = l.code;
        APDB.AccountDisplay = std::string("   (J ") + job + " " + l.code + ") " + l.description;
      } else if (type == "Equipment") {
        APDB.EquipmentID = l.equipment;
        APDB.CostCategory = l.category;
        APDB.AccountDisplay = std::string("   (E ") + l.equipment + " " + l.category + ") " + l.description;
      } else if (type == "Inventory") {
        APDB.ItemID = l.item;
        APDB.LocationID = "MAIN";
        APDB.BinID = "YARD";
        APDB.AccountDisplay = std::string("   (I ") + l.item + ") " + l.description;
        if (l.serial) {
          const auto serial_id = static_cast<klv::rt::Long>(
              highest(INSERIAL, INSERIAL.KeySerialID, [] { return static_cast<std::int64_t>(INS.SerialID); }) + 1);
          INSERIAL.clear();
          INS.SerialID = serial_id;
          INS.SerialNo = l.serial;
          must(INSERIAL.add(), INSERIAL);
          APDB.SerialID = static_cast<klv::rt::ULong>(INS.SerialID);
        }
      } else {
        APDB.AccountDisplay = std::string("   (A ") + l.account + ") " + l.description;
      }
      if (def.releases) {
        APDB.RecInvID = static_cast<klv::rt::ULong>(def.releases);
        APDB.AmtRec.set_units(l.amount);
      }
      if (def.prepaid) APDB.Payments.set_units(l.amount + l.tax + line_pst);
      must(APDETB.add(), APDETB);
      ++s_.lines;
      if (def.commitment) {
        const std::size_t n = line_totals.size();
        POREC.clear();
        POR.DetailID = static_cast<klv::rt::ULong>(commitment.at(n));
        POR.InvoiceID = APIB.InvoiceID;
        POR.LinkType = "I";
        POR.TotalThisInvoice.set_units(l.amount);
        must(POREC.add(), POREC);
      }
      line_totals.emplace_back(APDB.DetailID, l.amount + l.tax + line_pst);
      pre += l.amount;
      tax += l.tax;
      pst += line_pst;
      use_tax += l.use_tax;
    }
    const Cents total = pre + tax + pst;
    APIB.PreTaxAmount.set_units(pre);
    APIB.Tax.set_units(tax);
    APIB.PSTAMOUNT.set_units(pst);
    if (pst) APIB.PSTPROVINCE = "BC";
    APIB.USETAX.set_units(use_tax);
    APIB.ApprovedAmount.set_units(total);
    if (std::string(def.type) == "S") APIB.Retention.set_units(total / 10);
    APIB.BackChargeAccountType = "None";
    if (def.backcharge) {
      APIB.BackChargeAccountType = "G/L Account";
      APIB.BackChargeAccount = "5100";
      APIB.BackCharged.set_units(def.backcharge);
    }
    APIB.RemitToID = def.remit_to;
    if (def.hold) {
      APIB.HoldPayment = 1;
      APIB.HoldReason = def.hold;
    }
    if (def.prepaid) {
      APIB.Prepaid = static_cast<klv::rt::Byte>(def.prepaid);
      APIB.PaidDate = date;
      APIB.CheckNo = def.check;
      APIB.CheckingAccount = def.prepaid == 2 ? kCard : kChecking;
      APIB.Payments.set_units(total);
      APIB.ChecksPrinted = static_cast<klv::rt::Byte>(def.checks_printed);
      // The payment and its share on every line.
      APINVPMB.clear();
      APIPB.RecordID = static_cast<klv::rt::ULong>(++s_.prepaid);
      APIPB.VendorID = def.vendor;
      APIPB.InvoiceID = APIB.InvoiceID;
      APIPB.PaidDate = date;
      APIPB.Posted = 0;
      APIPB.CheckNo = def.check;
      APIPB.CheckingAccount = APIB.CheckingAccount;
      APIPB.AmountPaid.set_units(total);
      APIPB.JobID = APIB.JobID;
      APIPB.APAccount = kPayable;
      APIPB.HandCheck = def.prepaid == 1 ? 1 : 0;
      must(APINVPMB.add(), APINVPMB);
      for (const auto& [detail, amount] : line_totals) {
        APDETPMB.clear();
        APDPB.RecordID = static_cast<klv::rt::ULong>(++shares_);
        APDPB.DetailID = detail;
        APDPB.APIPID = APIPB.RecordID;
        APDPB.CheckNo = def.check;
        APDPB.AmountPaid.set_units(amount);
        must(APDETPMB.add(), APDETPMB);
      }
    }
    must(APINVB.add(), APINVB);
    ++s_.invoices;
    if (def.note) {
      NOTES.clear();
      NOTE.FileName = "APInvB";
      NOTE.EntityID = std::to_string(static_cast<unsigned long>(APIB.InvoiceID));
      NOTE.Date = c_.today;
      NOTE.Heading = "Approval";
      NOTE.Note = def.note;
      NOTE.UserID = "ADM";
      must(NOTES.add(), NOTES);
    }
  }

  // The sales tax of a taxable line (GST in Canada), half away from zero.
  Cents tax(Cents amount) const { return (amount * (c_.canada ? 500 : 725) * 2 / 10000 + 1) / 2; }

  void batches() {
    auto job_line = [](const char* code, const char* description, Cents amount, Cents tax = 0) {
      LineDef l{"Job", "5100", code, description, amount};
      l.tax = tax;
      return l;
    };
    // A monthly repeating batch: rent and a yard lease.
    batch("Monthly rent and leases", "ADM", 0, true,
          {{supplier_, "T", "RENT-MONTHLY", 5, {{"G/L Account", "6100", "", "Office rent", 450000}}},
           {supplier2_, "T", "LEASE-YARD", 5, {{"G/L Account", "6100", "", "Equipment yard lease", 125000}}}});
    // The clerk's batches: others may look but not change (1), or not even look (2).
    batch("Clerk - supplier invoices", "CLK", 1, false,
          {{supplier_, "T", "CLK-1001", 3, {job_line("03300M", "Cast-in-Place Concrete", 184550, tax(184550))}},
           {supplier2_, "T", "CLK-1002", 2, {job_line("01500E", "Temporary Facilities", 42000)}}});
    batch("Clerk - private", "CLK", 2, false,
          {{supplier_, "T", "CLK-2001", 1, {{"G/L Account", "6500", "", "Office supplies", 8725}}}});
    // Prepaid invoices (hand check, a printed instant check, a credit card), a unit-price
    // billing, equipment, inventory and use-tax lines, and a note on an invoice.
    LineDef fuel{"Equipment", "5300", "", "Diesel, 180 gal", 72000};
    fuel.equipment = "EX-200";
    fuel.category = "FUEL";
    fuel.quantity = 180;
    fuel.unit = "GAL";
    LineDef rebar{"Inventory", "5100", "", "Rebar #4, 20 ft", 48750, tax(48750)};
    rebar.item = "REBAR-4";
    rebar.quantity = 50;
    rebar.unit = "EA";
    LineDef use{"Job", "5100", "03300M", "Form ties (no sales tax charged)", 64000};
    use.use_tax = c_.canada ? 4480 : 4640;  // accrued as use tax: 7.25 % (in Canada the 7 % PST self-assessed)
    LineDef slab = job_line("03300M", "Added slab thickness, loading dock", 142500, tax(142500));
    slab.change_order = true;
    LineDef billed = job_line("03300S", "Concrete placement, 120 CY at 85.00", 1020000);
    billed.quantity = 120;
    billed.unit = "CY";
    InvoiceDef hand{supplier_, "T", "HC-3001", 4, {job_line("01500E", "Temporary Facilities", 6500)}, 1, "9001"};
    hand.note = "Paid at the counter by hand check; receipt attached to the batch.";
    InvoiceDef instant{supplier2_, "T", "HC-3002", 2, {job_line("03300M", "Cast-in-Place Concrete", 98000, tax(98000))}, 1, "9002"};
    instant.checks_printed = 1;
    InvoiceDef card{supplier_, "T", "CC-0412", 6, {fuel}, 2, "VISA 0412"};
    InvoiceDef unit_price{sub_, "S", "UPB-0007", 3, {billed}};
    unit_price.billing = 7;
    InvoiceDef committed{sub_,
                          "S",
                          "SC-0415",
                          5,
                          {job_line("03300S", "Footings and grade beams", 450000),
                           job_line("03300S", "Slab on grade, first pour", 275000)}};
    committed.commitment = "SC-CASE-01";
    batch("Prepaid and billed", "ADM", 0, false,
          {hand, instant, card, unit_price, committed, {supplier2_, "T", "INV-5521", 8, {rebar, use}},
           {supplier_, "T", "INV-5530", 2, {slab}}});
    // A batch for the proof listing: two invoices of one vendor with the same number and
    // amount, holds with and without a reason, a subcontract invoice with a backcharge,
    // prepaid by hand check and by card, a change order line and a two-line invoice.
    InvoiceDef held{supplier_, "T", "PC-1003", 12, {job_line("01500E", "Fencing rental", 38000)}};
    held.hold = "Waiting for the lien release";
    InvoiceDef held_silent{supplier2_, "T", "PC-1004", 9, {job_line("03300M", "Form oil", 12500, tax(12500))}};
    held_silent.hold = "";
    InvoiceDef backcharged{sub_, "S", "PC-SUB-01", 6, {job_line("03300S", "Slab placement, progress 2", 90000)}};
    backcharged.backcharge = 10000;
    InvoiceDef proof_hand{supplier2_, "T", "PC-HC-01", 3, {job_line("01500E", "Site signage", 21500, tax(21500))}, 1, "9011"};
    InvoiceDef proof_card{supplier_, "T", "PC-CC-01", 2, {{"G/L Account", "6500", "", "Printer toner", 16400}}, 2,
                           "VISA 0412"};
    LineDef extra = job_line("03300M", "Thickened edge, change order", 57500, tax(57500));
    extra.change_order = true;
    batch("Proof listing cases", "ADM", 0, false,
          {{supplier_, "T", "PC-1001", 10, {job_line("03300M", "Ready-mix concrete", 125000, tax(125000))}},
           {supplier_, "T", "PC-1001", 4, {job_line("03300M", "Ready-mix concrete", 125000, tax(125000))}},
           {supplier2_, "T", "PC-1002", 8,
            {job_line("03300M", "Rebar chairs", 18000, tax(18000)), {"G/L Account", "6500", "", "Shop rags", 4200}}},
           held, held_silent, backcharged, proof_hand, proof_card,
           {supplier2_, "T", "PC-1005", 1, {extra}}});
  }

  // ---- vendors: certificates expired and expiring, important notes, EFT bank data
  void vendor_rows() {
    struct Certificate {
      std::uint32_t vendor;
      const char* document;
      int expires_in;  // days from today
    };
    const Certificate certificates[] = {{sub_, "Performance Bond", -12}, {sub2_, "Pollution Liability", 14}};
    klv::rt::UShort expire_id = 9;  // after the bulk's certificates (1 and 2)
    for (const Certificate& c : certificates) {
      EXPIRE.clear();
      EXP.VendorID = static_cast<std::int32_t>(c.vendor);
      EXP.ExpireID = expire_id++;
      EXP.Document = c.document;
      EXP.Carrier = "Travelers";
      EXP.PolicyNumber = c.expires_in < 0 ? "BND-40017" : "PL-77120";
      EXP.EffectiveDate = c_.today + c.expires_in - 365;
      EXP.ExpireDate = c_.today + c.expires_in;
      EXP.Certificate = 1;
      EXP.Coverage.set_units(100000000);
      EXP.Compliance = c.expires_in < 0 ? "N" : "C";
      must(EXPIRE.add(), EXPIRE);
    }
    struct Important {
      std::uint32_t vendor;
      const char* heading;
      const char* text;
    };
    const Important notes[] = {
        {supplier_, "Credit hold", "Account on credit hold over 60 days: call Maria in credit before placing orders."},
        {sub_, "Lien release", "No payment without the conditional lien release for the same period."}};
    for (const Important& n : notes) {
      NOTES.clear();
      NOTE.VendorID = n.vendor;
      NOTE.Date = c_.today - 20;
      NOTE.Heading = n.heading;
      NOTE.Note = n.text;
      NOTE.RemindFlags = "A";
      NOTE.RemindType = 0;
      NOTE.UserID = "ADM";
      must(NOTES.add(), NOTES);
      ++s_.vendor_notes;
    }
    // A note on the new job that is shown when the job is chosen.
    NOTES.clear();
    NOTE.JobID = "900001";
    NOTE.FileName = "JCHeader";
    NOTE.Date = c_.today - 15;
    NOTE.Heading = "Site access";
    NOTE.Note = "Deliveries only through the east gate; the owner's tenants use the main entrance.";
    NOTE.RemindFlags = "A";
    NOTE.RemindIn = "A";  // and it pops up on the subcontract invoice forms
    NOTE.UserID = "ADM";
    must(NOTES.add(), NOTES);
    // A note on the job's concrete subcontract that the subcontract invoice forms show.
    NOTES.clear();
    NOTE.FileName = "JCCost";
    NOTE.EntityID = "90000103300S";
    NOTE.Date = c_.today - 15;
    NOTE.Heading = "Pour schedule";
    NOTE.Note = "Hold the second pour billing until the engineer's cylinder tests are in; retention stays at ten "
                "percent until substantial completion.";
    NOTE.RemindIn = "A";
    NOTE.UserID = "ADM";
    must(NOTES.add(), NOTES);
    // EFT bank data: one account pre-noted, one still waiting for its pre-note.
    struct Bank {
      std::uint32_t vendor;
      const char* bank;
      const char* routing;
      const char* account;
      int prenoted;
    };
    const Bank banks[] = {{supplier_, "Columbia Valley Bank", "123006800", "7700412215", 1},
                          {supplier2_, "First Cascade Bank", "325070760", "0091177345", 0}};
    for (const Bank& b : banks) {
      PRDDEP.clear();
      PRDD.VendorID = b.vendor;
      PRDD.BankName = b.bank;
      PRDD.Routing = b.routing;
      PRDD.Account = b.account;
      PRDD.Type = "C";
      PRDD.PreNoteStatus = b.prenoted;
      must(PRDDEP.add(), PRDDEP);
    }
  }

  // ---- saved report formats of every family, with value lists, tests and a favourite
  // The open-as-of formats: "All" with the family's defaults (as of the current period),
  // and two listings of what was open three periods back, one of them aged.
  void open_as_of_formats() {
    const int current = fiscal_period(c_.today).first;
    const auto defaults = [current] {
      APL.InvoiceType = "B";
      APL.ReportFormat = "St";
      APL.InvoicePrintOrder = "P";
      APL.JobNonJob = "B";
      APL.CostCodeTo = "A";
      APL.LabelFormat = "User";
      APL.PayStatusAsOf = 1;
      APL.PayStatusOpen = 0;
      APL.PayStatusReady = 0;
      APL.PayStatusPaid = 0;
      APL.BarColor = 14155735;
      APL.RefFrom = current;
    };
    APLIMITS.clear();
    APL.Report = "Open As Of";
    APL.ReportTitle = "All";
    if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
        APL.Report.clipped() == "Open As Of") {
      defaults();
      must(APLIMITS.put(), APLIMITS, "save");
    }
    const int back = current > 3 ? current - 3 : 1;
    for (const bool aged : {false, true}) {
      ap_format("Open As Of", aged ? "Three Periods Back (aged)" : "Three Periods Back", "ADM", 0);
      defaults();
      APL.RefFrom = back;
      APL.RetentionInAging = aged ? 1 : 0;
      must(APLIMITS.put(), APLIMITS, "save");
    }
  }
  std::uint32_t ap_format(const char* report, const char* title, const char* user, int locked) {
    APLIMITS.clear();
    APL.UserID = user;
    APL.Report = report;
    APL.ReportTitle = title;
    APL.ModifyDate = c_.today - 30;
    APL.Locked = static_cast<klv::rt::Byte>(locked);
    APL.ReportFormat = "St";
    APL.Orientation = "P";
    APL.PayStatusOpen = 1;
    APL.PayStatusReady = 1;
    APL.PayStatusPaid = 1;
    must(APLIMITS.add(), APLIMITS);
    ++s_.report_formats;
    return APL.LimitID;
  }
  void list_row(const char* file, std::uint32_t id, const char* kind, const std::string& text, std::int32_t number) {
    LIMLIST.clear();
    LL.LimitFile = file;
    LL.LimitID = static_cast<klv::rt::Long>(id);
    LL.LimitType = kind;
    LL.StringValue = text;
    LL.NumericValue = number;
    must(LIMLIST.add(), LIMLIST);
  }
  void favourite(const char* file, std::uint32_t id, const char* user, const char* report, const char* title) {
    MEMLIMIT.clear();
    ML.LimitID = id;
    ML.UserID = user;
    ML.LimitFile = file;
    ML.ReportName = report;
    ML.ReportTitle = title;
    must(MEMLIMIT.add(), MEMLIMIT);
  }

  // A posted invoice analysis format as its form makes a new one (open and ready invoices,
  // invoice-date limits, posted order, vendors alphabetic), of `code`, left in the buffer.
  std::uint32_t aging_format(const char* title, const char* user, const char* code) {
    const std::uint32_t id = ap_format("Posted Invoice Analysis", title, user, 0);
    APL.PayStatusPaid = 0;
    set_new_aging_format_fields(code);
    must(APLIMITS.put(), APLIMITS, "save");
    return id;
  }
  // One format of every report code (the standard one followed by the cash projection), and
  // the project manager's own, limited to the jobs she manages when she prints it.
  void posted_invoice_analysis_formats() {
    const std::pair<const char*, const char*> codes[] = {{"Open Payables and Projection", "St"},
                                                         {"Vendor Summary", "Su"},
                                                         {"Invoice Detail", "De"},
                                                         {"Aged Open Payables", "Ag"},
                                                         {"Totals Only", "To"},
                                                         {"Co-Payee Checks", "Co"}};
    for (const auto& [title, code] : codes) {
      aging_format(title, "ADM", code);
      if (std::string_view(code) == "St") {
        APL.VendorsWithNoInvoices = 1;  // "Include Cash Projection"
        APL.RetentionInApprovedAmount = 1;  // "Include Aging by Vendor"
        must(APLIMITS.put(), APLIMITS, "save");
      }
      if (std::string_view(code) == "Co") {
        APL.PayStatusPaid = 1;  // co-payee checks are paid invoices
        must(APLIMITS.put(), APLIMITS, "save");
      }
    }
    const std::uint32_t mine = aging_format("My Jobs Aged", "PMG", "Ag");
    favourite("APLimits", mine, "PMG", "A/P Posted Invoice Analysis", "My Jobs Aged");
  }

  // The vendor-list formats name their report (and the labels their stock), print in
  // number order, both vendor types, with no insurance condition unless they say so.
  void vendor_list(std::uint32_t id, const char* report, const char* stock = "") {
    APLIMITS.clear();
    APL.LimitID = id;
    if (APLIMITS.get(APLIMITS.KeyLimitID) != 0) return;
    APL.ReportFormat = report;
    APL.LabelFormat = stock;
    APL.PrintOrder = "I";
    APL.InvoiceType = "B";
    APL.PayStatusOpen = 0;
    APL.PayStatusReady = 0;
    APL.PayStatusPaid = 0;
  }
  void vendor_list_formats(std::uint32_t listed, std::uint32_t tested) {
    APLIMITS.clear();
    APL.Report = "Vendor List";
    APL.ReportTitle = "All";
    if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
        APL.Report.clipped() == "Vendor List") {
      vendor_list(APL.LimitID, "Na");
      must(APLIMITS.put(), APLIMITS, "save");
    }
    vendor_list(listed, "Ad");
    APL.SelectedVendors = 2;
    must(APLIMITS.put(), APLIMITS, "save");
    vendor_list(tested, "Ph");
    APL.InvoiceType = "S";
    must(APLIMITS.put(), APLIMITS, "save");
    auto add = [this](const char* title, const char* user, int locked, const char* report, const char* stock) {
      const std::uint32_t id = ap_format("Vendor List", title, user, locked);
      vendor_list(id, report, stock);
      return id;
    };
    add("Vendor Names A to M", "ADM", 0, "Na", "");
    APL.PrintOrder = "N";
    APL.SelectedVendors = 1;
    APL.NameFrom = "A";
    APL.NameTo = "M";
    must(APLIMITS.put(), APLIMITS, "save");
    add("Insurance Follow-up", "ADM", 0, "De", "");
    APL.PayStatusOpen = 1;     // workers' comp expired
    APL.PayStatusAsOf = 1;     // liability expiring
    APL.RefTo = std::string_view("30");
    APL.SelectedInvoices = 1;  // with the user-defined fields
    must(APLIMITS.put(), APLIMITS, "save");
    add("Non-Compliant Subs", "ADM", 1, "Ad", "");
    APL.InvoiceType = "S";
    APL.DuplicateAmount = 1;
    APL.SelectedCostCodes = 1;
    APL.SelectedDates = 1;
    APL.RetentionInApprovedAmount = 1;
    must(APLIMITS.put(), APLIMITS, "save");
    add("One Job's Vendors", "CLK", 0, "Ph", "");
    APL.SelectedJobs = 1;
    APL.JobFrom = c_.job;
    must(APLIMITS.put(), APLIMITS, "save");
    const std::uint32_t union_subs = add("Union Subs (Detail, Landscape)", "CLK", 0, "De", "");
    APL.Orientation = "L";
    must(APLIMITS.put(), APLIMITS, "save");
    list_row("APLimits", union_subs, "APVendorUD", "Yes", 2);
    const char* stocks[] = {"5160", "5161", "5366", "5385"};
    for (const char* stock : stocks) {
      add((std::string("Mailing Labels ") + stock).c_str(), "ADM", 0, "Ma", stock);
      APL.DuplicateNumber = 1;  // the mailing list only
      APL.Overpayments = 1;
      must(APLIMITS.put(), APLIMITS, "save");
    }
    favourite("APLimits", tested, "CLK", "A/P Vendor Listing", "Metro Union Subs");
  }

  void report_formats() {
    // The captions of the user-defined fields (the vendors and jobs carry their values).
    USERDEF.clear();
    USD.File = "APVendor";
    USD.U1 = kVendorCaptions[0];
    USD.U2 = kVendorCaptions[1];
    USD.U3 = kVendorCaptions[2];
    USD.U4 = kVendorCaptions[3];
    must(USERDEF.add(), USERDEF);
    USERDEF.clear();
    USD.File = "JCHeader";
    USD.U1 = kJobCaptions[0];
    USD.U2 = kJobCaptions[1];
    must(USERDEF.add(), USERDEF);

    const char* families[] = {"Vendor List",    "Invoice Proof Listing", "Posted Invoice Analysis",
                              "Open As Of",     "Subcontract Report",    "Tax Report",
                              "1099 Limits",    "Payment Selection",     "Lien Waivers"};
    std::uint32_t first = 0;
    for (const char* f : families) {
      const std::uint32_t id = ap_format(f, "All", "ADM", 0);
      if (!first) first = id;
    }
    // The 1099 options row as the 1099 desk makes it: its title, the forms' print heights,
    // the order by name, and the company's tax state with the company's number for that
    // state as the payer's (not the report code the other families' formats take).
    APLIMITS.clear();
    APL.Report = "1099 Limits";
    if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
        APL.Report.clipped() == "1099 Limits") {
      APL.ReportTitle = "Limit for Printing 1099s";
      APL.LabelFormat = "Normal";  // the print heights of the forms
      APL.JobFrom = "Normal";
      APL.JobTo = "Normal";
      APL.NameTo = "Normal";
      APL.InvoicePrintOrder = "A";
      APL.ReportFormat = "";
      SYSTEMS.clear();
      if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0 && !SYS.TaxState.clipped().empty()) {
        APL.ReportFormat = SYS.TaxState.str();
        PRSTATE.clear();
        PRS.StateID = SYS.TaxState.str();
        if (PRSTATE.get(PRSTATE.KeyStateID) == 0) APL.NameFrom = PRS.CompanyStateID.str();
      }
      must(APLIMITS.put(), APLIMITS, "save");
    }
    // The lien waiver forms: conditional ones built in (style 1), the unconditional progress
    // waiver in its second built-in style, the unconditional final on the sample layout.
    APLIMITS.clear();
    APL.Report = "Lien Waivers";
    if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
        APL.Report.clipped() == "Lien Waivers") {
      APL.PayStatusOpen = 1;   // conditional progress
      APL.PayStatusPaid = 1;   // conditional final
      APL.PayStatusReady = 2;  // unconditional progress
      APL.PayStatusAsOf = 3;   // unconditional final
      APL.LienUFFilename = "forms\\Conditional Progress Waiver.klf";
      must(APLIMITS.put(), APLIMITS, "save");
    }
    open_as_of_formats();
    APLIMITS.clear();
    APL.Report = "Invoice Proof Listing";
    APL.ReportTitle = "All";
    if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0) {
      APL.NonJob = 1;
      APL.InvoiceType = "B";
      APL.PrintOrder = "E";
      must(APLIMITS.put(), APLIMITS, "save");
    }
    // Vendor list formats: a list of vendors, user-defined tests, one locked.
    const std::uint32_t listed = ap_format("Vendor List", "Selected Suppliers", "ADM", 0);
    APL.SelectedVendors = 1;
    must(APLIMITS.put(), APLIMITS, "save");
    list_row("APLimits", listed, "VendorID", "", static_cast<std::int32_t>(supplier_));
    list_row("APLimits", listed, "VendorID", "", static_cast<std::int32_t>(supplier2_));
    const std::uint32_t tested = ap_format("Vendor List", "Metro Union Subs", "CLK", 0);
    list_row("APLimits", tested, "APVendorUD", "Metro", 1);
    list_row("APLimits", tested, "APVendorUD", "Yes", 2);
    vendor_list_formats(listed, tested);
    const std::uint32_t locked = ap_format("Posted Invoice Analysis", "Month End (locked)", "ADM", 1);
    // Subcontract report of two jobs; job user-defined test.
    const std::uint32_t jobs = ap_format("Subcontract Report", "Shop Expansion and Public Jobs", "ADM", 0);
    APL.SelectedJobs = 1;
    must(APLIMITS.put(), APLIMITS, "save");
    list_row("APLimits", jobs, "JobID", "900001", 0);
    list_row("APLimits", jobs, "JobID", c_.job, 0);
    list_row("APLimits", jobs, "JCHeaderUD", "Public", 1);
    favourite("APLimits", first, "ADM", "A/P Vendor Listing", "All");
    favourite("APLimits", locked, "ADM", "A/P Posted Invoice Analysis", "Month End (locked)");
    posted_invoice_analysis_formats();

    // Proof listing formats: the older layout, codes only with every warning, one locked
    // by the clerk. Every proof format lists invoices without a job, of both types.
    struct ProofFormat {
      const char* title;
      const char* user;
      int locked, legacy, simplified, warnings;
      const char* order;
    };
    const ProofFormat proofs[] = {{"Older Layout", "ADM", 0, 1, 0, 0, "E"},
                                  {"Codes and Warnings", "ADM", 0, 0, 1, 1, "V"},
                                  {"Clerk's Weekly (locked)", "CLK", 1, 0, 0, 1, "E"}};
    // The sales tax report's format for all lists every state; a detail format by vendor;
    // GST/PST formats, one locked by the clerk.
    APLIMITS.clear();
    APL.Report = "Tax Report";
    APL.ReportTitle = "All";
    if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0) {
      APL.LabelFormat = "All States";
      APL.ReportFormat = "S";
      APL.PrintOrder = "d";
      APL.InvoiceType = "A";
      APL.BarColor = 14155735;
      must(APLIMITS.put(), APLIMITS, "save");
    }
    ap_format("Tax Report", "Detail by Vendor", "ADM", 0);
    APL.LabelFormat = "All States";
    APL.ReportFormat = "D";
    APL.PrintOrder = "v";
    APL.InvoiceType = "A";
    APL.ColorBars = 1;
    APL.BarColor = 14155735;
    must(APLIMITS.put(), APLIMITS, "save");
    for (const ProofFormat& p : {ProofFormat{"All Provinces", "ADM", 0, 0, 0, 0, ""},
                                 ProofFormat{"Clerk's Quarter (locked)", "CLK", 1, 0, 0, 0, ""}}) {
      ap_format("GSTPST", p.title, p.user, p.locked);
      APL.BarColor = 14155735;
      must(APLIMITS.put(), APLIMITS, "save");
    }
    for (const ProofFormat& p : proofs) {
      ap_format("Invoice Proof Listing", p.title, p.user, p.locked);
      APL.SeparateByJob = static_cast<klv::rt::Byte>(p.legacy);
      APL.PayStatusUnposted = static_cast<klv::rt::Byte>(p.simplified);
      APL.Overpayments = APL.DuplicateNumber = APL.DuplicateAmount = static_cast<klv::rt::Byte>(p.warnings);
      APL.PrintOrder = p.order;
      must(APLIMITS.put(), APLIMITS, "save");
    }

    // Check register formats.
    GLLIMITS.clear();
    GLL.UserID = "ADM";
    GLL.Report = "AP Check Register";
    GLL.ReportTitle = "All Checks";
    GLL.ModifyDate = c_.today - 30;
    GLL.AccountFrom = kChecking;
    GLL.Orientation = "P";
    must(GLLIMITS.add(), GLLIMITS);
    const std::uint32_t register_all = GLL.LimitID;
    GLLIMITS.clear();
    GLL.UserID = "ADM";
    GLL.Report = "AP Check Register";
    GLL.ReportTitle = "Operating Account (locked)";
    GLL.ModifyDate = c_.today - 30;
    GLL.AccountFrom = kChecking;
    GLL.Locked = 1;
    GLL.Orientation = "L";
    GLL.ColorBars = 1;
    GLL.BarColor = 0xF0F0F0;
    must(GLLIMITS.add(), GLLIMITS);
    s_.report_formats += 2;
    favourite("GLLimits", register_all, "CLK", "A/P Check Register", "All Checks");

    // Purchase order listing formats and the company's printing limits.
    const std::pair<const char*, const char*> po[] = {{"PO Listing", "Open Orders"}, {"PO Listing", "Shop Expansion Orders"},
                                                      {"Generate POs", "Generate POs"}};
    for (const auto& [report, title] : po) {
      POLIMITS.clear();
      POL.UserID = "ADM";
      POL.Report = report;
      POL.ReportTitle = title;
      POL.ModifyDate = c_.today - 30;
      POL.Unreconciled = 1;
      POL.PartiallyReconciled = 1;
      POL.Orientation = "P";
      if (std::string(title) == "Shop Expansion Orders") POL.SelectedJobs = 1;
      must(POLIMITS.add(), POLIMITS);
      ++s_.report_formats;
      if (std::string(title) == "Shop Expansion Orders") {
        list_row("POLimits", POL.LimitID, "JobID", "900001", 0);
        list_row("POLimits", POL.LimitID, "VendorID", "", static_cast<std::int32_t>(supplier_));
        favourite("POLimits", POL.LimitID, "ADM", "Purchase Order Listing", title);
      }
    }

    // Import sources, and the check export of the payroll account: enabled, but its file
    // not named yet (a check run from that account asks; the operating account has none).
    struct Import {
      const char* report;
      const char* title;
      const char* name_from;
      const char* name_to;
      const char* format;
    };
    const Import imports[] = {{"AP Invoice Import", "*Invoices Exported from Kelvora", "", "", "C"},
                              {"PO Import", "*Purchase Orders Exported from Kelvora", "", "", "C"},
                              {"AP Check Export", "AP Check Export", "1020", "", "A"}};
    for (const Import& i : imports) {
      JCLIMITS.clear();
      JCL.Report = i.report;
      JCL.ReportTitle = i.title;
      JCL.PrintOrder = "C";
      JCL.NameFrom = i.name_from;  // the check export: the account
      JCL.NameTo = i.name_to;      // the check export: the export file
      JCL.FormatCode = i.format;
      if (std::string(i.report) == "AP Check Export") JCL.TypeB = 1;  // the check export: enabled
      must(JCLIMITS.add(), JCLIMITS);
      ++s_.report_formats;
    }

    // A user whose reports print in Courier New 10.
    USERFILE.clear();
    USR.UserID = "RPT";
    USR.FirstName = "Casey";
    USR.LastName = "Brennan";
    USR.UserName = "Casey Brennan";
    USR.EmailAddress = "Casey.Brennan@example.com";
    USR.EmailMethod = "SMTP";
    USR.AccessFlags = "01111111111111111111";  // not an administrator (as the clerk)
    USR.VendorTabRights = "1111111111";
    USR.JobAccessCode = "A";
    USR.ReportFontName = "Courier New";
    USR.ReportFontSize = 10;
    USR.MayPrintLienWaivers = 1;
    const PasswordHash h = hash_password(c_.user_password, c_.password_iterations);
    USR.PasswordHash = h.hash;
    USR.PasswordSalt = h.salt;
    USR.PasswordIterations = h.iterations;
    must(USERFILE.add(), USERFILE);
  }

  // ---- receipts, serial numbers, classifications, receivables
  void ledger_rows() {
    // Purchase order lines received against packing slips ('P', no invoice); the first
    // one's units carry serial numbers.
    int serial = 0;
    for (std::size_t i = 0; i < c_.received.size(); ++i) {
      const CaseContext::ReceivedLine& r = c_.received[i];
      POREC.clear();
      POR.DetailID = static_cast<klv::rt::ULong>(r.detail_id);
      POR.InvoiceID = 0;
      POR.LinkType = "P";
      POR.QtyReceived.set_units(r.quantity * 10000);
      POR.LocationID = "MAIN";
      POR.BinID = "A-01";
      must(POREC.add(), POREC);
      if (i == 0) {
        for (std::int64_t u = 0; u < std::min<std::int64_t>(r.quantity, 3); ++u) {
          INSERIAL.clear();
          INS.SerialID = ++serial;
          INS.SerialNo = "SN-" + std::to_string(r.detail_id) + "-" + std::to_string(u + 1);
          must(INSERIAL.add(), INSERIAL);
          PODETSER.clear();
          PODS.DetailID = r.detail_id;
          PODS.SerialNo = INS.SerialNo;
          PODS.SerialID = INS.SerialID;
          must(PODETSER.add(), PODETSER);
        }
      }
    }
    // The vendor classifications offered by the vendor form (the bulk's trades).
    const char* trades[] = {"Concrete", "Electric", "Plumbing", "Mechanical", "Drywall", "Roofing",
                            "Masonry", "Excavating", "Painting", "Steel Erectors", "Lumber", "Building Supply",
                            "Ready Mix", "Equipment Rental", "Hardware", "Glass", "Fuel & Lube", "Door & Frame"};
    for (const char* t : trades) {
      DROPLIST.clear();
      DPL.FieldName = "APV Classification";
      DPL.StringVal = t;
      DPL.DateAdded = c_.today - 400;
      DPL.UserID = "ADM";
      must(DROPLIST.add(), DROPLIST);
    }
    // Receivable invoices of the customers.
    struct Receivable {
      std::uint32_t customer;
      const char* number;
      int days_ago;
      Cents amount;
    };
    const Receivable receivables[] = {{1001, "AR-2207", 40, 18450000}, {1001, "AR-2231", 10, 9625000},
                                      {1002, "AR-2215", 25, 31200000}, {1003, "AR-2240", 5, 4475000}};
    for (const Receivable& r : receivables) {
      ARINV.clear();
      ARI.CustomerID = r.customer;
      ARI.InvoiceNo = r.number;
      ARI.InvoiceDate = c_.today - r.days_ago;
      ARI.InvoiceAmount.set_units(r.amount);
      ARI.TaxCode = c_.canada ? "GST" : "OR";
      if (c_.canada) ARI.GSTAmount.set_units(r.amount / 21);  // the 5 % GST within the amount
      must(ARINV.add(), ARINV);
    }
    if (c_.canada) {
      // For the GST/PST report: a code of a state outside Canada ("NY", printed as its
      // code), an invoice with British Columbia's GST and PST, and one without a tax code
      // (not a GST/PST invoice).
      ARTCODE.clear();
      ART.TaxCode = "NY";
      ART.State = "NY";
      ART.GSTPST = 1;
      ART.Description = "New York (work outside Canada)";
      must(ARTCODE.add(), ARTCODE);
      struct Taxed {
        std::uint32_t customer;
        const char* number;
        int days_ago;
        Cents amount, gst, pst;
        const char* code;
      };
      const Taxed taxed[] = {{1002, "AR-2252", 18, 2140000, 100000, 0, "NY"},
                             {1001, "AR-2263", 12, 2240000, 100000, 140000, "PST-BC"},
                             {1003, "AR-2270", 3, 1250000, 0, 0, ""}};
      for (const Taxed& t : taxed) {
        ARINV.clear();
        ARI.CustomerID = t.customer;
        ARI.InvoiceNo = t.number;
        ARI.InvoiceDate = c_.today - t.days_ago;
        ARI.InvoiceAmount.set_units(t.amount);
        ARI.TaxCode = t.code;
        ARI.GSTAmount.set_units(t.gst);
        ARI.PSTAmount.set_units(t.pst);
        must(ARINV.add(), ARINV);
      }
    }
  }

  // ---- attachments: small real files in attachments/<record id>/
  void attachments() {
    struct Attachment {
      std::uint32_t vendor;
      const char* caption;
      const char* file;
      const char* type;
      bool pdf;
    };
    const Attachment list[] = {{supplier_, "W-9 on file", "W-9.pdf", "PDF", true},
                               {sub_, "Certificate of insurance", "certificate.pdf", "PDF", true},
                               {sub_, "Site photo", "site-photo.png", "PNG", false}};
    const std::filesystem::path folder = std::filesystem::path(klv::rt::clip(DATAPATH.str())) / "attachments";
    for (const Attachment& a : list) {
      IMAGES.clear();
      IMG.Type = "APVendor";
      IMG.NumericID = a.vendor;
      IMG.Caption = a.caption;
      IMG.FileName = a.file;
      IMG.ImageType = a.type;
      IMG.FileDate = c_.today - 60;
      IMG.FileTime = 10 * 360000 + 1;
      must(IMAGES.add(), IMAGES);
      write_file(folder / std::to_string(static_cast<unsigned long>(IMG.RecordID)) / a.file,
                 a.pdf ? small_pdf(std::string(a.caption) + " - vendor " + std::to_string(a.vendor)) : small_png());
      ++s_.attachments;
    }
  }

  const CaseContext& c_;
  std::uint32_t invoice_id_, detail_id_;
  std::uint32_t sub_ = 1, sub2_ = 1, supplier_ = 1, supplier2_ = 1;
  std::uint32_t shares_ = 0;
  std::uint32_t change_order_line_ = 0;
  std::string posted_again_;  // the number of the posted invoice entered again in the proof batch
  std::string over_job_, over_code_;  // the subcontract budget line billed over its budget
  std::uint32_t over_vendor_ = 0;
  Cents over_amount_ = 0;
  CaseSummary s_;
};

}  // namespace cases

klv::rt::Date UnpostedInvoiceDate(klv::rt::Date today, int days_ago) {
  return std::max(today - days_ago, klv::rt::date(klv::rt::month(today), 1, klv::rt::year(today)));
}

std::string vendor_user_field(std::uint32_t vendor_id, char type, int field) {
  switch (field) {
    case 1: return cases::kRegions[vendor_id % cases::kRegions.size()];
    case 2: return type == 'S' && vendor_id % 2 == 1 ? "Yes" : "No";
    case 3: return vendor_id % 7 == 0 ? "Yes" : "No";
    case 4: return type == 'S' ? "Yes" : "";
    default: return "";
  }
}

std::string job_user_field(std::size_t job_index, int field) {
  static constexpr std::array<const char*, 3> kinds{"Commercial", "Institutional", "Residential"};
  switch (field) {
    case 1: return kinds[job_index % kinds.size()];
    case 2: return job_index % 2 == 0 ? "Public" : "Private";
    default: return "";
  }
}

CaseSummary write_demo_cases(const CaseContext& context) {
  const std::vector<klv::db::File*> files = {
      &SYSTEMS,  &JCHEADER, &JCCOST, &JCMANAGER, &JCCOH_FILE, &JCCOD_FILE,   &APBATCH,  &APINVB,  &APDETB,  &APINVPMB, &APDETPMB, &NOTES,
      &EXPIRE,   &PRDDEP,   &USERDEF,  &APLIMITS, &LIMLIST, &MEMLIMIT, &GLLIMITS, &POLIMITS, &JCLIMITS,
      &USERFILE, &POREC,    &INSERIAL, &PODETSER, &DROPLIST, &ARINV,   &ARTCODE, &IMAGES};
  int (*open_transaction)(double, const std::vector<klv::db::File*>&) = klv::db::logout;
  if (open_transaction(30, files) != 0) throw std::runtime_error("Demo company: no transaction: " + klv::db::error());
  CaseSummary s;
  try {
    s = cases::Cases(context).run();
  } catch (...) {
    klv::db::rollback();
    throw;
  }
  if (klv::db::commit() != 0) throw std::runtime_error("Demo company: cannot commit: " + klv::db::error());
  return s;
}

CaseSummary write_late_demo_cases(klv::rt::Date today, bool canada, std::int64_t bulk_invoices) {
  const std::vector<klv::db::File*> files = {&APBATCH,  &APINVB,  &APDETB,   &APINV,    &APDETAIL, &APINVPMT, &APDETPMT,
                                             &APHIST,   &APVENDOR, &ARSHIPTO, &INMASTER, &INSERIAL, &JCCOST,   &JCHEADER,
                                             &GLFISCAL, &SYSTEMS,  &POMASTER, &PODETAIL, &INVENDOR, &INCNVRT,  &NOTES,
                                             &JCCOD_FILE, &JCCOH_FILE, &INITEM, &INPURCH, &PODETSER, &IMAGES, &APTEMP};
  CaseContext c;
  c.today = today;
  c.canada = canada;
  c.bulk_invoices = bulk_invoices;
  // The first active subcontractors and suppliers, as the cases before took them.
  APVENDOR.clear();
  if (APVENDOR.set(APVENDOR.KeyVendorID) == 0)
    while (APVENDOR.next() == 0 && (c.subcontractors.size() < 2 || c.suppliers.size() < 2)) {
      if (APV.Active == 0) continue;
      auto& list = APV.Type.clipped() == "S" ? c.subcontractors : c.suppliers;
      if (list.size() < 2) list.push_back(static_cast<std::uint32_t>(APV.VendorID));
    }
  // A demo without an active subcontractor and supplier is too small for these cases.
  if (c.subcontractors.empty() || c.suppliers.empty()) return {};
  using cases::highest;
  c.next_invoice_id = static_cast<std::uint32_t>(
      std::max(highest(APINV, APINV.KeyInvoiceID, [] { return static_cast<std::int64_t>(API.InvoiceID); }),
               highest(APINVB, APINVB.KeyInvoiceID, [] { return static_cast<std::int64_t>(APIB.InvoiceID); })) + 1);
  c.next_detail_id = static_cast<std::uint32_t>(
      std::max(highest(APDETAIL, APDETAIL.KeyDetailID, [] { return static_cast<std::int64_t>(APD.DetailID); }),
               highest(APDETB, APDETB.KeyDetailID, [] { return static_cast<std::int64_t>(APDB.DetailID); })) + 1);
  if (klv::db::logout(30, files) != 0) throw std::runtime_error("Demo company: no transaction: " + klv::db::error());
  CaseSummary s;
  try {
    s = cases::Cases(c).late();
  } catch (...) {
    klv::db::rollback();
    throw;
  }
  if (klv::db::commit() != 0) throw std::runtime_error("Demo company: cannot commit: " + klv::db::error());
  return s;
}

}  // namespace klvdata::demo
