// The demo's particular cases of purchasing: purchase orders the order and line forms open on,
// orders received against packing slips, orders part way through their invoices and a
// subcontract's commitments, each with what it commits to its budget line.
#include "klvdata/demo/demo_cases_writer.hpp"

#include <algorithm>

namespace klvdata::demo::cases {

// ---- purchase orders the order and line forms open on: a budget line a small order
// takes over budget, lines on change-order lines, inventory lines bought by the dozen,
// a text line, items of three catalogue vendors and the notes the forms pop up. Every
// committed cost and quantity on order they add is what the committed-cost rule counts.
void Cases::purchase_order_cases() {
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
void Cases::receiving_cases() {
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
      // What the line holds on order as the purchasing side counts it: its stocking quantity
      // less what was received, never below 0 (a return line holds nothing).
      INM.QtyOnOrder.set_units(INM.QtyOnOrder.units() + std::max<std::int64_t>(0, line.INVQuantity.units() - stock));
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
void Cases::reconciliation_cases() {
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
void Cases::commitment_cases() {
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
void Cases::commit(const std::string& job, const std::string& code, klv::rt::Long codid, Cents amount) {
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

}  // namespace klvdata::demo::cases
