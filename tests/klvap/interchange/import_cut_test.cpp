// An invoice import on the database server cut off at each of its steps (the preview's
// reading of the file against the company, the send of the rows, the commit), by a restart
// of the server (the send and the commit) and by pg_terminate_backend of each session of
// the station (every step). The preview's reading is a read outside a transaction: it is
// made again on a new connection and the preview is whole, with no box. The send and the
// commit: one box in a sentence with a title saying nothing was imported. No invoice, line
// or payment written, and the same import then goes through.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "klvap/interchange/ImportAPInv.hpp"
#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/ImportSources.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/error_class.hpp"
#include "batch_books.hpp"
#include "import_company.hpp"
#include "support/company_fixture.hpp"
#include "support/server_cut.hpp"

namespace interchange_import_cut_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using namespace klvap::interchange;
using klv_test::CutAt;
using klv_test::CutBy;
using klv_test::CutStep;
using klv_test::KeepBoxes;
using klv::ui::Window;

// Two invoices of the built-in layout, each with a line within its cost code's budget.
constexpr const char* kFile =
    "H,1042,\"A-1\", 5/ 7/2024, 0/ 0/0000,T,\"first\",\"900001\",\"01-100M\",1,0,0, 0/ 0/0000,0,\"\",10\r\n"
    "D,1,10,10,\"900001\",\"01-100M\",\"\",\"\",\"5000\",\"line one\r\n"
    "H,1042,\"A-2\", 5/ 7/2024, 0/ 0/0000,T,\"second\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",25\r\n"
    "D,1,25,25,\"\",\"\",\"\",\"\",\"5000\",\"line two\r\n";

class ImportCut : public ::testing::Test {
 protected:
  void SetUp() override {
    if (klv_test::test_server().empty()) GTEST_SKIP() << "a lost connection is the database server's";
    root = klv_test::make_temp_folder("klvimportcut");
    klv::abc::InstallDataLayerWords();
  }
  void TearDown() override {
    ErrQue().free();
    OverBudgetQ().free();
    if (company_is_open()) close_company();
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  void MakeCompany() {
    {
      const klv_test::OwnTestServer::Serving serving(own);
      klv_test::copy_template_company(root / "co", NewCompany{"Import Cut Builders"});
    }
    USERID = "ADM";
    GENERIC = 0;
    ASSERT_NO_FATAL_FAILURE(interchange_test::AddImportCompany("1000"));
    ASSERT_NO_FATAL_FAILURE(interchange_test::AddImportBatch());
    const fs::path file = root / "invoices.csv";
    std::ofstream(file, std::ios::binary) << kFile;
    ASSERT_EQ(EnsureBuiltInSource(Family::Invoice), "");
    JCL.NameFrom = file.string();
    ASSERT_EQ(JCLIMITS.put(), 0);
  }
  // The import window on batch 7, as the batch browse opens it.
  static void OpenForBatch() {
    APBATCH.clear();
    APB.BatchID = 7;
    ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
    ImportAPInv();
  }
  fs::path root;
  klv_test::OwnTestServer own;
};

TEST_F(ImportCut, AtEachStepOneBoxSaysNothingWasImportedAndNothingIsWritten) {
  ASSERT_TRUE(own.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  ASSERT_NO_FATAL_FAILURE(MakeCompany());
  const CutStep steps[] = {
      {"the preview's reading", "APVENDOR", "", "", CutAt::Read},
      {"the send", "APDETB", "INSERT"},
      {"the commit", "APINVB", "INSERT", "", CutAt::Commit},
  };
  const std::string database = company_database_path(root / "co");
  for (const CutBy by : {CutBy::Termination, CutBy::Restart}) {
    SCOPED_TRACE(to_string(by));
    klv_test::ServerCut cut(database, by, [&] { return own.restart(); });
    for (const CutStep& step : steps) {
      if (step.at == CutAt::Read && by == CutBy::Restart) continue;
      SCOPED_TRACE(step.name);
      const bool at_preview = step.at == CutAt::Read;
      KeepBoxes s;
      s.then([&](Window&) {
         if (at_preview) cut.arm(step);
       })
          .press("?Preview");
      if (at_preview) {
        s.then([](Window& w) {
           EXPECT_EQ(ErrQue().records(), 0);  // the file read whole on the new connection
           EXPECT_FALSE(w.control("?Import").disabled);
         }).press("?Close");
      } else {
        s.then([&](Window&) {
           EXPECT_EQ(ErrQue().records(), 0);  // the file read whole, without an error
           cut.arm(step);
         }).press("?Import");  // the window then closes itself
      }
      OpenForBatch();
      s.verify_done();
      EXPECT_TRUE(cut.cut());
      cut.disarm();
      EXPECT_EQ(APINVB.records(), 0);
      EXPECT_EQ(APDETB.records(), 0);
      EXPECT_EQ(APINVPMB.records(), 0);
      if (at_preview) {
        EXPECT_EQ(klv_test::Boxes(s.boxes), "");
        continue;
      }
      ASSERT_EQ(s.boxes.size(), 1u) << klv_test::Boxes(s.boxes);
      const auto& box = s.boxes.front();
      EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(s.boxes);
      EXPECT_NE(box.text.find(own.dir()), std::string::npos) << klv_test::Boxes(s.boxes);
      EXPECT_NE(box.text.find("Nothing was imported."), std::string::npos) << klv_test::Boxes(s.boxes);
    }
  }
  // The same import once the server is left alone: both invoices, and the batch agrees.
  KeepBoxes s;
  s.press("?Preview").press("?Import");
  OpenForBatch();
  s.verify_done();
  EXPECT_EQ(klv_test::Boxes(s.boxes), "");
  EXPECT_EQ(APINVB.records(), 2);
  EXPECT_EQ(APDETB.records(), 2);
  interchange_test::ExpectBatchAgrees();
}

}  // namespace

}  // namespace interchange_import_cut_test
