// The purchase order listing's selection: the order key of a purchase order number, the
// address lines, the opened bounds of a format, the tests of a purchase order and of its
// lines against the format, the three tables with their open amounts and reconciliation
// rows, and their sequence.
#include "klvap/purchasing/POListingSelection.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "klvap/shared/FormatLists.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap::purchasing {

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Long;

std::string first(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// Whether the format's list of `kind` holds the value.
bool listed(const char* kind, Long number) {
  return FormatListHolds({"POLimits", static_cast<Long>(POL.LimitID)}, kind, number);
}
bool listed(const char* kind, const std::string& text) {
  return FormatListHolds({"POLimits", static_cast<Long>(POL.LimitID)}, kind, text);
}

bool in_range(const std::string& value, const std::string& from, const std::string& to) {
  return value >= from && value <= to;
}

// The job tests of a purchase order's default job or of a line's job.
struct JobTests {
  bool whole = false;  // the purchase order's default job ("Whole POs Only")
  bool passes(const std::string& job) {
    if (POL.SelectedJobs == 1 && !job.empty() && !in_range(job, clip(POL.JobFrom.str()), clip(POL.JobTo.str())))
      return false;
    if (POL.SelectedJobs == 2 && (whole || !job.empty()) && !listed("JobID", job)) return false;
    if (POL.SelectedRef == 1 && job.empty()) return false;
    if (POL.SelectedRef == 2 && !job.empty()) return false;
    const bool leaveInactive = clip(POL.CatFrom.str()).empty();
    const bool leaveClosed = clip(POL.CatTo.str()).empty();
    if (job.empty() || (!leaveInactive && !leaveClosed)) return true;
    if (clip(JCH.JobID.str()) != job) {
      JCHEADER.clear();
      JCH.JobID = job;
      // A job not on file is neither closed nor inactive.
      if (JCHEADER.get(JCHEADER.KeyJobID) != 0) {
        JCHEADER.clear();
        return true;
      }
    }
    if (leaveClosed && JCH.Closed != 0) return false;
    if (leaveInactive && JCH.Active == 0) return false;
    return true;
  }
};

bool TestPOLimits(const std::string& poSort) {
  const bool whole = clip(POL.SortDetail.str()) == "W";
  if (whole && !JobTests{true}.passes(clip(POM.DefaultJob.str()))) return false;
  if (POL.POType == 1 && POM.SubCommitment == 1) return false;
  if (POL.POType == 2 && POM.SubCommitment != 1) return false;
  switch (POM.Reconciled) {
    case 0: if (POL.Unreconciled == 0) return false; break;
    case 1: if (POL.PartiallyReconciled == 0) return false; break;
    case 2: if (POL.FullyReconciled == 0) return false; break;
    case 3: if (POL.PartiallyReconciledPackSlip == 0) return false; break;
    case 4: if (POL.FullyReconciledPackSlip == 0) return false; break;
    default: break;
  }
  const auto vendor = static_cast<std::int64_t>(POM.VendorID);
  if (POL.SelectedVendors == 1 && (vendor < static_cast<std::int64_t>(POL.VendorFrom) ||
                                   vendor > static_cast<std::int64_t>(POL.VendorTo)))
    return false;
  if (POL.SelectedVendors == 2 && !listed("VendorID", POM.VendorID)) return false;
  if (POL.SelectedPONumbers == 1 &&
      (poSort < POListingSortKey(POL.POFrom.str()) || poSort > POListingSortKey(POL.POTo.str())))
    return false;
  if (POL.SelectedPONumbers == 2 && !listed("PONumber", POM.POID)) return false;
  if (POL.SelectedDates == 1) {
    const std::string type = POL.DateLimitType.str();
    Long date = 0;
    bool limited = true;
    if (type == "I") date = POM.IssueDate;
    else if (type == "A") date = POM.DeliverAfterDate;
    else if (type == "E") date = POM.DeliveryDate;
    else if (type == "D") date = POM.DeadlineDate;
    else if (type == "P") date = POM.ApprovedDate;
    else limited = false;
    if (limited && (date < POL.DateFrom || date > POL.DateTo)) return false;
  }
  return true;
}

bool TestLineLimits() {
  if (clip(POL.SortDetail.str()) != "W" && !JobTests{false}.passes(clip(POD.JobID.str()))) return false;
  const std::string code = first(clip(POD.CostCode.str()), static_cast<std::size_t>(std::max<Long>(COSTCODELEN, 0)));
  if (POL.SelectedCostCodes == 1 && !in_range(code, clip(POL.CostCodeFrom.str()), clip(POL.CostCodeTo.str())))
    return false;
  if (POL.SelectedCostCodes == 2 && !listed("CostCode", code)) return false;
  if (POL.SelectedEquipment == 1 &&
      !in_range(clip(POD.EquipmentID.str()), clip(POL.EQFrom.str()), clip(POL.EQTo.str())))
    return false;
  return true;
}

// Where the tables' rows are: each order's row by its id, so that gathering stays linear
// however many lines there are; and the vendors and jobs already read.
struct TableIndex {
  std::unordered_map<Long, std::size_t> masters;
  // The vendors and default jobs read so far (one read each for the whole listing).
  struct Vendor {
    bool found = false;
    std::string name;
    std::array<std::string, 3> lines;
  };
  std::unordered_map<Long, Vendor> vendors;
  std::unordered_map<std::string, std::optional<std::string>> jobs;
  void rebuild(const POListingTables& t) {
    masters.clear();
    for (std::size_t i = 0; i < t.masters.size(); ++i) masters[t.masters[i].POID] = i;
  }
};

// Answers false when the order was listed already (its lines with it).
bool AddMasterRow(POListingTables& t, TableIndex& ix, const std::string& poSort) {
  if (ix.masters.count(POM.POID) != 0) return false;
  POListingMaster m;
  m.POID = POM.POID;
  m.POSort = poSort;
  m.PONumber = clip(first(POM.PONumber.str(), 14));
  auto vendor = ix.vendors.find(POM.VendorID);
  if (vendor == ix.vendors.end()) {
    TableIndex::Vendor v;
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) {
      v.found = true;
      v.name = clip(APV.VendorName.str());
      v.lines = ComposeAddressLines(APV.Address.str(), APV.Address2.str(), APV.City.str(), APV.State.str(),
                                    APV.Zip.str());
    }
    vendor = ix.vendors.emplace(POM.VendorID, std::move(v)).first;
  }
  if (vendor->second.found) {
    m.VendorName = vendor->second.name;
    m.VendorLines = vendor->second.lines;
    m.VendorString = first("(" + std::to_string(POM.VendorID) + ") " + m.VendorName, 60);
  } else {
    m.VendorName = "Vendor Not Found";
  }
  m.IssueDate = POM.IssueDate;
  m.DeliverAfterDate = POM.DeliverAfterDate;
  m.DeliveryDate = POM.DeliveryDate;
  m.OriginalAmount = POM.POAmount.dec();
  if (!clip(POM.ShipToName.str()).empty()) {
    m.ShipToString = "Ship To:";
    m.ShipToName = clip(POM.ShipToName.str());
    m.ShipToLines = ComposeAddressLines(POM.ShipToAddress1.str(), POM.ShipToAddress2.str(), POM.ShipToCity.str(),
                                        POM.ShipToState.str(), POM.ShipToZip.str());
  }
  const std::string job = clip(POM.DefaultJob.str());
  if (!job.empty()) {
    auto name = ix.jobs.find(job);
    if (name == ix.jobs.end()) {
      JCHEADER.clear();
      JCH.JobID = job;
      std::optional<std::string> found;
      if (JCHEADER.get(JCHEADER.KeyJobID) == 0) found = clip(JCH.JobName.str());
      else JCHEADER.clear();
      name = ix.jobs.emplace(job, std::move(found)).first;
    }
    if (name->second) {
      m.JobString1 = first("Default Job: " + job, 25);
      m.JobString2 = *name->second;
      m.JobString3 = first("(" + job + ") " + *name->second, 60);
    }
  }
  m.JobID = job;
  ix.masters[m.POID] = t.masters.size();
  t.masters.push_back(std::move(m));
  return true;
}

