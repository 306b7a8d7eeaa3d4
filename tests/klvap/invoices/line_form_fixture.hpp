#pragma once
// The distribution line form's fixture: a company of its own with a batch (APBATCH), an
// invoice (APINVB) of vendor 10 in it and the records the lines are charged to: jobs
// with budget rows, accounts, equipment with cost categories, items with locations and
// areas, tax codes. Job ids are 5 characters and cost codes 4 (with the type letter 5).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPDetail.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/ARTITEM.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace line_form_test {

using namespace klvdata;
namespace MOD = klvap::invoices::MOD;

// A script driver that keeps every message box it answers.
struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

inline void add_job(const char* id, const char* name, int active = 1, int closed = 0) {
  JCHEADER.clear();
  JCH.JobID = id;
  JCH.JobName = name;
  JCH.Active = static_cast<klv::rt::Byte>(active);
  JCH.Closed = static_cast<klv::rt::Byte>(closed);
  ASSERT_EQ(JCHEADER.add(), 0) << JCHEADER.error();
}

struct Budget {
  const char* job;
  const char* code;  // with its type letter, "0100M"
  const char* description;
  const char* budget = "0";
  const char* cost = "0";
  int inactive = 0;
  long vendor = 0;
};
inline void add_budget(const Budget& b) {
  const std::string mask = b.code;
  JCCOST.clear();
  JCC.JobID = b.job;
  JCC.CostCode = mask.substr(0, mask.size() - 1);
  JCC.CostType = mask.substr(mask.size() - 1);
  JCC.EntryMask = mask;
  std::string rid = std::string(b.job);
  rid.resize(10, ' ');
  std::string code = mask.substr(0, mask.size() - 1);
  code.resize(10, ' ');
  JCC.RecordID = rid + code + mask.substr(mask.size() - 1);
  JCC.JobCodeType = JCC.RecordID;
  JCC.Description = b.description;
  JCC.CurrentBudget = std::string_view(b.budget);
  JCC.CostToDate = std::string_view(b.cost);
  JCC.Inactive = static_cast<klv::rt::Byte>(b.inactive);
  JCC.VendorNo = static_cast<klv::rt::Long>(b.vendor);
  JCC.UnitName = "EA";
  ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
}

// A change order of a job with one line on a cost code; answers the line's id.
inline klv::rt::Long add_change_order(const char* job, const char* number, const char* code, const char* budget,
                                      const char* cost) {
  JCCOH_FILE.clear();
  JCCOH.JobID = job;
  JCCOH.ChangeOrderNo = number;
  JCCOH.Description = std::string("Change ") + number;
  JCCOH.Status = "Approved";
  EXPECT_EQ(JCCOH_FILE.add(), 0) << JCCOH_FILE.error();
  JCCOD_FILE.clear();
  JCCOD.COID = JCCOH.COID;
  JCCOD.JobID = job;
  JCCOD.CostCode = code;
  JCCOD.CONumber = number;
  JCCOD.BudgetRevisionAmt = std::string_view(budget);
  JCCOD.CostToDate = std::string_view(cost);
  EXPECT_EQ(JCCOD_FILE.add(), 0) << JCCOD_FILE.error();
  return JCCOD.CODID;
}

inline void add_account(const char* account, const char* description) {
  GLMASTER.clear();
  GLM.Account = account;
  GLM.Description = description;
  ASSERT_EQ(GLMASTER.add(), 0) << GLMASTER.error();
}

inline void add_equipment(const char* id, const char* description, int active = 1) {
  EQHEADER.clear();
  EQH.EquipmentID = id;
  EQH.Description = description;
  EQH.Active = static_cast<klv::rt::Byte>(active);
  ASSERT_EQ(EQHEADER.add(), 0) << EQHEADER.error();
}
inline void add_category(const char* id, const char* description) {
  EQCODE.clear();
  EQD.CategoryID = id;
  EQD.Description = description;
  ASSERT_EQ(EQCODE.add(), 0) << EQCODE.error();
}
inline void add_equipment_cost(const char* equipment, const char* category, const char* unit, const char* meter) {
  EQCOST.clear();
  std::string id = equipment;
  id.resize(10, ' ');
  EQC.RecordID = id + category;
  EQC.EquipmentID = equipment;
  EQC.CostCategory = category;
  EQC.UnitName = unit;
  EQC.MeterCode = meter;
  ASSERT_EQ(EQCOST.add(), 0) << EQCOST.error();
}

