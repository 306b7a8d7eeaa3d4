// The purchase order file's relations: a deleted order takes its lines, each line's
// serial numbers and invoice links, and the order's notes and attachments along, and
// nothing of another order; every invoice link left names a line on file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/access_all.hpp"
#include "platform/abc/relation_manager.hpp"

namespace {

using namespace klvdata;
using klv::abc::Level;
namespace fs = std::filesystem;

class POIntegrity : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvpointegXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    create_company(root / "co", NewCompany{"Test Builders"});
  }
  void TearDown() override {
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // An order with two lines (each with a serial number), a note and an attachment.
  static void order(klv::rt::Long id) {
    POMASTER.clear();
    POM.POID = id;
    POM.PONumber = std::to_string(id);
    ASSERT_EQ(POMASTER.add(), 0) << POMASTER.error();
    for (int line = 1; line <= 2; ++line) {
      PODETAIL.clear();
      POD.POID = id;
      POD.SequenceNo = line;
      ASSERT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
      PODETSER.clear();
      PODS.DetailID = POD.DetailID;
      PODS.SerialNo = "SN" + std::to_string(POD.DetailID);
      ASSERT_EQ(PODETSER.add(), 0) << PODETSER.error();
      // The link of the posted invoice that billed the line.
      POREC.clear();
      POR.DetailID = static_cast<klv::rt::ULong>(POD.DetailID);
      POR.InvoiceID = 900 + static_cast<klv::rt::ULong>(id);
      POR.LinkType = "I";
      ASSERT_EQ(POREC.add(), 0) << POREC.error();
    }
    NOTES.clear();
    NOTE.FileName = "POMaster";
    NOTE.EntityID = std::to_string(id);
    ASSERT_EQ(NOTES.add(), 0) << NOTES.error();
    IMAGES.clear();
    IMG.Type = "POMaster";
    IMG.NumericID = static_cast<klv::rt::ULong>(id);
    ASSERT_EQ(IMAGES.add(), 0) << IMAGES.error();
  }

  struct Rows {
    int lines = 0, serials = 0, links = 0, notes = 0, images = 0;
  };
  // What is on file for order `id`.
  static Rows rows_of(klv::rt::Long id) {
    Rows r;
    std::vector<klv::rt::Long> details;
    PODETAIL.clear();
    for (int rc = PODETAIL.set(); rc == 0 && PODETAIL.next() == 0;)
      if (POD.POID == id) {
        ++r.lines;
        details.push_back(POD.DetailID);
      }
    PODETSER.clear();
    for (int rc = PODETSER.set(); rc == 0 && PODETSER.next() == 0;)
      for (klv::rt::Long d : details) r.serials += PODS.DetailID == d;
    POREC.clear();
    for (int rc = POREC.set(); rc == 0 && POREC.next() == 0;)
      r.links += POR.InvoiceID == 900 + static_cast<klv::rt::ULong>(id);
    NOTES.clear();
    for (int rc = NOTES.set(); rc == 0 && NOTES.next() == 0;)
      r.notes += klv::rt::clip(NOTE.FileName) == "POMaster" && klv::rt::clip(NOTE.EntityID) == std::to_string(id);
    IMAGES.clear();
    for (int rc = IMAGES.set(); rc == 0 && IMAGES.next() == 0;)
      r.images += klv::rt::clip(IMG.Type) == "POMaster" && IMG.NumericID == static_cast<klv::rt::ULong>(id);
    return r;
  }

  fs::path root;
};

TEST_F(POIntegrity, ADeletedOrderLeavesNoLineSerialNoteOrAttachment) {
  order(7);
  order(8);
  // A vendor's note and an invoice's attachment under the same number stay.
  NOTES.clear();
  NOTE.FileName = "APInvB";
  NOTE.EntityID = "7";
  ASSERT_EQ(NOTES.add(), 0);
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = 7;
  ASSERT_EQ(IMAGES.add(), 0);

  POMASTER.clear();
  POM.POID = 7;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  EXPECT_EQ(Relate::POMASTER.Delete(false), Level::Benign);

  POMASTER.clear();
  POM.POID = 7;
  EXPECT_NE(POMASTER.get(POMASTER.KeyPOID), 0);
  const Rows gone = rows_of(7);
  EXPECT_EQ(gone.lines, 0);
  EXPECT_EQ(gone.serials, 0);
  EXPECT_EQ(gone.links, 0);
  EXPECT_EQ(gone.notes, 0);
  EXPECT_EQ(gone.images, 0);
  const Rows kept = rows_of(8);
  EXPECT_EQ(kept.lines, 2);
  EXPECT_EQ(kept.serials, 2);
  EXPECT_EQ(kept.links, 2);
  EXPECT_EQ(kept.notes, 1);
  EXPECT_EQ(kept.images, 1);
  EXPECT_EQ(NOTES.records(), 2);
  EXPECT_EQ(IMAGES.records(), 2);
}

TEST_F(POIntegrity, ADeletedLineTakesItsSerialNumbers) {
  order(7);
  PODETAIL.clear();
  POD.POID = 7;
  POD.SequenceNo = 1;
  ASSERT_EQ(PODETAIL.get(PODETAIL.KeyPOID), 0);
  EXPECT_EQ(Relate::PODETAIL.Delete(false), Level::Benign);
  EXPECT_EQ(rows_of(7).lines, 1);
  EXPECT_EQ(PODETSER.records(), 1);
  EXPECT_EQ(POREC.records(), 1);
}

}  // namespace
