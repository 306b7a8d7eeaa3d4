// The purchase order browse driven through the script driver: fully reconciled orders
// hidden until their box, what remains clamped at 0, icons and grey rows, the picker's
// filters and answer, tags (button, Space, column click, Rev, the show cycle), Add's
// leftover and type question, Change's rules and the dispatch to the order forms, the
// "Repetitive Insert" setting kept in the ini file.
#include "klvap/purchasing/BrowsePOMaster.hpp"

#include <sqlite3.h>

#include <fstream>
#include <set>

#include "klvap/linked.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINVB.hpp"
#include "platform/rt/ini.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_browse_po_master_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;
namespace pm = klvap::purchasing;

// Browse fixture on a small company of four orders, one for each state the browse treats
// differently. The tests read the list by column number: 1 is the tag mark, 2 the state icon, 4
// the order number and 10 what remains, so a change to the browse's column order has to be
// followed in the helpers and in the clicks. The request, filter and tag globals carry data into
// and out of the browse, which is why they are reset around each test.
class BrowsePOMasterTest : public POTest {
 protected:
  void SetUp() override {
    POTest::SetUp();
    GLO::ConfirmCancel = 0;
    GLO::RecordCounts = 0;
    GLO::AudibleBeeps = 0;
    PRESERVEWINDOWLOCATIONS = 0;
    // The browse takes its setup file from this folder. The "Repetitive Insert" test writes and
    // reads KLSetup.ini under the same root, so the two must stay together.
    INIPATH = root.string();
    // 1 open, 2 fully reconciled, 3 partially reconciled beyond its amount, 4 a commitment.
    add(1, "P-100", "500.00", "0.00", 0);
    add(2, "P-200", "300.00", "300.00", 2);
    // Reconciled 250.00 against 200.00 leaves -50.00, the one order whose remaining amount is
    // clamped. Its status stays 1, so it is listed without the box although nothing is left on it.
    add(3, "P-300", "200.00", "250.00", 1);
    add(4, "SC-1", "900.00", "100.00", 0, true);
    // The tag queue is global and outlives a window, so tags left by an earlier test would show up
    // in tags().
    TAGQUE.free();
  }
  // These globals are what the tests use to steer the browse: the request and filter by the picker
  // test, GENERIC by the Add test. Left set, they would turn the next test's browse into a picker
  // or skip its type question.
  void TearDown() override {
    TAGQUE.free();
    GLOBALREQUEST = 0;
    REPORTFILTER = "";
    GENERIC = 0;
    POTest::TearDown();
  }
  // Writes one order. po() comes first to start the record, the fields are set on it next, and
  // add_po() stores it last, so a field assigned after add_po() would not reach the file. Amounts
  // are passed as decimal text.
  static void add(klv::rt::Long id, const char* number, const char* amount, const char* reconciled,
                  klv::rt::Byte status, bool commitment = false) {
    po(id, number);
    POM.POAmount = std::string_view(amount);
    POM.AmountReconciled = std::string_view(reconciled);
    POM.Reconciled = status;
    // The flag goes with status 2 alone; a partially reconciled order (status 1) keeps 0 here.
    POM.RecTF = status == 2 ? 1 : 0;
    POM.SubCommitment = commitment ? 1 : 0;
    add_po();
  }
  // Runs a statement on a connection of its own, beside the data layer, for rows the data layer is
  // not asked to make. The busy timeout lets it wait up to five seconds for a lock held by the
  // other connection instead of failing at once. A failed open ends this helper, not the calling
  // test.
  void sql(const char* statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root / "co" / klvdata::CompanyDatabaseName).c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // Order numbers in the sequence shown, so comparing with a vector checks the sort as well as the
  // filter. Rows count from 1.
  static std::vector<std::string> numbers(Window& w) {
    std::vector<std::string> out;
    auto& list = w.control("?Browse:1");
    for (long r = 1; r <= list.row_count(); ++r) out.push_back(clip(list.cell(r, 4)));
    return out;
  }
  // A set, so the comparison does not depend on the order in which the rows were tagged.
  static std::set<long> tags() {
    std::set<long> out;
    for (const TagRow* r : TAGQUE.rows()) out.insert(r->TAGID);
    return out;
  }
  // What column 10 shows for an order, without the blanks that right-align it. An order that is
  // not listed gives "?", which equals no amount, so a missing row fails the comparison instead of
  // passing as empty.
  static std::string remaining(Window& w, const char* number) {
    auto& list = w.control("?Browse:1");
    for (long r = 1; r <= list.row_count(); ++r)
      if (clip(list.cell(r, 4)) == number) {
        const std::string cell = clip(list.cell(r, 10));
        // For an all-blank cell find_first_not_of answers npos; the minimum turns that into the
        // cell's size, and substr then gives an empty string instead of throwing.
        return cell.substr(std::min(cell.size(), cell.find_first_not_of(' ')));
      }
    return "?";
  }
  // Gives 0 for an order that is not listed, which is no row since rows count from 1.
  static long row_of(Window& w, const char* number) {
    auto& list = w.control("?Browse:1");
    for (long r = 1; r <= list.row_count(); ++r)
      if (clip(list.cell(r, 4)) == number) return r;
    return 0;
  }
};