void AddReconcileRows(POListingTables& t) {
  if (POD.QtyRcvdNotInvoiced.dec() != klv::rt::Dec()) {
    POListingReconcile r;
    r.DetailID = POD.DetailID;
    r.Quantity = POD.QtyRcvdNotInvoiced.dec();
    r.Description = "Reconciled by Pack Slip";
    t.reconciles.push_back(std::move(r));
  }
  POREC.clear();
  POR.DetailID = static_cast<klv::rt::ULong>(POD.DetailID);
  if (POREC.set(POREC.KeyDetailID, POREC.KeyDetailID) != 0) return;
  while (POREC.next() == 0 && static_cast<Long>(POR.DetailID) == POD.DetailID) {
    POListingReconcile r;
    r.DetailID = POD.DetailID;
    if (POR.InvoiceID != 0) {
      APINV.clear();
      API.InvoiceID = static_cast<Long>(POR.InvoiceID);
      std::string number, date;
      if (APINV.get(APINV.KeyInvoiceID) == 0) {
        number = clip(API.InvoiceNo.str());
        if (API.InvoiceDate != 0) date = klv::rt::format(klv::rt::Value(API.InvoiceDate), "@d01");
      }
      r.Quantity = POR.QtyReconciled.dec();
      r.Description = "Reconciled by Invoice #" + number + " (" + date + ")";
    } else {
      if (POR.QtyReceived.dec() == klv::rt::Dec()) continue;
      r.Quantity = POR.QtyReceived.dec();
      r.Description = "Reconciled by Pack Slip";
    }
    r.UnitPrice = klv::rt::Dec::from_double(static_cast<double>(POR.PriceReconciled));
    r.Amount = POR.TotalReconciled.dec();
    t.reconciles.push_back(std::move(r));
  }
}

