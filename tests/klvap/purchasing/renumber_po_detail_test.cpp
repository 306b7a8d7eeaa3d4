// The line renumbering of every purchase order from the menu: asked first, each order's
// lines numbered by their place in key order, lines already right left unwritten.
#include "klvap/purchasing/RenumberPODetail.hpp"
#include "platform/db/transaction.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_renumber_po_detail_test {
using namespace ::po_test;

namespace po_test {
namespace {

using Numbers = std::vector<std::pair<std::string, klv::rt::Long>>;

class RenumberAllTest : public POTest {
 protected:
  // The lines of an order in key order: item and number.
  static Numbers numbers_of(klv::rt::Long poid) {
    Numbers out;
    PODETAIL.clear();
    POD.POID = poid;
    PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID);
    while (PODETAIL.next() == 0 && POD.POID == poid) out.emplace_back(clip(POD.ItemID), POD.SequenceNo);
    return out;
  }
  // Three orders: 1, 3, 3, 7; 2, 3, 3; already 1, 2, 3.
  void three_orders() {
    for (klv::rt::Long id : {1, 2, 3}) {
      po(id, std::to_string(1000 + id).c_str());
      add_po();
    }
    add_line(11, 1, 1, "A", "", "1", 1, "1.00");
    add_line(12, 1, 3, "B", "", "1", 1, "1.00");
    add_line(13, 1, 3, "C", "", "1", 1, "1.00");
    add_line(14, 1, 7, "D", "", "1", 1, "1.00");
    add_line(21, 2, 2, "E", "", "1", 1, "1.00");
    add_line(22, 2, 3, "F", "", "1", 1, "1.00");
    add_line(23, 2, 3, "G", "", "1", 1, "1.00");
    add_line(31, 3, 1, "H", "", "1", 1, "1.00");
    add_line(32, 3, 2, "I", "", "1", 1, "1.00");
  }
};

TEST_F(RenumberAllTest, YesRenumbersEveryOrderAndSaysSo) {
  three_orders();
  klv::ui::ScriptDriver script;
  script.answer("&Yes", "all Purchase Orders?").answer("&OK", "All Purchase Order Line Items have been renumbered.");
  klvap::RenumberPODetail();
  script.verify_done();
  ASSERT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(script.messages()[0].title, "Confirm Renumbering Line Items");
  EXPECT_EQ(script.messages()[0].text, "Do you want to renumber the line items on|all Purchase Orders?");
  EXPECT_EQ(script.messages()[1].title, "Process Complete-");
  EXPECT_EQ(numbers_of(1), (Numbers{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}));
  EXPECT_EQ(numbers_of(2), (Numbers{{"E", 1}, {"F", 2}, {"G", 3}}));
  EXPECT_EQ(numbers_of(3), (Numbers{{"H", 1}, {"I", 2}}));
  EXPECT_FALSE(klv::db::in_transaction());
}

TEST_F(RenumberAllTest, NoWritesNothing) {
  three_orders();
  klv::ui::ScriptDriver script;
  script.answer("&No", "all Purchase Orders?");
  klvap::RenumberPODetail();
  script.verify_done();
  EXPECT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(numbers_of(1), (Numbers{{"A", 1}, {"B", 3}, {"C", 3}, {"D", 7}}));
  EXPECT_EQ(script.cursor_shown(), klv::ui::Cursor::Normal);
}

TEST_F(RenumberAllTest, NoOrdersStillSaysItIsDone) {
  klv::ui::ScriptDriver script;
  script.answer("&Yes").answer("&OK", "All Purchase Order Line Items have been renumbered.");
  klvap::RenumberPODetail();
  script.verify_done();
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_renumber_po_detail_test
