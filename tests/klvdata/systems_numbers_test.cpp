// The company settings row written field by field: numbers taken at several stations at
// once are all counted, and a write of one field keeps what another station wrote to the
// others since this one read the row.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/db/database.hpp"
#include "platform/db/put_afresh.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

class SystemsNumbers : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvsysnumXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    create_company(root / "co", NewCompany{"Test Builders"});
  }
  void TearDown() override {
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static void read_systems() {
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
  }
  fs::path root;
};

TEST_F(SystemsNumbers, NumbersTakenAtFourStationsAtOnceAreAllCounted) {
  read_systems();
  SYS.NextPONumber = 1005;
  ASSERT_EQ(SYSTEMS.put(), 0);
  std::vector<std::thread> stations;
  for (int s = 0; s < 4; ++s)
    stations.emplace_back([] {
      // Each station read the row once, long before it takes its numbers.
      SYSTEMS.clear();
      if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) {
        for (int i = 0; i < 25; ++i) EXPECT_EQ(klv::db::put_afresh(SYSTEMS, [] { ++SYS.NextPONumber; }), 0);
      }
      klv::db::release_thread();
    });
  for (auto& t : stations) t.join();
  read_systems();
  EXPECT_EQ(SYS.NextPONumber, 1105u);
}

TEST_F(SystemsNumbers, AFieldWrittenAloneKeepsWhatAnotherStationWroteMeanwhile) {
  read_systems();
  SYS.NextPONumber = 1005;
  SYS.LastJournalNo = 40;
  SYS.LaserPrintHeight = 0;
  ASSERT_EQ(SYSTEMS.put(), 0);
  read_systems();
  std::thread station([] {
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) {
      SYS.NextPONumber = 1007;
      EXPECT_EQ(SYSTEMS.put(), 0);
    }
    klv::db::release_thread();
  });
  station.join();
  // This station's buffer still holds 1005; the journal number counts on from the stored 40.
  EXPECT_EQ(klv::db::put_afresh(SYSTEMS, [] { ++SYS.LastJournalNo; }), 0);
  EXPECT_EQ(SYS.NextPONumber, 1007u) << "the buffer holds the row as stored";
  EXPECT_EQ(klv::db::put_afresh(SYSTEMS, [] { SYS.LaserPrintHeight = 2; }), 0);
  read_systems();
  EXPECT_EQ(SYS.NextPONumber, 1007u);
  EXPECT_EQ(SYS.LastJournalNo, 41);
  EXPECT_EQ(SYS.LaserPrintHeight, 2);
  SYSTEMS.clear();
  EXPECT_EQ(klv::db::put_afresh(SYSTEMS, [] { SYS.LastJournalNo = 99; }), 0)
      << "the position of the row last read is kept past a cleared buffer";
}

}  // namespace
