#pragma once
// The company the invoice import tests read their files against: the vendor, the job and
// its cost code, and the account the files' lines name, and the batch the imports write
// into. Added on the company open.
#include <gtest/gtest.h>

#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"

namespace interchange_test {

// Vendor 1042 "Ridge Lumber" (payables account 2000), job 900001 "Main Street" with its
// material cost code 01-100M (of `budget` with `cost_to_date` spent where given), and
// account 5000 "Materials".
inline void AddImportCompany(const char* budget = nullptr, const char* cost_to_date = nullptr) {
  using namespace klvdata;
  APVENDOR.clear();
  APV.VendorID = 1042;
  APV.VendorName = "Ridge Lumber";
  APV.APAccount = "2000";
  ASSERT_EQ(APVENDOR.add(), 0);
  JCHEADER.clear();
  JCH.JobID = "900001";
  JCH.JobName = "Main Street";
  ASSERT_EQ(JCHEADER.add(), 0);
  JCCOST.clear();
  JCC.RecordID = "900001-01-100M";
  JCC.JobID = "900001";
  JCC.EntryMask = "01-100M";
  JCC.CostType = "M";
  if (budget != nullptr) JCC.CurrentBudget = budget;
  if (cost_to_date != nullptr) JCC.CostToDate = cost_to_date;
  ASSERT_EQ(JCCOST.add(), 0);
  GLMASTER.clear();
  GLM.Account = "5000";
  GLM.Description = "Materials";
  ASSERT_EQ(GLMASTER.add(), 0);
}

// Batch 7 of ADM on checking account 1010, the batch the imports write into.
inline void AddImportBatch() {
  using namespace klvdata;
  APBATCH.clear();
  APB.BatchID = 7;
  APB.UserID = "ADM";
  APB.CheckingAccount = "1010";
  ASSERT_EQ(APBATCH.add(), 0);
}

}  // namespace interchange_test
