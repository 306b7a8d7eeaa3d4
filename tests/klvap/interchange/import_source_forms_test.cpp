// The import source forms and their column windows, played by the script driver: a new
// source saved at once, the format's columns and lengths, adding and changing columns, the
// file types' displays, the purchase order form's checks and Cancel, the protections of the
// built-in sources and of "Import from Kelvora", the move buttons and the file lookup.
#include "klvap/interchange/ImportSourceForms.hpp"

#include <gtest/gtest.h>

#include <string>

#include "klvap/linked.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_import_source_forms_test {

namespace {

using namespace klvap::interchange;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvdata::JCL;
using klvdata::JCLIMITS;
namespace Key = klv::ui::Key;

class SourceForms : public klv_test::CompanyTest {
 protected:
  SourceForms() : klv_test::CompanyTest("klvimpform") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvdata::GENERIC = 0;
    klvdata::GNAME = "Quorvex";
    klvdata::REPORTFILTER = "";
    klvdata::GLO::ConfirmCancel = 0;
    klvdata::GLO::AudibleBeeps = 0;
  }
  void TearDown() override {
    klvdata::REPORTFILTER = "";
    klvdata::GLO::ConfirmCancel = 0;
    klvdata::GLO::AudibleBeeps = 0;
    klv_test::CompanyTest::TearDown();
  }

  // A source on file, left in the JCLIMITS buffer; its id.
  static long add_source(Family family, const char* title, const char* format, int type, const char* map) {
    JCLIMITS.clear();
    EXPECT_EQ(JCLIMITS.prime_number(JCLIMITS.KeyLimitID), 0);
    JCL.Report = std::string(SourceKind(family));
    JCL.ReportTitle = title;
    JCL.PrintOrder = format;
    JCL.Skip = static_cast<klv::rt::Byte>(type);
    JCL.JobTo = "MM/DD/YYYY";
    JCL.FieldMap = map;
    EXPECT_EQ(JCLIMITS.add(), 0);
    return JCL.LimitID;
  }
  // The source of that id read again into the buffer; false when it is gone.
  static bool reread(long id) {
    JCLIMITS.clear();
    JCL.LimitID = static_cast<klv::rt::Long>(id);
    return JCLIMITS.get(JCLIMITS.KeyLimitID) == 0;
  }
  // The form opened as the import windows open it: by its link name.
  static void open(Family family, long request) {
    const auto form = klvap::Linked(family == Family::Invoice ? "UpdateAPInvImport" : "UpdatePOMasterImport");
    ASSERT_TRUE(form);
    klvdata::GLOBALREQUEST = request;
    form();
  }
  // The list's cells of one column, rows joined by ",".
  static std::string column(Window& w, const char* list, int col) {
    std::string out;
    auto& l = w.control(list);
    for (long r = 1; r <= l.row_count(); ++r) out += (r > 1 ? "," : "") + klv::rt::trim(l.cell(r, col));
    return out;
  }
  static bool shows_lengths(Window& w, const char* list) {
    return w.control(list).format.columns[3].width > 0 && w.control(list).format.columns[4].width > 0;
  }
};

TEST_F(SourceForms, NewInvoiceSourceSavedAtOnce) {
  ScriptDriver s;
  s.expect_window("Adding an AP Invoice Import Source  (New)").then([](Window& w) {
    EXPECT_FALSE(shows_lengths(w, "?HeaderList"));
    EXPECT_FALSE(shows_lengths(w, "?DetailList"));
    EXPECT_FALSE(w.control("?JCL:NameTo").hidden);  // two files: the detail file named
    EXPECT_FALSE(w.control("?Tab2").hidden);
    EXPECT_FALSE(w.control("?JCL:TypeE").enabled());  // only for one record per line
    EXPECT_EQ(w.control("?Tab1").text, "Invoice Header File");
  });
  s.type("?JCL:ReportTitle", "Bank Feed").key("?JCL:JobTo", Key::F10);  // F10 is OK
  open(Family::Invoice, klvdata::InsertRecord);
  s.verify_done();
  EXPECT_EQ(klvdata::GLOBALRESPONSE, klvdata::RequestCompleted);
  ASSERT_TRUE(reread(JCL.LimitID));
  EXPECT_EQ(clip(JCL.Report.str()), "AP Invoice Import");
  EXPECT_EQ(clip(JCL.ReportTitle.str()), "Bank Feed");
  EXPECT_EQ(clip(JCL.FieldMap.str()), "###");
  EXPECT_EQ(JCL.PrintOrder.str(), "C");
  EXPECT_EQ(JCL.Skip, 0);
}

