// The record reads the invoice and purchase order line forms share, where the two forms
// read differently: a blank item id, and the equipment cost row by its pair of fields or
// by its record id.
#include "klvap/shared/LineReaders.hpp"

#include <gtest/gtest.h>

#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "platform/rt/text.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_line_readers_test {

namespace {

using namespace klvdata;
using klv::rt::clip;
namespace reads = klvap::line_reads;

class LineReaders : public klv_test::CompanyTest {};

TEST_F(LineReaders, ABlankItemIdIsReadOnlyWhereItIsNotRefused) {
  INMASTER.clear();
  INM.ItemID = "";
  INM.Description = "Row without an id";
  ASSERT_EQ(INMASTER.add(), 0) << INMASTER.error();
  INMASTER.clear();
  INM.ItemID = "BOLT";
  INM.Description = "Bolt";
  ASSERT_EQ(INMASTER.add(), 0) << INMASTER.error();

  EXPECT_TRUE(reads::ReadItem("  "));
  EXPECT_EQ(clip(INM.Description.str()), "Row without an id");
  EXPECT_FALSE(reads::ReadItem("  ", reads::BlankItem::Refused));
  EXPECT_EQ(clip(INM.Description.str()), "");
  EXPECT_TRUE(reads::ReadItem("BOLT ", reads::BlankItem::Refused));
  EXPECT_EQ(clip(INM.Description.str()), "Bolt");
  EXPECT_FALSE(reads::ReadItem("NUT"));
}

TEST_F(LineReaders, TheEquipmentCostRowIsFoundByItsFieldsOrByItsRecordId) {
  // A consistent row, found both ways; and a row whose record id names another pair than
  // its fields do, which shows which key each read takes.
  EQCOST.clear();
  EQC.RecordID = "EX1       FUEL";
  EQC.EquipmentID = "EX1";
  EQC.CostCategory = "FUEL";
  EQC.UnitName = "GAL";
  ASSERT_EQ(EQCOST.add(), 0) << EQCOST.error();
  EQCOST.clear();
  EQC.RecordID = "EX2       OLD";
  EQC.EquipmentID = "EX2";
  EQC.CostCategory = "NEW";
  EQC.UnitName = "HR";
  ASSERT_EQ(EQCOST.add(), 0) << EQCOST.error();

  EXPECT_TRUE(reads::ReadEquipmentCost("EX1", "FUEL"));
  EXPECT_EQ(clip(EQC.UnitName.str()), "GAL");
  EXPECT_TRUE(reads::ReadEquipmentCostByRecord("EX1 ", "FUEL "));
  EXPECT_EQ(clip(EQC.UnitName.str()), "GAL");

  EXPECT_TRUE(reads::ReadEquipmentCost("EX2", "NEW"));
  EXPECT_FALSE(reads::ReadEquipmentCostByRecord("EX2", "NEW"));
  EXPECT_TRUE(reads::ReadEquipmentCostByRecord("EX2", "OLD"));
  EXPECT_FALSE(reads::ReadEquipmentCost("EX2", "OLD"));
  EXPECT_FALSE(reads::ReadEquipmentCost("EX3", "FUEL"));
}

}  // namespace

}  // namespace purchasing_line_readers_test
