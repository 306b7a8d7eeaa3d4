// The auto-entry aid: values remembered per field and user, offered while typing, never
// kept for secret fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/abc/auto_entry.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/suggestions.hpp"

namespace {

using namespace klv;
using namespace klv::ui;
using V = std::vector<std::string>;

// Names the directory after the running test, so tests of this fixture do not share a store.
class AutoEntryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("klv_auto_entry_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An aborted run may have left its directory behind, and values from an old store would show
    // up in the results.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    store_ = (dir_ / "EasyAutoEntry.tps").string();
  }
  void TearDown() override {
    // The provider is set outside the fixture and would outlast the test's aid, so it is reset
    // here.
    set_suggestion_provider({});
    std::filesystem::remove_all(dir_);
  }
  // Answers an empty string when the store cannot be opened. Checks that a text is absent would
  // then pass, so pair them with one that a text is present.
  std::string file_text() const {
    std::ifstream in(store_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
  std::string store_;
};

TEST_F(AutoEntryStore, AcceptedValuesAreOfferedWhileTypingThroughTheWindowLayer) {
  abc::EasyAutoEntryClass aid;
  aid.SETSTATUS(1);
  aid.INITGLOBALS(store_);
  aid.Provide();
  std::vector<V> offered;
  // Both start at the opposite of the expected value, so a script step that did not run cannot
  // pass.
  bool offers_name = false, offers_other = true;

  ScriptDriver script;
  script.type("?Name", "Acme Supply").type("?Name", "Ace Hardware").type("?Other", "Not kept")
      .then([&](Window& w) {
        offers_name = offers_suggestions(w, w.control("?Name"));
        offers_other = offers_suggestions(w, w.control("?Other"));
        offered.push_back(suggestions(w, w.control("?Name"), "ac"));
        offered.push_back(suggestions(w, w.control("?Name"), "acm"));
        offered.push_back(suggestions(w, w.control("?Other"), ""));
      })
      .close_window();
  Window w("Vendor");
  w.add(ControlKind::Entry, "?Name");
  w.add(ControlKind::Entry, "?Other");
  w.open();
  // Only ?Name is registered. The loop hands accepted values of both fields to TakeAccepted, which
  // must ignore ?Other.
  aid.Register(w, "?Name", "UpdateAPVendor");
  while (w.accept())
    if (w.event() == Event::Accepted) aid.TakeAccepted(w, w.field());
  aid.Unregister(w);
  script.verify_done();

  EXPECT_TRUE(offers_name);
  EXPECT_FALSE(offers_other);
  ASSERT_EQ(offered.size(), 3u);
  // The latest value comes first. Alphabetical order would look the same here; the test of the
  // bounded list tells the two apart.
  EXPECT_EQ(offered[0], (V{"Ace Hardware", "Acme Supply"}));
  EXPECT_EQ(offered[1], (V{"Acme Supply"}));
  EXPECT_EQ(offered[2], V{});

  // Read back from the store by a new object.
  abc::EasyAutoEntryClass again;
  again.SETSTATUS(1);
  again.INITGLOBALS(store_);
  EXPECT_EQ(again.Suggestions("UpdateAPVendor", "?Name", ""), (V{"Ace Hardware", "Acme Supply"}));
  // Status 0 withholds suggestions even though the values are still stored.
  again.SETSTATUS(0);
  EXPECT_EQ(again.Suggestions("UpdateAPVendor", "?Name", ""), V{});
}

TEST_F(AutoEntryStore, ValuesAreKeptPerUser) {
  abc::EasyAutoEntryClass aid;
  aid.SETSTATUS(1);
  aid.INITGLOBALS(store_);
  aid.SetUser("alice");
  aid.Remember("HoldPayment", "?HoldReason", "Disputed");
  aid.SetUser("bob");
  aid.Remember("HoldPayment", "?HoldReason", "Damaged");
  // The prefix "d" fits both reasons, so a single result shows that alice's value is kept apart.
  EXPECT_EQ(aid.Suggestions("HoldPayment", "?HoldReason", "d"), V{"Damaged"});

  abc::EasyAutoEntryClass again;
  again.SETSTATUS(1);
  // User names match regardless of case, and the user may also be set before the store is read.
  again.SetUser("ALICE");
  again.INITGLOBALS(store_);
  EXPECT_EQ(again.Suggestions("HoldPayment", "?HoldReason", "d"), V{"Disputed"});
}

TEST_F(AutoEntryStore, SecretFieldsAreNeverRememberedAndEarlierValuesAreDropped) {
  {
    std::ofstream out(store_, std::ios::binary);
    // Each line holds screen, field and value, separated by \x1F. The literals are split after the
    // escape because a hex escape would otherwise swallow the digits, or the F of "First", that
    // follow. ACCOUNT is found below as Account, so field names ignore case.
    out << "UpdatePRDDepVendor\x1F?PRDD:ACCOUNT\x1F" "123456789\n"
        << "UpdatePRDDepVendor\x1F?PRDD:BankName\x1F" "First Bank\n";
  }
  abc::EasyAutoEntryClass aid;
  aid.SETSTATUS(1);
  aid.INITGLOBALS(store_);
  // Shows that the value was loaded, so its later absence is the work of Register.
  EXPECT_EQ(aid.Suggestions("UpdatePRDDepVendor", "?PRDD:Account", ""), V{"123456789"});

  Window w("Bank");
  w.add(ControlKind::Entry, "?PRDD:Account");
  // The last argument marks the field as secret: values already stored are dropped, also from the
  // file, and the Remember below has no effect.
  aid.Register(w, "?PRDD:Account", "UpdatePRDDepVendor", true);
  aid.Remember("UpdatePRDDepVendor", "?PRDD:Account", "987654321");
  EXPECT_EQ(aid.Suggestions("UpdatePRDDepVendor", "?PRDD:Account", ""), V{});
  EXPECT_EQ(file_text().find("123456789"), std::string::npos);
  EXPECT_EQ(file_text().find("987654321"), std::string::npos);
  EXPECT_NE(file_text().find("First Bank"), std::string::npos);
}

TEST_F(AutoEntryStore, BlankAndMultiLineValuesAreNotKeptAndTheListIsBounded) {
  abc::EasyAutoEntryClass aid;
  aid.SETSTATUS(1);
  aid.INITGLOBALS(store_);
  aid.Remember("S", "?E", "   ");
  aid.Remember("S", "?E", "two\nlines");
  EXPECT_EQ(aid.Suggestions("S", "?E", ""), V{});
  // Of 60 values the newest 50 stay, "value 59" down to "value 10". Remembering "value 30" again
  // moves it to the front instead of adding a second copy, so the size stays 50 and "value 59"
  // comes second.
  for (int i = 0; i < 60; ++i) aid.Remember("S", "?E", "value " + std::to_string(i));
  aid.Remember("S", "?E", "value 30");
  const V got = aid.Suggestions("S", "?E", "");
  ASSERT_EQ(got.size(), 50u);
  EXPECT_EQ(got.front(), "value 30");
  EXPECT_EQ(got[1], "value 59");
}

}  // namespace
