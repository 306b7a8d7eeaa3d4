// The vendor form's save on the database server cut off at the vendor's own write and at the
// commit, by a restart of the server and by pg_terminate_backend of each session of the
// station: one box in a sentence with a title saying what was not saved; the form still
// open with what the clerk typed; no vendor row written or changed; and the same save,
// pressed again, saves it whole. Also a change with its change note saved while every
// connection of the server is taken: one box titled "Database Server Full", neither the
// vendor's change nor its note written; once connections are free, the same save writes
// both (and a delete at another station meanwhile is told); a new vendor likewise.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/error_class.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "klvdata/files/PHONE.hpp"
#include "support/server_cut.hpp"
#include "vendors_fixture.hpp"

namespace vendors_save_cut_test {

namespace {

using namespace v2test;
using klv::rt::clip;
using klv::ui::Window;
using klv_test::CutAt;
using klv_test::CutBy;
using klv_test::CutStep;

// The company on a server of the tests' own (which may be restarted; one for the suite, which
// keeps the template company the first test made on it), in a run on the test server; the
// test skipped otherwise.
class VendorSaveCut : public FormTest {
 protected:
  static void SetUpTestSuite() {
    if (!klv_test::test_server().empty()) server = new klv_test::OwnTestServer;
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (klv_test::test_server().empty()) GTEST_SKIP() << "a lost connection is the database server's";
    ASSERT_TRUE(server && server->ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
    serving = std::make_unique<klv_test::OwnTestServer::Serving>(*server);
    FormTest::SetUp();
    klv::abc::InstallDataLayerWords();
  }
  void TearDown() override {
    FormTest::TearDown();
    serving.reset();
  }
  int run(int request) {
    GLOBALREQUEST = request;
    klvap::UpdateAPVendor();
    return GLOBALRESPONSE;
  }
  // The vendors on file by name, read apart from the form's buffer.
  int vendors_named(const std::string& name) {
    const klv::abc::BufferGuard keep(APV);
    int found = 0;
    APVENDOR.clear();
    APVENDOR.set(APVENDOR.KeyVendorID);
    while (APVENDOR.next() == 0) found += clip(APV.VendorName) == name ? 1 : 0;
    return found;
  }
  // Presses OK with each step of `steps` cut by each way in turn: after each, one box that
  // names the server and what was not saved (`record`, as the clerk knows it, when given),
  // the form open with `typed` in the name, and `unchanged` true of the file.
  void cut_each(klv_test::KeepBoxes& script, const std::vector<CutStep>& steps, const std::string& typed,
                std::function<void()> unchanged, const std::string& record = {}) {
    const std::string database = company_database_path(root / "co");
    auto termination = std::make_shared<klv_test::ServerCut>(database, CutBy::Termination);
    auto restart = std::make_shared<klv_test::ServerCut>(database, CutBy::Restart, [this] { return server->restart(); });
    for (const auto& cut : {termination, restart}) {
      for (const CutStep& step : steps) {
        script.then([cut, step](Window&) { cut->arm(step); })
            .press("?OK")
            .then([&script, cut, step, typed, unchanged, record, this, by = cut == termination](Window& w) {
              SCOPED_TRACE(std::string(step.name) + ", by " + (by ? "pg_terminate_backend" : "a restart"));
              EXPECT_TRUE(cut->cut());
              cut->disarm();
              ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
              const auto& box = script.boxes.front();
              EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(script.boxes);
              EXPECT_NE(box.text.find("The connection to the database server " + server->dir()), std::string::npos)
                  << klv_test::Boxes(script.boxes);
              EXPECT_TRUE(std::regex_search(box.text, std::regex(R"(was not (saved|added)\.|were not saved\.)")))
                  << klv_test::Boxes(script.boxes);
              // The record's own write names it; the commit's is of the whole save.
              if (step.at != CutAt::Commit) {
                EXPECT_NE(box.text.find(record), std::string::npos) << klv_test::Boxes(script.boxes);
              }
              script.boxes.clear();
              EXPECT_EQ(clip(w.control("?APV:VENDORNAME").shown()), typed);
              unchanged();
            });
      }
    }
  }
  static inline klv_test::OwnTestServer* server = nullptr;
  std::unique_ptr<klv_test::OwnTestServer::Serving> serving;
};

TEST_F(VendorSaveCut, ANewVendorCutAtItsInsertAndCommitIsNotWrittenAndTheSameSaveThenAddsIt) {
  add_vendor(3, "Acme");
  klv_test::KeepBoxes script;
  script.type("?APV:VENDORNAME", "Cut Supply").type("?APV:City", "Boise");
  cut_each(script,
           {{"the vendor's insert", "APVENDOR", "INSERT OR UPDATE", "NEW.\"VendorName\" LIKE 'Cut Supply%'"},
            {"the commit", "APVENDOR", "INSERT OR UPDATE", "", CutAt::Commit}},
           "Cut Supply", [this] { EXPECT_EQ(vendors_named("Cut Supply"), 0); });
  script.press("?OK").press("?Cancel");  // the same save, the server left alone; the next vendor not wanted
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(klv_test::Boxes(script.boxes), "");
  EXPECT_EQ(vendors_named("Cut Supply"), 1);
  EXPECT_EQ(vendors_named("Acme"), 1);
  APVENDOR.clear();
  APVENDOR.set(APVENDOR.KeyVendorID);
  while (APVENDOR.next() == 0) {
    if (clip(APV.VendorName) == "Cut Supply") {
      EXPECT_EQ(clip(APV.City), "Boise");
    }
  }
}

TEST_F(VendorSaveCut, AChangedVendorCutAtItsUpdateAndCommitIsKeptAsItWasAndTheSameSaveThenChangesIt) {
  add_vendor(7, "Acme", "1 Main St");
  ASSERT_TRUE(read_vendor(7));
  const auto on_file = [] {
    const klv::abc::BufferGuard keep(APV);
    return read_vendor(7) ? clip(APV.VendorName) + "/" + clip(APV.City) : std::string("none");
  };
  klv_test::KeepBoxes script;
  script.type("?APV:VENDORNAME", "Acme Steel").type("?APV:City", "Boise");
  cut_each(script,
           {{"the vendor's update", "APVENDOR", "UPDATE"},
            {"the commit", "APVENDOR", "UPDATE", "", CutAt::Commit}},
           "Acme Steel", [&] { EXPECT_EQ(on_file(), "Acme/"); }, "|The changes to vendor 7 were not saved.");
  script.press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(klv_test::Boxes(script.boxes), "");
  EXPECT_EQ(on_file(), "Acme Steel/Boise");
}

// The first value `sql` answers on `database`, read as another client: the raw rows.
std::string RawValue(const std::string& database, const std::string& sql) {
  PGconn* c = PQconnectdb(database.c_str());
  PGresult* r = PQexec(c, sql.c_str());
  std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0)
                                                                            : PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(c);
  return v;
}

// Anyone with the stations' password can end this station's sessions (pg_terminate_backend
// of the same role); a restart ends them too. A vendor deleted while they are ended (at the
// vendor's own delete, at the commit) is told in words and left whole: the vendor and the
// phone numbers that go with it; one deleted after they were ended (found at the delete's
// first read) is deleted whole on a new connection, with no box.
TEST_F(VendorSaveCut, AVendorDeletedWhileOrAfterTheStationsSessionsAreEndedIsDeletedWholeOrToldAndLeftWhole) {
  const std::string database = company_database_path(root / "co");
  const auto on_file = [&](klv::rt::ULong id) {
    const std::string v = std::to_string(id);
    return RawValue(database, "SELECT count(*) FROM \"APVENDOR\" WHERE \"VendorID\" = " + v) + "/" +
           RawValue(database, "SELECT count(*) FROM \"PHONE\" WHERE \"VendorID\" = " + v);
  };
  for (klv::rt::ULong id : {7u, 8u}) {
    add_vendor(id, "Acme " + std::to_string(id));
    for (const char* number : {"208-555-0101", "208-555-0102"}) {
      PHONE.clear();
      PHO.VendorID = id;
      PHO.Type = "Cell";
      PHO.Number = number;
      ASSERT_EQ(PHONE.add(), 0);
    }
  }
  const CutStep steps[] = {{"the vendor's delete", "APVENDOR", "DELETE"},
                           {"the phone numbers' delete", "PHONE", "DELETE"},
                           {"the commit", "APVENDOR", "DELETE", "", CutAt::Commit}};
  for (const CutBy by : {CutBy::Termination, CutBy::Restart}) {
    klv_test::ServerCut cut(database, by, [] { return server->restart(); });
    for (const CutStep& step : steps) {
      SCOPED_TRACE(std::string(step.name) + ", by " + to_string(by));
      ASSERT_TRUE(read_vendor(7));  // as the vendor list hands it to the form
      cut.arm(step);
      klv_test::KeepBoxes script;
      EXPECT_NE(run(DeleteRecord), RequestCompleted);
      script.verify_done();
      EXPECT_TRUE(cut.cut());
      cut.disarm();
      ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
      EXPECT_EQ(klv_test::BoxFault(script.boxes.front()), "") << klv_test::Boxes(script.boxes);
      EXPECT_NE(script.boxes.front().text.find("The connection to the database server " + server->dir()),
                std::string::npos)
          << klv_test::Boxes(script.boxes);
      EXPECT_EQ(on_file(7), "1/2");
    }
  }
  // Ended while the station was idle: by another session of the role, and by a restart.
  for (const klv::rt::ULong id : {7u, 8u}) {
    SCOPED_TRACE(id == 7 ? "ended by pg_terminate_backend" : "ended by a restart");
    ASSERT_TRUE(read_vendor(id));
    if (id == 7) klv_test::EndStationSessions(database);
    else ASSERT_TRUE(server->restart());
    klv_test::KeepBoxes script;
    EXPECT_EQ(run(DeleteRecord), RequestCompleted);
    script.verify_done();
    EXPECT_EQ(klv_test::Boxes(script.boxes), "");
    EXPECT_EQ(on_file(id), "0/0");
  }
}

// A server of the test's own with few connections (the shared one is not filled under the
// other tests).
class VendorSaveFull : public FormTest {
 protected:
  void SetUp() override {
    if (klv_test::test_server().empty()) GTEST_SKIP() << "a connection limit is the database server's";
    ASSERT_TRUE(own.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
    FormTest::SetUp();
    klv::abc::InstallDataLayerWords();
    // The company writes a note of each vendor change.
    add_vendor(7, "Acme", "1 Main St");
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.VendorChangeNotes = 1;
    ASSERT_EQ(SYSTEMS.put(), 0);
    ASSERT_TRUE(read_vendor(7));
  }
  int run(int request) {
    GLOBALREQUEST = request;
    klvap::UpdateAPVendor();
    return GLOBALRESPONSE;
  }
  // The company writes a note of each vendor change. The station's sessions are ended and
  // other clients take every connection before OK: the save, which must connect again, is
  // one box titled "Database Server Full" saying nothing of the change or its note was
  // written, and neither is on file (counted on the raw rows). Then `meanwhile` runs on the
  // server as another station (empty: nobody touches the vendor), the connections are
  // freed and OK is pressed again; `after` presses what the form then needs. Answers the
  // boxes told after those `after` took.
  std::string change_on_full_server(const std::string& meanwhile, const std::function<void(klv_test::KeepBoxes&)>& after) {
    klv_test::KeepBoxes script;
    std::unique_ptr<klv_test::OtherClients> others;
    script.type("?APV:VENDORNAME", "Acme Steel")
        .then([&](Window&) {
          klv_test::EndStationSessions(database());
          // The loss found by the station's work before the save: its next statement
          // connects again.
          EXPECT_THROW(klv::db::connection().exec("SELECT 1"), klv::db::DbError);
          others = std::make_unique<klv_test::OtherClients>(database());
          EXPECT_NE(others->refusal().find("too many clients"), std::string::npos) << others->refusal();
        })
        .press("?OK")
        .then([&](Window& w) {
          ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
          const auto& box = script.boxes.front();
          EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(script.boxes);
          EXPECT_EQ(box.title, "Database Server Full");
          EXPECT_NE(box.text.find("limit of connections"), std::string::npos) << klv_test::Boxes(script.boxes);
          EXPECT_NE(box.text.find("|The change was not saved; nothing of it was written."), std::string::npos)
              << klv_test::Boxes(script.boxes);
          script.boxes.clear();
          EXPECT_EQ(clip(w.control("?APV:VENDORNAME").shown()), "Acme Steel");
          EXPECT_EQ(others->value(name), "Acme");
          EXPECT_EQ(others->value(notes), "0");
          if (!meanwhile.empty()) {
            EXPECT_EQ(others->value(meanwhile), "1");
          }
          others.reset();  // the connections free again
        })
        .press("?OK");
    after(script);
    EXPECT_EQ(run(ChangeRecord), meanwhile.empty() ? RequestCompleted : RequestCancelled);
    script.verify_done();
    return klv_test::Boxes(script.boxes);
  }
  std::string database() { return company_database_path(root / "co"); }
  const std::string name = "SELECT coalesce(max(rtrim(\"VendorName\")), 'none') FROM \"APVENDOR\" WHERE \"VendorID\" = 7";
  const std::string notes = "SELECT count(*) FROM \"NOTES\" WHERE \"VendorID\" = 7";
  klv_test::OwnTestServer own{12};
  klv_test::OwnTestServer::Serving serving{own};
};

// Nobody else touched the vendor: the second OK writes the change and its one note, with no
// box, and closes the form.
TEST_F(VendorSaveFull, AChangeWithItsNoteOnAFullServerIsOneBoxNothingWrittenAndTheSameSaveThenWritesBoth) {
  EXPECT_EQ(change_on_full_server("", [](klv_test::KeepBoxes&) {}), "");
  klv_test::OtherClients counts(database());
  EXPECT_EQ(counts.value(name), "Acme Steel");
  EXPECT_EQ(counts.value(notes), "1");
}

// Another station deleted the vendor while the server was full: the second OK says so in
// the data layer's sentence and writes nothing.
TEST_F(VendorSaveFull, AVendorDeletedAtAnotherStationMeanwhileIsToldAtTheSecondOKAndNothingWritten) {
  EXPECT_EQ(change_on_full_server("WITH d AS (DELETE FROM \"APVENDOR\" WHERE \"VendorID\" = 7 RETURNING 1) SELECT count(*) FROM d",
                        [](klv_test::KeepBoxes& script) {
                          script
                              .then([&script](Window&) {
                                ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
                                EXPECT_NE(script.boxes.front().text.find(
                                              "Another station posted or deleted this record while it was open here."),
                                          std::string::npos)
                                    << klv_test::Boxes(script.boxes);
                                script.boxes.clear();
                              })
                              .press("?Cancel");
                        }),
            "");
  klv_test::OtherClients counts(database());
  EXPECT_EQ(counts.value(name), "none");
  EXPECT_EQ(counts.value(notes), "0");
}

// A new vendor saved while every connection is taken: one box titled "Database Server Full"
// (not the insert's own title) saying nothing was written, no vendor on file (counted on
// the raw rows); once connections are free, the same OK adds it once.
TEST_F(VendorSaveFull, ANewVendorOnAFullServerIsOneBoxNothingWrittenAndTheSameSaveThenAddsIt) {
  const std::string added = "SELECT count(*) FROM \"APVENDOR\" WHERE rtrim(\"VendorName\") = 'Full Supply'";
  klv_test::KeepBoxes script;
  std::unique_ptr<klv_test::OtherClients> others;
  script.type("?APV:VENDORNAME", "Full Supply")
      .then([&](Window&) {
        klv_test::EndStationSessions(database());
        EXPECT_THROW(klv::db::connection().exec("SELECT 1"), klv::db::DbError);
        others = std::make_unique<klv_test::OtherClients>(database());
        EXPECT_NE(others->refusal().find("too many clients"), std::string::npos) << others->refusal();
      })
      .press("?OK")
      .then([&](Window& w) {
        ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
        const auto& box = script.boxes.front();
        EXPECT_EQ(box.title, "Database Server Full") << klv_test::Boxes(script.boxes);
        EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(script.boxes);
        EXPECT_NE(box.text.find("limit of connections"), std::string::npos) << klv_test::Boxes(script.boxes);
        EXPECT_NE(box.text.find("|The change was not saved; nothing of it was written."), std::string::npos)
            << klv_test::Boxes(script.boxes);
        script.boxes.clear();
        EXPECT_EQ(clip(w.control("?APV:VENDORNAME").shown()), "Full Supply");
        EXPECT_EQ(others->value(added), "0");
        others.reset();  // the connections free again
      })
      .press("?OK")
      .press("?Cancel");  // the next vendor not wanted
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(klv_test::Boxes(script.boxes), "");
  klv_test::OtherClients counts(database());
  EXPECT_EQ(counts.value(added), "1");
}

}  // namespace

}  // namespace vendors_save_cut_test