// A line of an order read for the first time: each line is taken once.
void AddDetailRow(POListingTables& t) {
  POListingDetail d;
  d.PORef = POD.POID;
  d.DetailID = POD.DetailID;
  // The record's texts are read in place (no copy of a whole field first).
  d.ItemID = clip(POD.ItemID.view());
  if (d.ItemID.size() > 7) d.ItemID.resize(7);
  d.VendorCatalogID = clip(POD.VendorCatalogID.view());
  d.Description = clip(POD.Description.view().substr(0, 60));
  d.ReceiptDate = POD.ReceiptDate;
  d.QtyOrdered = POD.QtyOrdered.dec();
  d.UnitName = clip(POD.UnitName.view());
  d.Received = POD.QtyRcvdNotInvoiced.dec() + POD.QtyInvoiced.dec();
  d.UnitPrice = static_cast<double>(POD.UnitPrice);
  d.TotalAmount = POD.TotalAmount.dec();
  const std::string type = clip(POD.DetailType.view());
  if (type == "Job") d.SubsidiaryString = clip(POD.JobID.view()) + " " + clip(POD.CostCode.view());
  else if (type == "G/L Account") d.SubsidiaryString = clip(POD.Account.view()) + "A";
  else if (type == "Equipment") d.SubsidiaryString = clip(POD.EquipmentID.view()) + " " + clip(POD.CostCategory.view());
  if (d.SubsidiaryString.size() > 25) d.SubsidiaryString.resize(25);
  d.TextFlag = POD.TextFlag;
  d.RecAmount = POD.AmountInvoiced.dec();
  d.SequenceNo = POD.SequenceNo;
  // A line that received and invoiced nothing never prints reconciliation rows: its links
  // are not looked up.
  const bool reconciled = !d.Received.dec().is_zero() || !d.RecAmount.dec().is_zero();
  t.details.push_back(std::move(d));
  if (reconciled) AddReconcileRows(t);
}

