// The keys and buttons every saved-format form takes alike: F2 on a vendor, job, customer or
// date entry of the ranges opens its list or the calendar, a date key edits the date, and
// the bars' "Colour..." opens the colour choice.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "klvap/reports/GSTPST.hpp"
#include "klvap/reports/ProofFormats.hpp"
#include "klvap/reports/TaxReport.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "proof_fixture.hpp"

namespace proof_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

struct FormCase {
  const char* name;
  std::function<void()> open;
  bool jobs, dates, customers, bars;
};

class FormatFormKeys : public ProofTest {
 protected:
  void SetUp() override {
    ProofTest::SetUp();
    JCHEADER.clear();
    JCH.JobID = "100100";
    JCH.JobName = "Harbor Bridge";
    JCH.Active = 1;
    ASSERT_EQ(JCHEADER.add(), 0) << JCHEADER.error();
    ARCUST.clear();
    ARC.CustomerID = 40;
    ARC.CustomerName = "Customer 40";
    ASSERT_EQ(ARCUST.add(), 0);
  }
};

TEST_F(FormatFormKeys, RangeEntriesOpenTheirListsAndTheCalendar) {
  const FormCase forms[] = {
      {"proof", [] { klvap::UpdateAPProofLimits(); }, true, false, false, false},
      {"tax", [] { klvap::UpdateAPTaxReportLimits(); }, true, true, false, true},
      {"GST/PST", [] { klvap::UpdateGSTPSTLimits(); }, false, true, true, true},
  };
  const klv::rt::Date day = date(3, 14, 2025);
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    ScriptDriver s;
    s.choose("?APL:SelectedVendors", "Range")
        .key("?APL:VendorFrom", Key::F2)
        .expect_window("Accounts Payable Vendors")
        .select_row("?Browse:1", "Baker Steel")
        .press("?SELECT")
        .then([](Window&) { EXPECT_EQ(APL.VendorFrom, 200); });
    if (form.jobs)
      s.choose("?APL:SelectedJobs", "Range")
          .key("?APL:JobTo", Key::F2)
          .expect_window("Select a Job")
          .select_row("?List", "Harbor Bridge")
          .press("?Select")
          .then([](Window&) { EXPECT_EQ(clip(APL.JobTo.str()), "100100"); });
    if (form.customers)
      s.choose("?APL:SelectedRef", "Range")
          .key("?LOC:CustomerFrom", Key::F2)
          .expect_window("Select a Customer")
          .select_row("?List", "Customer 40")
          .press("?Select")
          .then([](Window& w) { EXPECT_EQ(clip(w.control("?LOC:CustomerFrom").shown()), "40"); });
    if (form.dates)
      s.tick("?APL:SelectedDates")
          .key("?APL:DateFrom", Key::F2)
          .choose_date(day)
          .then([day](Window&) { EXPECT_EQ(APL.DateFrom, day); })
          .key("?APL:DateFrom", Key::Equals)  // a day later
          .then([day](Window&) { EXPECT_EQ(APL.DateFrom, day + 1); })
          .press("?CalendarTo")
          .choose_date(day + 7)
          .then([day](Window&) { EXPECT_EQ(APL.DateTo, day + 7); });
    if (form.bars) s.press("?ColourRegion").expect_window("Readability Bar Color").press("?Cancel");
    s.press("?Cancel");
    GLOBALREQUEST = InsertRecord;
    form.open();
    s.verify_done();
  }
}

