// A file with more than one AutoNumber key: each key whose number is 0 is numbered on add,
// within its own leading components, and reservations of each key are skipped.
#include <array>

#include "platform/db/reservation.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

using klv::db::Reservation;

// A batch numbered by id and by its place in a manual order, and by its place within its user.
struct TBATCH_Record {
  UShort BatchID{};
  ULong SortID{};
  Text<3> UserID{};
  Long UserSeq{};
  Text<20> Description{};
};

klv::db::FieldList TBATCH_fields() {
  using R = TBATCH_Record;
  using klv::db::field;
  return {field("BatchID", &R::BatchID), field("SortID", &R::SortID), field("UserID", &R::UserID),
          field("UserSeq", &R::UserSeq), field("Description", &R::Description)};
}

struct TBATCH_File : klv::db::FileOf<TBATCH_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyBatchID{this, "KeyBatchID", {"+BatchID"}, klv::db::Unique | klv::db::Primary | klv::db::AutoNumber};
  klv::db::Key KeySortID{this, "KeySortID", {"+SortID"}, klv::db::Unique | klv::db::AutoNumber};
  klv::db::Key KeyUserSeq{this, "KeyUserSeq", {"+UserID", "+UserSeq"}, klv::db::Unique | klv::db::AutoNumber};
};

thread_local TBATCH_Record TB;
TBATCH_File TBATCH{"TBATCH", "TB", []() -> TBATCH_Record& { return TB; }, TBATCH_fields};

class AutoNumberKeysTest : public DbTest {
 protected:
  // Adds a batch with the given numbers (0: numbered by the file); answers its numbers.
  std::array<long, 3> add(const char* user, long id = 0, long sort = 0, long seq = 0) {
    TBATCH.clear();
    TB.BatchID = static_cast<UShort>(id);
    TB.SortID = static_cast<ULong>(sort);
    TB.UserID = user;
    TB.UserSeq = seq;
    EXPECT_EQ(TBATCH.add(), 0) << TBATCH.error();
    return {static_cast<long>(TB.BatchID), static_cast<long>(TB.SortID), static_cast<long>(TB.UserSeq)};
  }
  // The numbers on file of the batch with this id.
  std::array<long, 3> read(long id) {
    TBATCH.clear();
    TB.BatchID = static_cast<UShort>(id);
    EXPECT_EQ(TBATCH.get(TBATCH.KeyBatchID), 0) << id;
    return {static_cast<long>(TB.BatchID), static_cast<long>(TB.SortID), static_cast<long>(TB.UserSeq)};
  }
};

TEST_F(AutoNumberKeysTest, EveryKeyWithAZeroIsNumberedAndGivenNumbersAreKept) {
  using N = std::array<long, 3>;
  EXPECT_EQ(add("ADM"), (N{1, 1, 1}));
  EXPECT_EQ(add("ADM"), (N{2, 2, 2}));
  EXPECT_EQ(add("CLK"), (N{3, 3, 1}));           // numbered within its user
  EXPECT_EQ(add("CLK", 0, 10), (N{4, 10, 2}));   // a given place is kept, the others numbered
  EXPECT_EQ(add("ADM", 20), (N{20, 11, 3}));     // a given id
  EXPECT_EQ(add("ADM", 0, 0, 7), (N{21, 12, 7}));
  EXPECT_EQ(add("CLK"), (N{22, 13, 3}));
  // What the buffer was given is what the file holds.
  for (long id : {1L, 4L, 20L, 21L, 22L}) {
    const N added = read(id);
    EXPECT_EQ(added[0], id);
  }
  EXPECT_EQ(read(4), (N{4, 10, 2}));
  EXPECT_EQ(read(22), (N{22, 13, 3}));
}

TEST_F(AutoNumberKeysTest, EachKeySkipsItsOwnReservations) {
  add("ADM");
  Reservation sort;
  TBATCH.clear();
  ASSERT_EQ(klv::db::reserve_number(TBATCH, TBATCH.KeySortID, sort), 0);
  EXPECT_EQ(TB.SortID, 2u);
  Reservation seq;
  TBATCH.clear();
  TB.UserID = "ADM";
  ASSERT_EQ(klv::db::reserve_number(TBATCH, TBATCH.KeyUserSeq, seq, 5), 0);
  EXPECT_EQ(add("ADM"), (std::array<long, 3>{2, 3, 6}));
  klv::db::release_number(sort);
  klv::db::release_number(seq);
}

TEST_F(AutoNumberKeysTest, ADuplicateGivenNumberStillFailsAndNamesItsKey) {
  add("ADM", 0, 5);
  TBATCH.clear();
  TB.SortID = 5;
  TB.UserID = "ADM";
  EXPECT_EQ(TBATCH.add(), 40);
  EXPECT_EQ(TBATCH.duplicate_key(), &TBATCH.KeySortID);
  EXPECT_EQ(TBATCH.records(), 1);
}

}  // namespace
}  // namespace dbtest