TEST_F(BrowsePOMasterTest, FullyReconciledOrdersWaitForTheirBoxAndRemainingStopsAtZero) {
  // The steps are only queued here. They are played once BrowsePOMaster() opens its window further
  // down, and verify_done() then checks that the script ran to its end.
  ScriptDriver s;
  s.expect_window("Purchase Orders")
      .then([](Window& w) {
        EXPECT_EQ(w.help, "html/PO_Enter_Purchase_Orders.htm");
        // The Select button belongs to the picker; with GLOBALREQUEST at 0 the browse is opened
        // for upkeep and hides it.
        EXPECT_TRUE(w.control("?Select:2").hidden);
        EXPECT_EQ(numbers(w), (std::vector<std::string>{"P-100", "P-300", "SC-1"}));
        EXPECT_EQ(remaining(w, "P-300"), "0.00");  // reconciled 250.00 of 200.00
        EXPECT_EQ(remaining(w, "SC-1"), "800.00");
        EXPECT_EQ(w.control("?Browse:1").cell_icon(row_of(w, "P-100"), 2), "~checkoff.ico");
        // The icon follows the stored status and not the amounts: P-300 is reconciled beyond its
        // total and still shows the partial icon.
        EXPECT_EQ(w.control("?Browse:1").cell_icon(row_of(w, "P-300"), 2), "~PARTIAL.ICO");
      })
      .tick("?RemainingNegative")
      .then([](Window& w) { EXPECT_EQ(remaining(w, "P-300"), "-50.00"); })
      .tick("?ShowFullyReconciled")
      .then([](Window& w) {
        EXPECT_EQ(numbers(w), (std::vector<std::string>{"P-100", "P-200", "P-300", "SC-1"}));
        auto& list = w.control("?Browse:1");
        const long grey = row_of(w, "P-200");
        EXPECT_EQ(list.cell_icon(grey, 2), "~FULL.ICO");
        // Sampled at the tag, the number and the remaining amount, to show that the grey covers
        // the row and not one cell. The column is streamed so that a failure names it.
        for (int column : {1, 4, 10}) {
          EXPECT_EQ(list.cell_colour(grey, column, 0), 0x808080) << column;
          EXPECT_EQ(list.cell_colour(grey, column, 2), 0xC0C0C0) << column;
        }
        EXPECT_NE(list.cell_colour(row_of(w, "P-100"), 4, 0), 0x808080);
      })
      .tick("?ShowFullyReconciled", false)
      .then([](Window& w) { EXPECT_EQ(numbers(w).size(), 3u); })
      .press("?Close");
  GLOBALREQUEST = 0;
  klvap::BrowsePOMaster();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
}

// Opened with SelectRecord, the browse lists by REPORTFILTER and answers through DECIMALVARIABLE.
// "PO" leaves out the commitment, "Commitment" keeps nothing else, and a word that is neither
// lists both kinds. P-200 is missing from each list because it is fully reconciled and its box is
// not ticked.
TEST_F(BrowsePOMasterTest, ThePickerListsByItsFilterAndAnswersTheChosenOrder) {
  struct Case {
    const char* filter;
    std::vector<std::string> rows;
    const char* chosen;  // nullptr: closed without a choice
    long poid;
  } cases[] = {{"PO", {"P-100", "P-300"}, "P-300", 3},
               {"Commitment", {"SC-1"}, "SC-1", 4},
               {"Other", {"P-100", "P-300", "SC-1"}, nullptr, 0},
               {"PO", {"P-100", "P-300"}, nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + (c.chosen ? c.chosen : " closed"));
    ScriptDriver s;
    s.expect_window("Purchase Orders").then([&](Window& w) {
      EXPECT_FALSE(w.control("?Select:2").hidden);
      EXPECT_EQ(numbers(w), c.rows);
    });
    if (c.chosen)
      s.select_row("?Browse:1", c.chosen).press("?Select:2");
    else
      s.press("?Close");
    GLOBALREQUEST = SelectRecord;
    REPORTFILTER = c.filter;
    // 5 is neither an order's id nor the 99.99 of a closed picker, so both outcomes prove that the
    // browse wrote the variable.
    DECIMALVARIABLE = 5;
    klvap::BrowsePOMaster();
    s.verify_done();
    if (c.chosen) {
      EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
      EXPECT_EQ(DECIMALVARIABLE.to_double(), static_cast<double>(c.poid));
      // The chosen order is also left loaded in the record buffer, so a caller can use its fields
      // without reading it again.
      EXPECT_EQ(POM.POID, c.poid);
    } else {
      EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
      EXPECT_EQ(DECIMALVARIABLE.to_string(), "99.99");
    }
  }
}

