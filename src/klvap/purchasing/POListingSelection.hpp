#pragma once
// The purchase order listing's selection: which purchase orders and lines a listing format
// (the POLIMITS row in the buffer, family "PO Listing") takes, gathered into three tables
// (the orders with their open amounts, their lines, the lines' reconciliation rows) and put
// in the format's sequence. The listing prints the tables; nothing here writes a file.
#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::purchasing {

// Amounts keep 15 digits, as the purchase order files do.
using ListingAmount = klv::rt::Decimal<15, 2>;

// One listed purchase order (MasterQueue).
struct POListingMaster {
  klv::rt::Long POID = 0;
  std::string POSort;    // the order key of the number (POListingSortKey)
  std::string PONumber;  // as printed, its first 14 characters
  klv::rt::Long IssueDate = 0, DeliverAfterDate = 0, DeliveryDate = 0;
  std::string VendorName;
  std::array<std::string, 3> VendorLines;
  ListingAmount SubTotal, TaxAmount, POAmount;
  std::string ShipToString, ShipToName;
  std::array<std::string, 3> ShipToLines;
  std::string JobID;
  ListingAmount OriginalAmount;
  std::string JobString1, JobString2, JobString3;
  std::string VendorString;
};

// One listed line (DetailQueue).
struct POListingDetail {
  klv::rt::Long PORef = 0;
  klv::rt::Long DetailID = 0;
  std::string ItemID;  // its first 7 characters
  std::string VendorCatalogID;
  std::string Description;  // its first 60 characters
  klv::rt::Long ReceiptDate = 0;
  ListingAmount QtyOrdered;
  std::string UnitName;
  ListingAmount Received;  // received and not invoiced plus invoiced
  double UnitPrice = 0;
  ListingAmount TotalAmount;
  std::string SubsidiaryString;  // where the line is charged
  klv::rt::Byte TextFlag = 0;
  ListingAmount RecAmount;  // invoiced
  klv::rt::Long SequenceNo = 0;
};

// One reconciliation row of a listed line (ReconcileQueue).
struct POListingReconcile {
  klv::rt::Long DetailID = 0;
  ListingAmount Quantity, UnitPrice, Amount;
  std::string Description;
};

struct POListingTables {
  std::vector<POListingMaster> masters;
  std::deque<POListingDetail> details;  // grows without moving the lines already gathered
  std::vector<POListingReconcile> reconciles;
};

// The order key of a purchase order number (its first 15 characters): a number zero-filled
// on the left to 15 characters; any other text "A", zeros and the clipped text in 15
// characters. Numbers thereby compare by value and come before every other number.
std::string POListingSortKey(std::string_view number);

// The three address lines of a street, a second street line, city, state and zip: the
// street lines present, then "City, ST  Zip" (without a city "ST  Zip"), blanks after.
std::array<std::string, 3> ComposeAddressLines(std::string_view street1, std::string_view street2,
                                               std::string_view city, std::string_view state, std::string_view zip);

// Opens the empty upper bounds of the format in the POLIMITS buffer (a purchase order,
// equipment, job or cost code range to "Z"s, a vendor range to 99999999, a date range to
// today plus 1000 days). The buffer keeps them; nothing is written.
void OpenListingBounds();

// The tables of the format in the POLIMITS buffer (its bounds opened first), unsorted: the
// purchase orders in the order they were read.
POListingTables BuildListingQueues();

// Puts the tables in the format's sequence ("P" number, "R" reference, "J" job, vendor
// name and number, "j" job and number, any other the order of reading); each order's lines
// in line order.
void SortListing(POListingTables& tables, std::string_view sequence);

}  // namespace klvap::purchasing