void DropPurchaseOrder(POListingTables& t, TableIndex& ix, Long poid) {
  if (!t.masters.empty() && t.masters.back().POID == poid) {
    // The order being read: its rows are the last ones added, taken off the end.
    std::unordered_set<Long> lines;
    while (!t.details.empty() && t.details.back().PORef == poid) {
      lines.insert(t.details.back().DetailID);
      t.details.pop_back();
    }
    while (!t.reconciles.empty() && lines.count(t.reconciles.back().DetailID) != 0) t.reconciles.pop_back();
    t.masters.pop_back();
    ix.masters.erase(poid);
    return;
  }
  std::unordered_set<Long> dropped;
  for (const auto& d : t.details)
    if (d.PORef == poid) dropped.insert(d.DetailID);
  std::erase_if(t.masters, [&](const POListingMaster& m) { return m.POID == poid; });
  std::erase_if(t.details, [&](const POListingDetail& d) { return d.PORef == poid; });
  std::erase_if(t.reconciles, [&](const POListingReconcile& r) { return dropped.count(r.DetailID) != 0; });
  ix.rebuild(t);
}

POListingMaster* master_of(POListingTables& t, const TableIndex& ix, Long poid) {
  const auto at = ix.masters.find(poid);
  return at == ix.masters.end() ? nullptr : &t.masters[at->second];
}

// The lines of the purchase order in the POMASTER buffer; false when a line rejected the
// whole purchase order.
bool AddPOLines(POListingTables& t, TableIndex& ix) {
  const bool whole = clip(POL.SortDetail.str()) == "W";
  const Long poid = POM.POID;
  PODETAIL.clear();
  POD.POID = poid;
  if (PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID) != 0) return true;
  POListingMaster* m = master_of(t, ix, poid);  // stays in place while lines are added
  while (PODETAIL.next() == 0 && POD.POID == poid) {
    if (!TestLineLimits()) {
      if (!whole) continue;
      DropPurchaseOrder(t, ix, poid);
      return false;
    }
    AddDetailRow(t);
    if (m) m->SubTotal = m->SubTotal.dec() + POD.TotalAmount.dec() - POD.AmountInvoiced.dec();
  }
  return true;
}

// The open amount of a kept purchase order (the POMASTER buffer).
void SetOpenAmount(POListingTables& t, const TableIndex& ix) {
  POListingMaster* m = master_of(t, ix, POM.POID);
  if (m == nullptr) return;
  if (POM.Reconciled == 2) {
    m->TaxAmount = klv::rt::Dec();
    m->POAmount = klv::rt::Dec();
    return;
  }
  m->TaxAmount = POM.TaxAmount.dec();
  m->POAmount = m->SubTotal.dec() + m->TaxAmount.dec();
  if (m->POAmount.dec() < klv::rt::Dec() && POL.ColorCoding != 1) m->POAmount = klv::rt::Dec();
}

}  // namespace

std::string POListingSortKey(std::string_view number) {
  std::string text = clip(first(std::string(number), 15));
  if (klv::rt::is_numeric(text)) {
    text.erase(0, text.find_first_not_of(' '));
    return std::string(15 - std::min<std::size_t>(15, text.size()), '0') + text;
  }
  if (text.size() >= 15) return "A" + text.substr(0, 14);
  return "A" + std::string(14 - text.size(), '0') + text;
}

std::array<std::string, 3> ComposeAddressLines(std::string_view street1, std::string_view street2,
                                               std::string_view city, std::string_view state, std::string_view zip) {
  const std::string c = clip(std::string(city)), s = clip(std::string(state)), z = clip(std::string(zip));
  const std::string cityLine = c.empty() ? s + "  " + z : c + ", " + s + "  " + z;
  const std::string a = clip(std::string(street1)), b = clip(std::string(street2));
  if (!a.empty() && !b.empty()) return {a, b, cityLine};
  if (!a.empty() || !b.empty()) return {a.empty() ? b : a, cityLine, ""};
  return {cityLine, "", ""};
}