// What is typed into "Locate PO Number" moves the list to the first order it begins, as
// each character comes (the list stayed where it was).
TEST_F(BrowsePOMasterTest, LocatePONumberMovesTheListAsItIsTyped) {
  // The lower-case "p-3" finds P-300, so the locator ignores case. The second text replaces the
  // first and moves on to SC-1, the first order beginning with "SC".
  ScriptDriver s;
  s.expect_window("Purchase Orders")
      .type("?POLocator", "p-3")
      .then([](Window& w) { EXPECT_EQ(w.control("?Browse:1").selected, row_of(w, "P-300")); })
      .type("?POLocator", "SC")
      .then([](Window& w) { EXPECT_EQ(w.control("?Browse:1").selected, row_of(w, "SC-1")); })
      .press("?Close");
  klvap::BrowsePOMaster();
  s.verify_done();
}

// A click in column 4 only highlights, while one in column 1 tags; the third row is SC-1 because
// P-200 is hidden. Near the end, with the four orders tagged and the box cleared again, the tag
// button takes P-100 off and leaves {2, 3, 4}. Rev then drops 3 and 4, gives 1 its tag back and
// also drops the hidden 2, leaving {1}.
TEST_F(BrowsePOMasterTest, TagsByButtonSpaceAndClickWithTheShowCycleAndRev) {
  int exports = 0;
  // Puts a counter in the place of the export. The count must stay 0, as Export is pressed while
  // nothing is tagged and should end at the message.
  klvap::Link("ExportPO", [&] { ++exports; });
  ScriptDriver s;
  s.expect_window("Purchase Orders")
      .press("?Export")
      .answer("OK", "No purchase orders are tagged for export.")
      .click("?Browse:1", Key::MouseLeft, 1, 4)  // P-100, highlighted outside its tag column
      .key("?Browse:1", Key::Space)
      .then([](Window& w) {
        EXPECT_EQ(tags(), (std::set<long>{1}));
        EXPECT_EQ(clip(w.control("?POLocator").screen), "");  // Space is no locator key
        EXPECT_EQ(clip(w.control("?Browse:1").cell(row_of(w, "P-100"), 1)), "*");
        EXPECT_EQ(w.control("?Browse:1").cell_icon(row_of(w, "P-100"), 1), "~checkon.ico");
      })
      .click("?Browse:1", Key::MouseLeft, 3, 1)  // SC-1 by its tag column
      .then([](Window&) { EXPECT_EQ(tags(), (std::set<long>{1, 4})); })
      .press("?DASSHOWTAG")
      .then([](Window& w) {
        EXPECT_EQ(numbers(w), (std::vector<std::string>{"P-100", "SC-1"}));
        EXPECT_EQ(w.control("?DASSHOWTAG").text, "Showing Tagged");
      })
      .press("?DASSHOWTAG")
      .then([](Window& w) {
        // The third state of the cycle: P-300 is the one listed order without a tag.
        EXPECT_EQ(numbers(w), (std::vector<std::string>{"P-300"}));
        EXPECT_EQ(w.control("?DASSHOWTAG").text, "Showing UnTagged");
      })
      // Tag all takes the whole view, not only the rows shown.
      .press("?DASTAGALL")
      .then([](Window& w) {
        EXPECT_EQ(tags(), (std::set<long>{1, 3, 4}));
        // The view still shows untagged orders, and tagging the rest has left none to show.
        EXPECT_EQ(numbers(w).size(), 0u);
      })
      .press("?DASSHOWTAG")
      .then([](Window& w) {
        EXPECT_EQ(numbers(w).size(), 3u);
        EXPECT_EQ(w.control("?DASSHOWTAG").text, "Show All");
      })
      .tick("?ShowFullyReconciled")
      .press("?DASTAGALL")
      .then([](Window&) { EXPECT_EQ(tags(), (std::set<long>{1, 2, 3, 4})); })
      .tick("?ShowFullyReconciled", false)
      .click("?Browse:1", Key::MouseLeft, 1, 4)
      .press("?DASTAG")
      // Rev in the order without reconciled orders: P-100 comes back, P-200's tag goes.
      .press("?DASREVTAG")
      .then([](Window&) { EXPECT_EQ(tags(), (std::set<long>{1})); })
      .press("?DASUNTAGALL")
      .then([](Window&) { EXPECT_TRUE(tags().empty()); })
      .press("?Close");
  klvap::BrowsePOMaster();
  s.verify_done();
  // The link is taken away before the test returns, because the lambda refers to the local
  // counter.
  klvap::Link("ExportPO", {});
  EXPECT_EQ(exports, 0);
  EXPECT_TRUE(tags().empty());
}