// F -> C hides the lengths and keeps them; a column added in C has length 0 and is written
// "00"; back in F the start positions show again.
TEST_F(SourceForms, FormatSwitchKeepsLengthsAndNewColumnsTakeZero) {
  const long id = add_source(Family::Invoice, "Fixed Feed", "F", 1, "*01V10###");
  ScriptDriver s;
  s.expect_window("Changing an AP Invoice Import Source  (Fixed Feed)").then([](Window& w) {
    EXPECT_TRUE(shows_lengths(w, "?HeaderList"));
    EXPECT_EQ(column(w, "?HeaderList", 5), "1,2");
  });
  s.choose("?JCL:PrintOrder", "Comma Delimited").then([](Window& w) { EXPECT_FALSE(shows_lengths(w, "?HeaderList")); });
  s.press("?AddHeader").expect_window("Changing an Import Item").then([](Window& w) {
    EXPECT_FALSE(w.control("?FQLength").visible());
    EXPECT_EQ(w.control("?FQField").choice_text(1), "Record Type (H)");  // file type 1's list
    EXPECT_EQ(w.control("?FQField").shown(), "Unused");
  });
  s.choose("?FQField", "Invoice Number").press("?OK");
  s.choose("?JCL:PrintOrder", "Fixed Position").then([](Window& w) {
    EXPECT_TRUE(shows_lengths(w, "?HeaderList"));
    EXPECT_EQ(column(w, "?HeaderList", 3), "Record Type (H),Vendor ID,Invoice Number");
    EXPECT_EQ(column(w, "?HeaderList", 4), "1,10,0");
    EXPECT_EQ(column(w, "?HeaderList", 5), "1,2,12");
  });
  s.press("?OK");
  open(Family::Invoice, klvdata::ChangeRecord);
  s.verify_done();
  ASSERT_TRUE(reread(id));
  EXPECT_EQ(clip(JCL.FieldMap.str()), "*01V10#00###");
  EXPECT_EQ(JCL.PrintOrder.str(), "F");
}

// OK without a choice adds "Unused"; a length over 99 is refused; Cancel on a changed row
// leaves it exactly as it was; Change and Delete without a row do nothing.
TEST_F(SourceForms, ColumnWindowAddChangeCancel) {
  const long id = add_source(Family::Invoice, "Fixed Feed", "F", 0, "I05V10###I05A12");
  ScriptDriver s;
  s.press("?ChangeHeader").press("?DeleteHeader");  // no row chosen: nothing opens, nothing goes
  s.press("?AddHeader").expect_window("Changing an Import Item").press("?OK");
  s.select_row("?HeaderList", 2).press("?ChangeHeader").expect_window("Changing an Import Item").then([](Window& w) {
    EXPECT_EQ(w.control("?FQField").shown(), "Vendor ID");
    EXPECT_EQ(w.control("?FQLength").shown(), "10");
  });
  s.choose("?FQField", "Due Date").type("?FQLength", "44").press("?Cancel");
  s.then([](Window& w) {
    EXPECT_EQ(column(w, "?HeaderList", 3), "Invoice ID,Vendor ID,Unused");
    EXPECT_EQ(column(w, "?HeaderList", 4), "5,10,0");
  });
  s.choose("?Sheet", 2).double_click("?DetailList", 2).expect_window("Changing an Import Item");
  s.choose("?FQField", "Quantity").type("?FQLength", "120").press("?OK");
  s.answer(1, "The field length must be between 0 and 99.");
  s.type("?FQLength", "7").press("?OK");
  s.press("?OK");
  open(Family::Invoice, klvdata::ChangeRecord);
  s.verify_done();
  ASSERT_TRUE(reread(id));
  EXPECT_EQ(clip(JCL.FieldMap.str()), "I05V10000###I05Q07");
}

