#pragma once
// The purchase order line form's fixture: a company with a purchase order of vendor 10
// (POMASTER, in the buffers as the order form leaves them), a job with budget lines and a
// change order, an account, items with a unit conversion of factor 12 and the catalogue
// rows of two vendors. Job ids are 5 characters and cost codes 4 (5 with the type letter).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/UpdatePODetail.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace po_line_test {

using namespace klvdata;
namespace MOD = klvap::purchasing::MOD;
using klv::rt::clip;
using klv::rt::trim;

// A script driver that keeps every message box it answers.
struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

inline void add_vendor(klv::rt::ULong id, const char* name) {
  APVENDOR.clear();
  APV.VendorID = id;
  APV.VendorName = name;
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
}

inline void add_budget(const char* job, const char* mask, const char* budget, const char* cost, const char* committed,
                       const char* type = "M") {
  const std::string m = mask;
  JCCOST.clear();
  JCC.JobID = job;
  JCC.CostCode = m.substr(0, m.size() - 1);
  JCC.CostType = type;
  JCC.EntryMask = mask;
  std::string rid = job, code = m.substr(0, m.size() - 1);
  rid.resize(10, ' ');
  code.resize(10, ' ');
  JCC.RecordID = rid + code + m.substr(m.size() - 1);
  JCC.JobCodeType = JCC.RecordID;
  JCC.Description = std::string("Budget ") + mask;
  JCC.CurrentBudget = std::string_view(budget);
  JCC.CostToDate = std::string_view(cost);
  JCC.CommittedCost = std::string_view(committed);
  ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
}

inline bool read_budget(const char* job, const char* mask) {
  JCCOST.clear();
  JCC.JobID = job;
  JCC.EntryMask = mask;
  if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0) return false;
  return clip(JCC.JobID.str()) == job && clip(JCC.EntryMask.str()) == mask;
}

inline void add_item(const char* id, const char* description, const char* unit, const char* cost) {
  INMASTER.clear();
  INM.ItemID = id;
  INM.Description = description;
  INM.StockUnit = unit;
  INM.UnitName = unit;
  INM.UnitCost = std::string_view(cost);
  INM.Taxable = 1;
  ASSERT_EQ(INMASTER.add(), 0) << INMASTER.error();
}

inline void add_catalogue(const char* item, long vendor, int priority, const char* catalog, const char* unit,
                          const char* price, const char* minimum) {
  INVENDOR.clear();
  INV.ItemID = item;
  INV.VendorID = vendor;
  INV.Priority = static_cast<klv::rt::Byte>(priority);
  INV.CatalogID = catalog;
  INV.UnitName = unit;
  INV.Price = std::string_view(price);
  INV.MinimumOrder = std::string_view(minimum);
  ASSERT_EQ(INVENDOR.add(), 0) << INVENDOR.error();
}

inline bool read_line(klv::rt::Long id) {
  PODETAIL.clear();
  POD.DetailID = id;
  return PODETAIL.get(PODETAIL.KeyDetailID) == 0;
}

class POLineTest : public klv_test::CompanyTest {
 protected:
  POLineTest() : klv_test::CompanyTest("klvpoline") {}
  klv::rt::Long ChangeOrderLine = 0;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::purchasing::ResetPurchasingModule();
    JOBIDLEN = 5;
    COSTCODELEN = 4;
    GENERIC = 0;
    COUNTRY = "";
    TEST = 0;
    GLO::AudibleBeeps = 0;
    GLO::ConfirmCancel = 0;
    JOBSEARCHQ.free();
    company([](SYSTEMS_Record& s) {
      s.POChangeOrders = 1;
      s.POBudgetWarning = 1;
      s.POShowPriorityVendors = 1;
      s.PODefaultDetailType = "G/L Account";
      s.ShowAcceptDate = 1;
      s.ShowDeliveryDate = 1;
      s.ShowDeadlineDate = 1;
    });
    add_vendor(10, "Ridge Lumber");
    add_vendor(20, "Summit Supply");
    JCHEADER.clear();
    JCH.JobID = "10000";
    JCH.JobName = "Harbor Street Offices";
    JCH.Active = 1;
    ASSERT_EQ(JCHEADER.add(), 0) << JCHEADER.error();
    add_budget("10000", "0100M", "1000.00", "600.00", "300.00");
    add_budget("10000", "0200S", "5000.00", "0", "0", "S");
    JCCOH_FILE.clear();
    JCCOH.JobID = "10000";
    JCCOH.ChangeOrderNo = "CO1";
    JCCOH.Description = "Extra framing";
    JCCOH.Status = "Approved";
    ASSERT_EQ(JCCOH_FILE.add(), 0) << JCCOH_FILE.error();
    JCCOD_FILE.clear();
    JCCOD.COID = JCCOH.COID;
    JCCOD.JobID = "10000";
    JCCOD.CostCode = "0100M";
    JCCOD.CONumber = "CO1";
    ASSERT_EQ(JCCOD_FILE.add(), 0) << JCCOD_FILE.error();
    ChangeOrderLine = JCCOD.CODID;
    GLMASTER.clear();
    GLM.Account = "5000";
    GLM.Description = "Office Supplies";
    ASSERT_EQ(GLMASTER.add(), 0) << GLMASTER.error();
    add_item("NAIL", "Framing nails", "EA", "0.10");
    INCNVRT.clear();
    INC.ItemID = "NAIL";
    INC.UnitName = "CASE";
    INC.Factor = 12;
    ASSERT_EQ(INCNVRT.add(), 0) << INCNVRT.error();
    add_catalogue("NAIL", 10, 2, "RL-55", "BOX", "12.50", "10");
    add_catalogue("NAIL", 20, 1, "SS-9", "BOX", "11.00", "20");
    add_item("GLUE", "Wood glue", "EA", "4.75");

    POMASTER.clear();
    POM.VendorID = 10;
    POM.PONumber = "1001";
    POM.Taxable = 1;
    ASSERT_EQ(POMASTER.add(), 0) << POMASTER.error();
    APVENDOR.clear();
    APV.VendorID = 10;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    MOD::NextSequenceNo = 3;
  }

  static void company(const std::function<void(SYSTEMS_Record&)>& change) {
    SYSTEMS.clear();
    const bool found = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
    change(SYS);
    if (found)
      ASSERT_EQ(SYSTEMS.put(), 0) << SYSTEMS.error();
    else
      ASSERT_EQ(SYSTEMS.add(), 0) << SYSTEMS.error();
  }

  // Opens the form on a new line of the order (InsertRecord) or on the line in POD.
  static int run(int request) {
    if (request == InsertRecord) {
      PODETAIL.clear();
      POD.POID = POM.POID;
    }
    GLOBALREQUEST = request;
    klvap::UpdatePODetail();
    return static_cast<int>(GLOBALRESPONSE);
  }

  klv::rt::Long add_line(const std::function<void(PODETAIL_Record&)>& fill) {
    PODETAIL.clear();
    POD.POID = POM.POID;
    POD.QtyOrdered = 1;
    fill(POD);
    EXPECT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
    return POD.DetailID;
  }
};

}  // namespace po_line_test