TEST_F(BrowsePOMasterTest, AddRemovesALeftoverAndAsksTheType) {
  add(9, "LEFT", "0.00", "0.00", 0);
  // The row is added under id 9 and then renumbered with SQL to id 0, the key under which an
  // abandoned order is found. Reading it back through the data layer below proves that the
  // starting point is really there.
  sql("UPDATE POMASTER SET POID = 0 WHERE POID = 9");
  POMASTER.clear();
  POM.POID = 0;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);

  // The first case removes the leftover although the type question is left with Esc, so the
  // clean-up does not depend on a form being opened. The others check that a cancelled form leaves
  // no new row with id 0. GENERIC skips the question and goes straight to the purchase order form.
  struct Case {
    bool generic;
    const char* answer;  // the type question's button; nullptr: Esc
    bool form;
  } cases[] = {{false, nullptr, false}, {false, "?PurchaseOrder", true}, {true, nullptr, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.generic ? "generic " : "") + (c.answer ? c.answer : "Esc"));
    GENERIC = c.generic ? 1 : 0;
    ScriptDriver s;
    s.expect_window("Purchase Orders").press("?Insert:3");
    if (!c.generic) {
      s.expect_window("Commitment Type");
      if (c.answer)
        s.press(c.answer);
      else
        s.key("?PurchaseOrder", Key::Esc);
    }
    if (c.form) s.expect_window("Adding a Purchase Order").press("?Cancel");
    s.expect_window("Purchase Orders").then([](Window& w) { EXPECT_EQ(numbers(w).size(), 3u); }).press("?Close");
    klvap::BrowsePOMaster();
    s.verify_done();
    EXPECT_EQ(clip(pm::POType), c.form ? "P" : "");
    POMASTER.clear();
    POM.POID = 0;
    EXPECT_NE(POMASTER.get(POMASTER.KeyPOID), 0);
  }
}

