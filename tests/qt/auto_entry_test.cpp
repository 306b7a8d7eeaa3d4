// Entries the auto-entry aid offers values for get a completer with the values that
// begin with what was typed; other entries get none.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTest>
#include <atomic>
#include <string>
#include <vector>

#include "platform/ui/suggestions.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace {

using namespace klv;
using namespace klv::qt;
using namespace klv::qt::test;

TEST(QtAutoEntry, RegisteredEntriesOfferTheRememberedValues) {
  ui::SuggestionProvider provider;
  // Offering values for ?Name alone makes ?Other the counterexample: same window, same keys typed,
  // but no completer expected.
  provider.offers = [](const ui::Window&, const ui::Control& c) { return c.equate() == "?Name"; };
  provider.values = [](const ui::Window&, const ui::Control&, std::string_view typed) {
    std::vector<std::string> out;
    // Matching ignores case, so "ac" keeps "Acme Supply" and "Ace Hardware", while "acm" keeps
    // just the first. Matches stay in this order, which the exact list comparisons below rely on.
    for (std::string v : {"Acme Supply", "Ace Hardware", "Baker Bros"})
      if (QString::fromStdString(v).startsWith(QString::fromUtf8(typed.data(), static_cast<int>(typed.size())),
                                               Qt::CaseInsensitive))
        out.push_back(v);
    return out;
  };
  ui::set_suggestion_provider(provider);
  Procedure p([&] {
    ui::Window w("Auto Entry");
    w.add(ui::ControlKind::Entry, "?Name");
    w.add(ui::ControlKind::Entry, "?Other");
    // The empty loop keeps w open until accept() returns false, leaving the test body to drive the
    // widgets.
    while (w.accept()) {
    }
  });
  WindowView* v = view("Auto Entry");
  ASSERT_NE(v, nullptr);
  auto* name = v->findChild<QLineEdit*>("?Name");
  auto* other = v->findChild<QLineEdit*>("?Other");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(other, nullptr);
  name->setFocus();
  QTest::keyClicks(name, "ac");
  ASSERT_NE(name->completer(), nullptr);
  auto* model = qobject_cast<QStringListModel*>(name->completer()->model());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->stringList(), (QStringList{"Acme Supply", "Ace Hardware"}));
  // The text is now "acm". The model pointer fetched earlier is read again, so the completer must
  // update that same model in place, not swap in a new one.
  QTest::keyClicks(name, "m");
  EXPECT_EQ(model->stringList(), (QStringList{"Acme Supply"}));
  other->setFocus();
  QTest::keyClicks(other, "ac");
  EXPECT_EQ(other->completer(), nullptr);
  // The provider is set through a free function and outlives this test body unless it is replaced
  // with an empty one.
  ui::set_suggestion_provider({});
  // Closing the view is what lets the accept loop finish, so it has to come before wait_end().
  v->close();
  ASSERT_TRUE(p.wait_end());
}

}  // namespace