inline void add_item(const char* id, const char* description, int serialized, const char* cost,
                     const char* location = "", const char* bin = "") {
  INMASTER.clear();
  INM.ItemID = id;
  INM.Description = description;
  INM.Serialized = static_cast<klv::rt::Byte>(serialized);
  INM.StockUnit = "EA";
  INM.UnitCost = std::string_view(cost);
  INM.DefaultLocationID = location;
  INM.DefaultBinID = bin;
  ASSERT_EQ(INMASTER.add(), 0) << INMASTER.error();
}
inline void add_location(const char* id, const char* description) {
  INLOC.clear();
  INL.LocationID = id;
  INL.Description = description;
  ASSERT_EQ(INLOC.add(), 0) << INLOC.error();
}
inline void add_bin(const char* location, const char* id, const char* description) {
  INBIN.clear();
  INBN.LocationID = location;
  INBN.BinID = id;
  INBN.Description = description;
  ASSERT_EQ(INBIN.add(), 0) << INBIN.error();
}
inline long serial_rows(const char* number) {
  long n = 0;
  INSERIAL.clear();
  if (INSERIAL.set() != 0) return 0;
  while (INSERIAL.next() == 0)
    if (klv::rt::clip(INS.SerialNo.str()) == number) ++n;
  return n;
}

// The line last saved, read back by its id.
inline bool read_line(klv::rt::ULong id) {
  APDETB.clear();
  APDB.DetailID = id;
  return APDETB.get(APDETB.KeyDetailID) == 0;
}

class LineFormTest : public klv_test::CompanyTest {
 protected:
  LineFormTest() : klv_test::CompanyTest("klvline") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    JOBIDLEN = 5;
    COSTCODELEN = 4;
    GENERIC = 0;
    COUNTRY = "";
    GLO::AudibleBeeps = 0;
    GLO::ConfirmCancel = 0;
    MOD::RepeatAdd = 0;
    MOD::LineSaved = 0;
    MOD::TaxPending = 0;
    MOD::FocusTaxPending = 0;
    MOD::InactiveJobOK = 0;
    JOBSEARCHQ.free();
    company([](SYSTEMS_Record& s) { s.UseChangeOrders = 1; });

    APVENDOR.clear();
    APV.VendorID = 10;
    APV.VendorName = "Ridge Lumber";
    ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();

    APBATCH.clear();
    APB.Description = "Lines";
    APB.DEFAULTDETAILTYPE = "G/L Account";
    ASSERT_EQ(APBATCH.add(), 0) << APBATCH.error();

    APINVB.clear();
    APIB.BatchNo = std::to_string(APB.BatchID);
    APIB.VendorID = 10;
    APIB.InvoiceNo = "R-100";
    APIB.Type = "T";
    APIB.Description = "Lumber for framing";
    ASSERT_EQ(APINVB.add(), 0) << APINVB.error();

    add_job("10000", "Harbor Street Offices");
    add_budget({"10000", "0100M", "Framing material", "1000.00", "900.00"});
    add_budget({"10000", "0200S", "Roofing", "0", "500.00"});
    add_account("5000", "Office Supplies");
  }

  // Changes the company settings row (made when it is missing).
  static void company(const std::function<void(SYSTEMS_Record&)>& change) {
    SYSTEMS.clear();
    const bool found = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
    change(SYS);
    if (found)
      ASSERT_EQ(SYSTEMS.put(), 0) << SYSTEMS.error();
    else
      ASSERT_EQ(SYSTEMS.add(), 0) << SYSTEMS.error();
  }

  // Opens the form with the request on a new line of the invoice (InsertRecord) or on the
  // line in APDB; answers the response.
  static int run(int request) {
    if (request == InsertRecord) {
      APDETB.clear();
      APDB.InvoiceID = APIB.InvoiceID;
    }
    GLOBALREQUEST = request;
    klvap::UpdateAPDetail();
    return static_cast<int>(GLOBALRESPONSE);
  }

  static klv::rt::ULong add_line(const std::function<void(APDETB_Record&)>& fill) {
    APDETB.clear();
    APDB.InvoiceID = APIB.InvoiceID;
    fill(APDB);
    EXPECT_EQ(APDETB.add(), 0) << APDETB.error();
    return APDB.DetailID;
  }
};

}  // namespace line_form_test