TEST_F(BrowsePOMasterTest, ChangeViewsOrAsksByTheOrdersState) {
  APINVB.clear();
  APIB.InvoiceID = 70;
  APIB.BatchNo = "1";
  APIB.VendorID = 100;
  // Ties the unposted invoice to P-100. That order has status 0, so the invoice alone is what
  // makes it view only.
  APIB.POID = 1;
  ASSERT_EQ(APINVB.add(), 0) << APINVB.error();

  struct Case {
    const char* number;
    const char* question;  // nullptr: none
    const char* answer;
    const char* form;      // nullptr: nothing opens
    bool view_only;
  } cases[] = {
      {"P-100", "currently being reconciled by an unposted A/P Invoice", "OK", "Changing a Purchase Order", true},
      {"P-200", "has been fully reconciled", "&Cancel", nullptr, false},
      {"P-200", "has been fully reconciled", "&View Only", "Changing a Purchase Order", true},
      {"P-200", "has been fully reconciled", "&Edit", "Changing a Purchase Order", false},
      {"P-300", "has been partially reconciled", "&No", nullptr, false},
      {"P-300", "has been partially reconciled", "&Yes", "Changing a Purchase Order", false},
      {"SC-1", nullptr, nullptr, "Commitment stand-in", false},
  };
  int commitment_calls = 0;
  // Takes the place of the commitment form. It checks that the browse passes on a change request
  // with SC-1 loaded, and answers as a form that was cancelled.
  klvap::Link("UpdatePOMasterCommitment", [&] {
    EXPECT_EQ(GLOBALREQUEST, ChangeRecord);
    EXPECT_EQ(POM.POID, 4);
    ++commitment_calls;
    GLOBALRESPONSE = RequestCancelled;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " " + (c.answer ? c.answer : ""));
    // Neither 0 nor 1, so the value checked inside the form must have been set by this Change and
    // not left from the case before.
    pm::MOD::ViewOnly = 7;
    ScriptDriver s;
    // The box is ticked in each case, as P-200 could not be selected otherwise.
    s.expect_window("Purchase Orders").tick("?ShowFullyReconciled").select_row("?Browse:1", c.number).press("?Change:3");
    if (c.question) s.answer(c.answer, c.question);
    if (c.form && std::string_view(c.form) != "Commitment stand-in")
      s.expect_window(c.form)
          .then([&](Window& w) {
            EXPECT_EQ(w.control("?OK").disabled, c.view_only);
            EXPECT_EQ(pm::MOD::ViewOnly, c.view_only ? 1 : 0);
          })
          .press("?Cancel");
    s.expect_window("Purchase Orders").press("?Close");
    klvap::BrowsePOMaster();
    s.verify_done();
    // The type is checked when a form opens; a question answered with Cancel or No goes no
    // further.
    if (c.form) {
      EXPECT_EQ(clip(pm::POType), std::string_view(c.number) == "SC-1" ? "S" : "P");
    }
  }
  klvap::Link("UpdatePOMasterCommitment", {});
  EXPECT_EQ(commitment_calls, 1);
}

TEST_F(BrowsePOMasterTest, RepetitiveInsertIsKeptInTheSetupFile) {
  const std::string ini = (root / "KLSetup.ini").string();
  // Starts from a stored "0", so the unticked box shows that the setting was read and the "1"
  // found afterwards that it was written.
  ASSERT_TRUE(klv::rt::IniFile(ini).put("Brintacor Kelvora", "MOD:Reinsert", "0"));
  ScriptDriver s;
  s.expect_window("Purchase Orders")
      .then([](Window& w) { EXPECT_FALSE(w.control("?MOD:Reinsert").checked); })
      .tick("?MOD:Reinsert")
      .press("?Close");
  klvap::BrowsePOMaster();
  s.verify_done();
  EXPECT_EQ(klv::rt::IniFile(ini).get("Brintacor Kelvora", "MOD:Reinsert"), "1");
  EXPECT_EQ(pm::MOD::Reinsert, 1);
}

}  // namespace
}  // namespace po_test

namespace po_test {
namespace {

TEST_F(BrowsePOMasterTest, GeneratePOsPrintsTheTaggedOrTheHighlightedOrders) {
  const auto jobs = [this] { return printer->jobs().size(); };
  // Counted when the browse is open, so the checks measure what this browse prints and not what
  // the printer already held.
  std::size_t start = 0;
  ScriptDriver s;
  s.expect_window("Purchase Orders")
      .then([&](Window&) { start = jobs(); })
      .press("?Print")
      .answer("&Cancel", "print the highlighted Purchase Order")
      .then([&](Window&) {
        EXPECT_EQ(jobs(), start);
        EXPECT_EQ(GLO::PrintPreview, 1);  // back to previews after every run
        // A run switches previews back on, even a cancelled one, so they are switched off again
        // before the next Print.
        GLO::PrintPreview = 0;
      })
      .click("?Browse:1", Key::MouseLeft, 1, 4)
      .press("?Print")
      .answer("&Highlighted", "print the highlighted Purchase Order")
      .expect_window("Purchase Orders")
      .then([&](Window&) {
        EXPECT_EQ(jobs(), start + 1);
        GLO::PrintPreview = 0;
      })
      .press("?DASTAG")
      .click("?Browse:1", Key::MouseLeft, 2, 4)
      .press("?DASTAG")
      .press("?Print")
      .answer("&Tagged", "print the tagged Purchase Orders")
      .expect_window("Purchase Orders")
      .then([&](Window&) {
        // One job for the highlighted order before, and now one for each of the two tagged orders:
        // P-100, and P-300 in row 2.
        EXPECT_EQ(jobs(), start + 3);
        EXPECT_EQ(GLO::PrintPreview, 1);
      })
      .press("?Close");
  GLO::PrintPreview = 0;
  klvap::BrowsePOMaster();
  s.verify_done();
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_browse_po_master_test