// The purchase order form's two checks on OK, in order, each keeping the form open.
TEST_F(SourceForms, PurchaseOrderChecksOnOk) {
  // A file type 1 source whose header list is empty saves without a message.
  {
    ScriptDriver s;
    s.expect_window("Adding a Purchase Order Import Source  (New)");
    s.type("?JCL:ReportTitle", "Empty One").choose("?JCL:Skip", "One File").press("?OK");
    open(Family::PurchaseOrder, klvdata::InsertRecord);
    s.verify_done();
    EXPECT_EQ(klvdata::GLOBALRESPONSE, klvdata::RequestCompleted);
    EXPECT_EQ(clip(JCL.FieldMap.str()), "####");
  }
  // The reserved name: beep, message, name cleared; then the first header column.
  klvdata::GLO::AudibleBeeps = 1;
  const long id = add_source(Family::PurchaseOrder, "Supplier Orders", "C", 1, "R100VI00####R200");
  {
    ScriptDriver s;
    s.select_row("?HeaderList", 1).press("?DeleteHeader").press("?OK");
    s.answer(1, "The first Header File record must be \"Record Type\".");
    s.then([](Window& w) { EXPECT_EQ(w.control("?HeaderList").row_count(), 1); });
    s.select_row("?HeaderList", 1).press("?DeleteHeader").press("?OK");  // now empty: saves
    open(Family::PurchaseOrder, klvdata::ChangeRecord);
    s.verify_done();
    ASSERT_TRUE(reread(id));
    EXPECT_EQ(clip(JCL.FieldMap.str()), "####R200");
  }
  {
    ScriptDriver s;
    s.type("?JCL:ReportTitle", "Import from Kelvora").press("?OK");
    s.answer(1, "Please select another name");
    s.then([](Window& w) { EXPECT_EQ(w.control("?JCL:ReportTitle").shown(), ""); });
    s.press("?Cancel");
    open(Family::PurchaseOrder, klvdata::InsertRecord);
    s.verify_done();
    EXPECT_EQ(s.sounds(), 1);
    EXPECT_EQ(klvdata::GLOBALRESPONSE, klvdata::RequestCancelled);
    const auto& box = s.messages().front();
    EXPECT_EQ(box.title, "Duplicate Name");
  }
}

// Cancel asks first on the purchase order form when the user's setting says so (a change
// of the columns counts); the invoice form never asks.
TEST_F(SourceForms, CancelConfirmedOnPurchaseOrdersOnly) {
  klvdata::GLO::ConfirmCancel = 1;
  const long id = add_source(Family::PurchaseOrder, "Supplier Orders", "C", 0, "PO00VI00####PO00");
  {
    ScriptDriver s;
    s.select_row("?HeaderList", 2).press("?DeleteHeader").press("?Cancel").answer(2, "Are you sure");
    s.press("?Cancel").answer(1, "Are you sure");
    open(Family::PurchaseOrder, klvdata::ChangeRecord);
    s.verify_done();
    EXPECT_EQ(klvdata::GLOBALRESPONSE, klvdata::RequestCancelled);
    ASSERT_TRUE(reread(id));
    EXPECT_EQ(clip(JCL.FieldMap.str()), "PO00VI00####PO00");
  }
  add_source(Family::Invoice, "Bank Feed", "C", 0, "I00V00###I00");
  ScriptDriver s;
  s.select_row("?HeaderList", 2).press("?DeleteHeader").press("?Cancel");
  open(Family::Invoice, klvdata::ChangeRecord);
  s.verify_done();
  EXPECT_EQ(klvdata::GLOBALRESPONSE, klvdata::RequestCancelled);
}

