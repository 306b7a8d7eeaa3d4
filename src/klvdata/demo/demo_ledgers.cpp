// The demo company's other ledgers as the sibling libraries' lists show them: equipment and
// cost categories, inventory locations, bins, items and vendor catalogue rows.
#include "klvdata/demo/demo_ledgers.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/db/transaction.hpp"

namespace klvdata::demo {

namespace {

void must(int rc, klv::db::File& f) {
  if (rc != 0) throw std::runtime_error("Demo company: cannot add a row to " + f.label() + ": " + f.error());
}

klv::rt::Decimal<31, 15> price(const char* text) { return klv::rt::Decimal<31, 15>(*klv::rt::Dec::parse(text)); }

}  // namespace

LedgerDemoSummary fill_ledger_demo() {
  LedgerDemoSummary s;
  const std::vector<klv::db::File*> files = {&EQHEADER, &EQCODE,  &EQCOST,  &INLOC,    &INBIN, &INMASTER,
                                             &INVENDOR, &ARTCODE, &ARCUST,  &ARSHIPTO, &NOTES};
  int (*open_transaction)(double, const std::vector<klv::db::File*>&) = klv::db::logout;
  if (open_transaction(30, files) != 0) throw std::runtime_error("Demo company: no transaction: " + klv::db::error());
  try {
    // Equipment and cost categories.
    struct Category {
      const char* id;
      const char* description;
      const char* unit;
      const char* account;  // what the equipment's costs of the category are charged to
    };
    const Category categories[] = {{"FUEL", "Fuel and Oil", "GAL", "5300"},
                                   {"REPAIR", "Repairs and Parts", "", "5300"},
                                   {"RENT", "Outside Rental", "DAY", "5300"},
                                   {"INS", "Insurance", "", "6400"}};
    for (const auto& c : categories) {
      EQCODE.clear();
      EQD.CategoryID = c.id;
      EQD.Description = c.description;
      must(EQCODE.add(), EQCODE);
      ++s.equipment_categories;
    }
    struct Equipment {
      const char* id;
      const char* description;
      int active;
      std::vector<int> categories;  // indexes into `categories`
    };
    const Equipment equipment[] = {{"EX-200", "Excavator, 20 ton", 1, {0, 1, 3}},
                                   {"LD-950", "Wheel Loader", 1, {0, 1, 3}},
                                   {"TR-12", "Dump Truck #12", 1, {0, 1}},
                                   {"CR-60", "Crane, 60 ton (rented)", 1, {2}},
                                   {"CM-07", "Concrete Mixer (retired)", 0, {1}}};
    for (const auto& e : equipment) {
      EQHEADER.clear();
      EQH.EquipmentID = e.id;
      EQH.Description = e.description;
      EQH.Active = static_cast<klv::rt::Byte>(e.active);
      must(EQHEADER.add(), EQHEADER);
      ++s.equipment;
      for (int i : e.categories) {
        EQCOST.clear();
        EQC.EquipmentID = e.id;
        EQC.CostCategory = categories[i].id;
        EQC.UnitName = categories[i].unit;
        EQC.GLAccount = categories[i].account;
        EQC.RecordID = std::string(e.id) + std::string(10 - std::string(e.id).size(), ' ') + categories[i].id;
        must(EQCOST.add(), EQCOST);
      }
    }

    // Locations and bins.
    struct Location {
      const char* id;
      const char* description;
      std::vector<const char*> bins;
    };
    const Location locations[] = {{"MAIN", "Main Warehouse, 2200 Industrial Way", {"A-01", "A-02", "B-01", "YARD"}},
                                  {"SHOP", "Equipment Shop", {"PARTS", "OIL"}},
                                  {"SITE", "Job Site Container", {"C-1"}}};
    for (const auto& l : locations) {
      INLOC.clear();
      INL.LocationID = l.id;
      INL.Description = l.description;
      must(INLOC.add(), INLOC);
      ++s.locations;
      for (const char* b : l.bins) {
        INBIN.clear();
        INBN.LocationID = l.id;
        INBN.BinID = b;
        INBN.Description = std::string(l.id) + " bin " + b;
        must(INBIN.add(), INBIN);
        ++s.bins;
      }
    }

    // Items and the first vendors' catalogues.
    struct Item {
      const char* id;
      const char* description;
      const char* unit;
      const char* location;
      const char* bin;
      const char* cost;
    };
    const Item items[] = {{"PVC-4-SCH40", "PVC pipe, 4 in., schedule 40, 20 ft", "EA", "MAIN", "A-01", "38.50"},
                          {"REBAR-4", "Rebar #4, 20 ft", "EA", "MAIN", "YARD", "9.75"},
                          {"CONC-MIX-80", "Concrete mix, 80 lb bag", "BAG", "MAIN", "B-01", "6.40"},
                          {"LUMBER-2X4-8", "Lumber 2x4, 8 ft, stud grade", "EA", "MAIN", "A-02", "4.15"},
                          {"BOLT-AN-5/8", "Anchor bolt 5/8 x 10 in.", "BOX", "SHOP", "PARTS", "62.00"},
                          {"OIL-15W40", "Engine oil 15W-40, 5 gal", "PAIL", "SHOP", "OIL", "71.90"}};
    std::vector<klv::rt::ULong> vendors;
    APVENDOR.clear();
    if (APVENDOR.set(APVENDOR.KeyVendorID) == 0)
      while (vendors.size() < 3 && APVENDOR.next() == 0) vendors.push_back(APV.VendorID);
    for (std::size_t i = 0; i < std::size(items); ++i) {
      const Item& it = items[i];
      INMASTER.clear();
      INM.ItemID = it.id;
      INM.Description = it.description;
      INM.UnitName = it.unit;
      INM.StockUnit = it.unit;
      INM.DefaultLocationID = it.location;
      INM.DefaultBinID = it.bin;
      INM.UnitCost = price(it.cost);
      INM.Taxable = 1;
      must(INMASTER.add(), INMASTER);
      ++s.items;
      // Each item from one or two of the first vendors, the first at priority 1.
      for (std::size_t k = 0; k < vendors.size() && k < 2; ++k) {
        if (k == 1 && i % 2 == 1) break;
        INVENDOR.clear();
        INV.ItemID = it.id;
        INV.VendorID = static_cast<klv::rt::Long>(vendors[(i + k) % vendors.size()]);
        INV.Priority = static_cast<klv::rt::Byte>(k + 1);
        INV.CatalogID = "C" + std::to_string(INV.VendorID) + "-" + std::to_string(100 + i);
        INV.UnitName = it.unit;
        INV.Price = price(it.cost);
        INV.UnitPrice = price(it.cost);
        INV.MinimumOrder = klv::rt::Decimal<15, 4>(k == 0 ? 1 : 10);
        must(INVENDOR.add(), INVENDOR);
        ++s.catalog_rows;
      }
    }

    // Sales tax codes, GST and PST among them.
    struct Tax {
      const char* code;
      const char* state;
      int gstpst;
      const char* description;
    };
    const Tax taxes[] = {{"OR", "OR", 0, "Oregon (no sales tax)"},
                         {"WA-KING", "WA", 0, "Washington, King County"},
                         {"WA-CLARK", "WA", 0, "Washington, Clark County"},
                         {"GST", "", 1, "Goods and Services Tax"},
                         {"PST-BC", "BC", 1, "Provincial Sales Tax, British Columbia"}};
    for (const auto& t : taxes) {
      ARTCODE.clear();
      ART.TaxCode = t.code;
      ART.State = t.state;
      ART.GSTPST = static_cast<klv::rt::Byte>(t.gstpst);
      ART.Description = t.description;
      must(ARTCODE.add(), ARTCODE);
      ++s.tax_codes;
    }

    // Customers and their ship-to addresses.
    struct ShipTo {
      const char* name;
      const char* address;
      const char* city;
      const char* state;
      const char* zip;
    };
    struct Customer {
      klv::rt::ULong id;
      const char* name;
      const char* city;
      std::vector<ShipTo> shipTo;
    };
    const Customer customers[] = {
        {1001, "Columbia Medical Partners", "Portland",
         {{"Columbia Medical - East Clinic", "4410 NE Halsey St", "Portland", "OR", "97213"},
          {"Columbia Medical - Lab Annex", "915 SW Jefferson St", "Portland", "OR", "97201"}}},
        {1002, "Lakeview School District", "Vancouver",
         {{"Lakeview Middle School", "3200 E 18th St", "Vancouver", "WA", "98661"}}},
        {1003, "Pacific Crest Retail", "Salem", {}}};
    for (const auto& c : customers) {
      ARCUST.clear();
      ARC.CustomerID = c.id;
      ARC.CustomerName = c.name;
      ARC.City = c.city;
      must(ARCUST.add(), ARCUST);
      ++s.customers;
      for (const auto& a : c.shipTo) {
        ARSHIPTO.clear();
        ARS.CustomerID = static_cast<klv::rt::Long>(c.id);
        ARS.Name = a.name;
        ARS.Address1 = a.address;
        ARS.City = a.city;
        ARS.State = a.state;
        ARS.Zip = a.zip;
        must(ARSHIPTO.add(), ARSHIPTO);
        ++s.ship_to_addresses;
      }
    }

    // Standard texts of purchase order lines.
    const std::pair<const char*, const char*> texts[] = {
        {"Delivery", "Deliver to the north gate between 7:00 and 3:30. Call the site super 30 minutes before arrival."},
        {"Certified", "Material certifications and mill test reports must accompany the delivery."},
        {"Pricing", "Prices firm through completion of the project. No substitutions without written approval."}};
    for (const auto& [heading, text] : texts) {
      NOTES.clear();
      NOTE.FileName = "StdText";
      NOTE.EntityID = "PODetail";
      NOTE.Heading = heading;
      NOTE.Note = text;
      must(NOTES.add(), NOTES);
      ++s.standard_texts;
    }
  } catch (...) {
    klv::db::rollback();
    throw;
  }
  if (klv::db::commit() != 0) throw std::runtime_error("Demo company: cannot commit: " + klv::db::error());
  return s;
}

}  // namespace klvdata::demo