// The All / Range / List groups of jobs and customers: the same controls in reading order
// (each entry followed by its lookup), Range giving the From and To entries and List the
// Edit List button (enabled on the tax and GST/PST forms, shown on the proof form).
TEST_F(FormatFormKeys, JobAndCustomerGroupsOfferAllRangeAndList) {
  const struct {
    const char* form;
    std::function<void()> open;
    const char* group;
    const char* caption;
    bool hides;  // the proof form hides what the choice does not use
  } cases[] = {
      {"proof", [] { klvap::UpdateAPProofLimits(); }, "Job", "Job", true},
      {"tax", [] { klvap::UpdateAPTaxReportLimits(); }, "Job", "Jobs", false},
      {"GST/PST", [] { klvap::UpdateGSTPSTLimits(); }, "Customer", "Customers", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const std::string n = c.group;
    const std::string option = n == "Job" ? "?APL:SelectedJobs" : "?APL:SelectedRef";
    const std::string entry = (n == "Job" ? "?APL:" : "?LOC:") + n;
    // Usable as the choice leaves it: shown, and enabled.
    const auto usable = [&](Window& w, const std::string& equate) {
      const auto& k = w.control(equate);
      return c.hides ? k.visible() : k.enabled();
    };
    ScriptDriver s;
    s.then([&](Window& w) {
       auto& g = w.control("?" + n + "Group");
       EXPECT_EQ(g.text, c.caption);
       std::vector<std::string> kids;
       for (const auto* k : g.children()) kids.push_back(k->equate() + (k->text.empty() ? "" : " " + k->text));
       kids.resize(std::min<std::size_t>(kids.size(), 8));  // a form may add its own after them
       EXPECT_EQ(kids, (std::vector<std::string>{option, "?" + n + "From:Prompt From", entry + "From",
                                                 "?Lookup" + n + "From", "?" + n + "To:Prompt To", entry + "To",
                                                 "?Lookup" + n + "To", "?Edit" + n + "List Edit " + n + " List"}));
       EXPECT_EQ(w.control("?Lookup" + n + "To").tip, n + " Lookup");
       EXPECT_FALSE(usable(w, entry + "From"));
     })
        .choose(option, "Range")
        .then([&](Window& w) {
          EXPECT_TRUE(usable(w, entry + "From"));
          EXPECT_TRUE(usable(w, entry + "To"));
          EXPECT_FALSE(usable(w, "?Edit" + n + "List"));
        })
        .choose(option, "List")
        .then([&](Window& w) {
          EXPECT_FALSE(usable(w, entry + "To"));
          EXPECT_TRUE(usable(w, "?Edit" + n + "List"));
        })
        .press("?Cancel");
    GLOBALREQUEST = InsertRecord;
    c.open();
    s.verify_done();
  }
}

// The lookup and Edit List buttons of the tax and GST/PST forms: a lookup fills its entry, the
// list button edits the format's rows of its kind, and the GST/PST customer range (edited in
// whole ids) is kept through a change of choice and stored.
TEST_F(FormatFormKeys, LookupAndListButtonsOfTheTaxAndGstPstForms) {
  const auto listed = [](const char* kind, klv::rt::Long number, const char* text) {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<klv::rt::Long>(APL.LimitID);
    LL.LimitType = kind;
    if (*text == 0) {
      LL.NumericValue = number;
      return LIMLIST.get(LIMLIST.KeyNumeric) == 0;
    }
    LL.StringValue = text;
    return LIMLIST.get(LIMLIST.KeyString) == 0;
  };
  {
    SCOPED_TRACE("tax");
    ScriptDriver s;
    s.choose("?APL:SelectedJobs", "Range")
        .press("?LookupJobTo")
        .expect_window("Select a Job")
        .select_row("?List", "Harbor Bridge")
        .press("?Select")
        .then([](Window& w) { EXPECT_EQ(clip(w.control("?APL:JobTo").shown()), "100100"); })
        .choose("?APL:SelectedJobs", "List")
        .press("?EditJobList")
        .expect_window("Edit Job List")
        .type("?Value", "100100")
        .press("?Add")
        .press("?Close")
        .press("?OK");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdateAPTaxReportLimits();
    s.verify_done();
    EXPECT_TRUE(listed("JobID", 0, "100100"));
  }
  {
    SCOPED_TRACE("GST/PST");
    ScriptDriver s;
    s.choose("?APL:SelectedRef", "Range")
        .press("?LookupCustomerTo")
        .expect_window("Select a Customer")
        .select_row("?List", "Customer 40")
        .press("?Select")
        .choose("?APL:SelectedVendors", "List")
        .then([](Window& w) { EXPECT_EQ(clip(w.control("?LOC:CustomerTo").shown()), "40"); })
        .press("?EditVendorList")
        .expect_window("Edit Vendor List")
        .type("?Value", "200")
        .press("?Add")
        .press("?Close")
        .press("?OK");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdateGSTPSTLimits();
    s.verify_done();
    EXPECT_EQ(APL.RefTo.dec().to_int64(), 40);
    EXPECT_TRUE(listed("VendorID", 200, ""));
  }
}

}  // namespace
}  // namespace proof_test