// The file type's display: the tabs, the detail file's name and the tab titles.
TEST_F(SourceForms, FileTypeDisplay) {
  ScriptDriver s;
  auto look = [](int type) {
    return [type](Window& w) {
      SCOPED_TRACE(type);
      EXPECT_EQ(w.control("?Tab2").hidden, type == 2);
      if (type != 2) {
        EXPECT_EQ(w.control("?JCL:NameTo").hidden, type == 1);
      }
      EXPECT_EQ(w.control("?Tab1").text, type == 2 ? "Purchase Order File" : "Purchase Order Header File");
    };
  };
  s.then(look(0));
  s.choose("?JCL:Skip", "One File").then(look(1));
  s.choose("?JCL:Skip", "One File, One Record").then(look(2));
  s.press("?Cancel");
  open(Family::PurchaseOrder, klvdata::InsertRecord);
  s.verify_done();

  ScriptDriver i;
  i.choose("?JCL:Skip", "One File, One Record").then([](Window& w) {
    EXPECT_TRUE(w.control("?JCL:TypeE").enabled());
    EXPECT_TRUE(w.control("?Tab2").hidden);
  });
  i.choose("?JCL:Skip", "One File with Header & Detail").then([](Window& w) {
    EXPECT_FALSE(w.control("?JCL:TypeE").enabled());
  });
  i.press("?Cancel");
  open(Family::Invoice, klvdata::InsertRecord);
  i.verify_done();
}

// A line-import source: no file type, no second tab, its own titles and the line's fields.
TEST_F(SourceForms, LineImportSource) {
  klvdata::REPORTFILTER = "ImportDetail";
  ScriptDriver s;
  s.expect_window("Adding a Purchase Order Detail Import Source (New)").then([](Window& w) {
    EXPECT_FALSE(w.control("?JCL:Skip").visible());
    EXPECT_TRUE(w.control("?Tab2").hidden);
    EXPECT_EQ(w.control("?Tab1").text, "Purchase Order Detail File");
    EXPECT_LT(w.control("?JCL:PrintOrder").y, 40);  // moved up into the file type's room
  });
  s.type("?JCL:ReportTitle", "Lines").press("?AddHeader").expect_window("Changing an Import Item");
  s.then([](Window& w) { EXPECT_EQ(w.control("?FQField").choice_text(1), "Detail Text"); });
  s.choose("?FQField", "Detail Amount").press("?OK");
  s.then([](Window& w) { EXPECT_EQ(w.control("?HeaderList").selected, 1); });
  s.press("?AddHeader").expect_window("Changing an Import Item").press("?OK");
  s.then([](Window& w) { EXPECT_EQ(w.control("?HeaderList").selected, 2); });  // the row just added
  s.press("?OK");
  open(Family::PurchaseOrder, klvdata::InsertRecord);
  s.verify_done();
  EXPECT_EQ(JCL.ChangeOrderDetail, 1);
  EXPECT_EQ(JCL.Skip, 0);
  EXPECT_EQ(clip(JCL.FieldMap.str()), "ta000000####");
  EXPECT_EQ(clip(klvdata::REPORTFILTER.str()), "ImportDetail");  // the caller's, untouched
}

// The built-in invoice source: its layout locked, its file's name open; the move buttons
// and the Insert key leave the locked list alone.
TEST_F(SourceForms, BuiltInInvoiceSourceProtected) {
  ASSERT_EQ(EnsureBuiltInSource(Family::Invoice), "");
  const long id = JCL.LimitID;
  const std::string map = clip(JCL.FieldMap.str());
  ScriptDriver s;
  s.then([](Window& w) {
    for (const char* c : {"?JCL:ReportTitle", "?JCL:PrintOrder", "?JCL:Skip", "?JCL:JobTo", "?JCL:TypeE",
                          "?JCL:JCJournal", "?HeaderList", "?AddHeader", "?ChangeHeader", "?DeleteHeader",
                          "?DetailList", "?JCL:NameTo"}) {
      SCOPED_TRACE(c);
      EXPECT_FALSE(w.control(c).enabled());
    }
    EXPECT_TRUE(w.control("?JCL:NameFrom").enabled());
    EXPECT_TRUE(w.control("?JCL:TypeB").enabled());
    w.control("?HeaderList").selected = 3;
  });
  s.press("?MoveTop").key("?JCL:NameFrom", Key::Insert);
  s.type("?JCL:NameFrom", "/data/batch.csv").press("?OK");
  open(Family::Invoice, klvdata::ChangeRecord);
  s.verify_done();
  ASSERT_TRUE(reread(id));
  EXPECT_EQ(clip(JCL.FieldMap.str()), map);
  EXPECT_EQ(clip(JCL.NameFrom.str()), "/data/batch.csv");
}