void OpenListingBounds() {
  if (POL.SelectedPONumbers == 1 && clip(POL.POTo.str()).empty()) POL.POTo = std::string(20, 'Z');
  if (POL.SelectedVendors == 1 && POL.VendorTo == 0) POL.VendorTo = 99999999;
  if (POL.SelectedDates == 1 && POL.DateTo == 0) POL.DateTo = klv::rt::today() + 1000;
  if (POL.SelectedEquipment == 1 && clip(POL.EQTo.str()).empty()) POL.EQTo = std::string(10, 'Z');
  if (POL.SelectedJobs == 1 && clip(POL.JobTo.str()).empty()) POL.JobTo = std::string(10, 'Z');
  if (POL.SelectedCostCodes == 1 && clip(POL.CostCodeTo.str()).empty()) POL.CostCodeTo = std::string(10, 'Z');
}

POListingTables BuildListingQueues() {
  OpenListingBounds();
  POListingTables t;
  TableIndex ix;
  JCHEADER.clear();
  // The purchase orders through a key range where the format allows one, else all of them.
  enum class Read { Vendor, Job, All } read = Read::All;
  POMASTER.clear();
  int rc = 0;
  if (POL.SelectedVendors == 1) {
    read = Read::Vendor;
    POM.VendorID = static_cast<Long>(POL.VendorFrom);
    rc = POMASTER.set(POMASTER.KeyVendorID, POMASTER.KeyVendorID);
  } else if (POL.SelectedJobs == 1 && clip(POL.SortDetail.str()) == "W" && POL.SelectedRef == 1) {
    read = Read::Job;
    POM.DefaultJob = POL.JobFrom;
    rc = POMASTER.set(POMASTER.KeyJobID, POMASTER.KeyJobID);
  } else {
    rc = POMASTER.set();
  }
  if (rc != 0) return t;
  while (POMASTER.next() == 0) {
    if (read == Read::Vendor && static_cast<std::int64_t>(POM.VendorID) > static_cast<std::int64_t>(POL.VendorTo))
      break;
    if (read == Read::Job && clip(POM.DefaultJob.str()) > clip(POL.JobTo.str())) break;
    const std::string poSort = POListingSortKey(POM.PONumber.str());
    if (!TestPOLimits(poSort)) continue;
    if (!AddMasterRow(t, ix, poSort)) continue;
    if (AddPOLines(t, ix)) SetOpenAmount(t, ix);
  }
  return t;
}

void SortListing(POListingTables& t, std::string_view sequence) {
  auto& m = t.masters;
  if (sequence == "P") {
    std::stable_sort(m.begin(), m.end(), [](const auto& a, const auto& b) { return a.PONumber < b.PONumber; });
  } else if (sequence == "R") {
    std::stable_sort(m.begin(), m.end(), [](const auto& a, const auto& b) { return a.POID < b.POID; });
  } else if (sequence == "J") {
    std::stable_sort(m.begin(), m.end(), [](const auto& a, const auto& b) {
      if (a.JobID != b.JobID) return a.JobID < b.JobID;
      if (a.VendorName != b.VendorName) return a.VendorName < b.VendorName;
      return a.PONumber < b.PONumber;
    });
  } else if (sequence == "j") {
    std::stable_sort(m.begin(), m.end(), [](const auto& a, const auto& b) {
      if (a.JobID != b.JobID) return a.JobID < b.JobID;
      return a.PONumber < b.PONumber;
    });
  }
  // The lines by order and sequence: their places are sorted and each line then moved once
  // (a line is large; sorting the lines themselves moved each one many times).
  auto& d = t.details;
  const auto before = [&d](std::size_t a, std::size_t b) {
    if (d[a].PORef != d[b].PORef) return d[a].PORef < d[b].PORef;
    return d[a].SequenceNo < d[b].SequenceNo;
  };
  std::vector<std::size_t> order(d.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (std::is_sorted(order.begin(), order.end(), before)) return;
  std::stable_sort(order.begin(), order.end(), before);
  std::deque<POListingDetail> sorted;
  for (const std::size_t i : order) sorted.push_back(std::move(d[i]));
  d = std::move(sorted);
}

}  // namespace klvap::purchasing
