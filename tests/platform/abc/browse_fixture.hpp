#pragma once
// A small schema and a browse window for the browse tests.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/abc/browse.hpp"
#include "platform/db/database.hpp"
#include "platform/db/file.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"

namespace brwtest {

using namespace klv::rt;

struct TBITEM_Record {
  ULong ItemID{};
  Text<30> Name{};
  Long GroupNo{};
  Decimal<11, 2> Amount{};
  Byte Active{};
};

struct TBITEM_File : klv::db::FileOf<TBITEM_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyItemID{this, "KeyItemID", {"+ItemID"}, klv::db::Unique | klv::db::Primary | klv::db::AutoNumber};
  klv::db::Key KeyName{this, "KeyName", {"+Name", "+ItemID"}, klv::db::NoCase};
  klv::db::Key KeyGroupName{this, "KeyGroupName", {"+GroupNo", "+Name"}, klv::db::NoCase};
  klv::db::Key KeyAmount{this, "KeyAmount", {"-Amount", "+ItemID"}};
};

extern TBITEM_File TBITEM;
extern thread_local TBITEM_Record TB;

// Drop-list values: a category list kept in a file.
struct TBDROP_Record {
  ULong DropID{};
  Text<10> ListName{};
  Text<20> StringVal{};
};

struct TBDROP_File : klv::db::FileOf<TBDROP_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyDropID{this, "KeyDropID", {"+DropID"}, klv::db::Unique | klv::db::Primary | klv::db::AutoNumber};
  klv::db::Key KeyListValue{this, "KeyListValue", {"+ListName", "+StringVal"}, klv::db::NoCase};
};

extern TBDROP_File TBDROP;
extern thread_local TBDROP_Record TBD;

ULong add_item(const std::string& name, long group = 1, long cents = 0, int active = 1);

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir;
};

// The list window the tests drive: a list of items with Insert, Change, Delete, Select,
// Close, a locator entry, a Show Active check box and a record count.
struct ItemBrowse : klv::abc::BrowseWindow {
  ItemBrowse();
  klv::ui::Window win{"Items"};
  klv::abc::BrowseClass brw{*this, "?List", TBITEM};
  Text<20> Locator{};
  Byte ShowInactive = 1;
  Text<20> CountText{};
  klv::rt::Bindings::Scope scope;
  // Called in Init after the standard set-up, before the window opens.
  std::function<void(ItemBrowse&)> setup;
  klv::ui::Level Init() override;
};

inline const char* kItemFormat = "40R(2)|*~ID~L(1)@n_6@100L(2)|*~Name~L(1)@s30@30R(2)|*~Grp~L(1)@n3@10L(2)|*J@n1@";

}  // namespace brwtest