TEST_F(SourceForms, BuiltInOrderSourceAndReservedInvoiceName) {
  ASSERT_EQ(EnsureBuiltInSource(Family::PurchaseOrder), "");
  ScriptDriver s;
  s.then([](Window& w) {
    for (const char* c : {"?JCL:ReportTitle", "?JCL:Skip", "?HeaderList", "?AddHeader", "?HeaderTop", "?HeaderUp",
                          "?HeaderDown", "?HeaderBottom", "?DetailList", "?DetailTop"}) {
      SCOPED_TRACE(c);
      EXPECT_FALSE(w.control(c).enabled());
    }
    EXPECT_TRUE(w.control("?JCL:NameFrom").enabled());
  });
  s.press("?Cancel");
  open(Family::PurchaseOrder, klvdata::ChangeRecord);
  s.verify_done();

  add_source(Family::Invoice, "Import from Kelvora", "C", 0, "I00V00###I00");
  ScriptDriver i;
  i.then([](Window& w) {
    for (const char* c : {"?JCL:ReportTitle", "?JCL:PrintOrder", "?HeaderList", "?AddHeader", "?ChangeHeader",
                          "?DeleteHeader", "?DetailList", "?AddDetail", "?ChangeDetail", "?DeleteDetail"}) {
      SCOPED_TRACE(c);
      EXPECT_FALSE(w.control(c).enabled());
    }
    EXPECT_TRUE(w.control("?JCL:Skip").enabled());
    EXPECT_TRUE(w.control("?JCL:JobTo").enabled());
  });
  i.press("?Cancel");
  open(Family::Invoice, klvdata::ChangeRecord);
  i.verify_done();
}

// The invoice form's one set of move buttons acts on the list of the tab in front; the
// moved row stays selected. Insert adds to that list; F2 in a file name opens the lookup.
TEST_F(SourceForms, MovesInsertAndFileLookup) {
  const long id = add_source(Family::Invoice, "Fixed Feed", "F", 0, "I01V10N30###I01Q02A03");
  ScriptDriver s;
  s.select_row("?HeaderList", 3).press("?MoveTop").then([](Window& w) {
    EXPECT_EQ(column(w, "?HeaderList", 5), "1,31,32");
    EXPECT_EQ(w.control("?HeaderList").selected, 1);
  });
  s.choose("?Sheet", 2).select_row("?DetailList", 1).press("?MoveBottom").then([](Window& w) {
    EXPECT_EQ(column(w, "?DetailList", 3), "Quantity,Amount,Invoice ID");
    EXPECT_EQ(w.control("?DetailList").selected, 3);
  });
  s.press("?MoveDown");  // at the bottom: stays
  s.key("?DetailList", Key::Insert).expect_window("Changing an Import Item").then([](Window& w) {
    EXPECT_TRUE(w.control("?FQLength").visible());
    EXPECT_EQ(w.control("?FQField").choice_text(1), "Invoice ID");
  });
  s.choose("?FQField", "Description").type("?FQLength", "25").press("?OK");
  s.key("?JCL:NameTo", Key::F2).choose_file("/data/lines.txt");
  s.press("?OK");
  open(Family::Invoice, klvdata::ChangeRecord);
  s.verify_done();
  EXPECT_NE(s.transcript_text().find("\"Select a Filename\" filter \"Text Files|*.txt;*.csv|All Files|*.*\""),
            std::string::npos)
      << s.transcript_text();
  ASSERT_TRUE(reread(id));
  EXPECT_EQ(clip(JCL.FieldMap.str()), "N30I01V10###Q02A03I01D25");
  EXPECT_EQ(clip(JCL.NameTo.str()), "/data/lines.txt");
}

TEST_F(SourceForms, DeleteRemovesTheSource) {
  const long id = add_source(Family::PurchaseOrder, "Old Feed", "C", 0, "PO00####");
  ScriptDriver s;
  s.answer(1, "delete");
  open(Family::PurchaseOrder, klvdata::DeleteRecord);
  s.verify_done();
  EXPECT_EQ(klvdata::GLOBALRESPONSE, klvdata::RequestCompleted);
  EXPECT_FALSE(reread(id));
}

}  // namespace

}  // namespace interchange_import_source_forms_test
