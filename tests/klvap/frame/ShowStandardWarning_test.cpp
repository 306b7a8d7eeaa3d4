// The standard warning catalogue: each warning's box (text, caption, icon, buttons), file
// and driver errors quoted, the change by another station, the warnings that end the
// application, and numbers outside the catalogue showing nothing.
#include "klvap/frame/ShowStandardWarning.hpp"

#include <gtest/gtest.h>

#include "frame_fixture.hpp"
#include "platform/db/errors.hpp"

namespace {
using frame_test::BoxDriver;
using frame_test::Halted;
using frame_test::HaltCatcher;
using klv::ui::MessageIcon;
namespace Button = klv::ui::Button;

// Makes a button list comparable with one literal: {"&Yes", "&No"} becomes "&Yes|&No", and an
// empty list becomes an empty string.
std::string joined(const std::vector<std::string>& v) {
  std::string r;
  for (const auto& s : v) r += (r.empty() ? "" : "|") + s;
  return r;
}

TEST(ShowStandardWarning, BoxesOfTheCatalogue) {
  // One row of the catalogue: the number and the two texts passed in, then the box expected for
  // them. default_button is the caption of the button, not its position.
  struct Case {
    int number;
    const char* t1;
    const char* t2;
    const char* title;
    const char* text;
    MessageIcon icon;
    const char* buttons;
    const char* default_button;
  };
  const MessageIcon X = MessageIcon::Exclamation, Q = MessageIcon::Question;
  // Some texts carry trailing blanks on purpose: "Foo  " must appear as "The Procedure Foo has",
  // with a single space. In 29 and 31 the first text also selects the wording, and its case
  // counts: "Down" gives the end of file and "down" the beginning, while "Put  " gives a change
  // and "put" a deletion.
  const Case cases[] = {
      {6, "Foo  ", "", "Procedure not defined", "The Procedure Foo has not been defined.", X, "&OK", "&OK"},
      {7, "", "", "", "Unable to read keyed record.  Error: Record Not Found (35).  Insert Aborted", X, "&OK", "&OK"},
      {8, "Amount ", "100 ", "Range Error", "The value of Amount must be lower than 100.", X, "&OK", "&OK"},
      {10, "Amount", "1 and 9", "Range Error", "The value of Amount must be between 1 and 9.", X, "&OK", "&OK"},
      {11, "Vendor", "APVENDOR", "Field Contents Error", "The value for Vendor must be found in the APVENDOR file.", X,
       "&OK", "&OK"},
      {16, "", "", "Record Update Error",
       "An error was experienced changing this record.  Do you want to try to save again?", X, "&Yes|&No|Cancel",
       "Cancel"},
      {22, "APINV", "", "File Creation Not Allowed",
       "The File APINVwas not found, and creation of the file is not allowed.  Press OK to end this application.", X,
       "&OK", "&OK"},
      {23, "", "", "Update Cancelled", "Are you sure you want to cancel?", Q, "&Yes|&No", "&No"},
      {24, "KeyVendorID", "", "Duplicate Key Error", "Adding this record creates a duplicate entry for the key:KeyVendorID",
       X, "&OK", "&OK"},
      {25, "", "", "Auto Increment Error",
       "Attempts to automatically number this record have failed.  Error: Record Not Found (35).", X, "&Retry|Cancel",
       "Cancel"},
      {27, "Notes", "", "Cancel Request", "Are you certain you want to stop loading Notes?", Q, "&OK|Cancel", "Cancel"},
      {29, "Down", "", "End of File Error",
       "The end of the viewed file was encountered.  Do you want to start again from the beginning?", Q, "&Yes|&No",
       "&Yes"},
      {29, "down", "", "Beginning of File Error",
       "The beginning of the viewed file was encountered.  Do you want to start again from the end of the file?", Q,
       "&Yes|&No", "&Yes"},
      {31, "Put  ", "APINV", "Process PUT Error",
       "An error was experienced when making changes to the APINV file.  Error: Record Not Found (35)", X, "&OK", "&OK"},
      {31, "put", "APINV", "Process DELETE Error",
       "An error was experienced when deleting a record from the APINV file.  Error: Record Not Found (35)", X, "&OK",
       "&OK"},
      {33, "", "", "Update Cancelled", "Do you want to save the changes to this record?", Q, "&Yes|&No|Cancel", "&No"},
      {34, "Post", "APINVB", "Transaction Framing Error",
       "Error: (Record Not Found (35)) attempting to frame the post transaction on APINVB.  Post transaction cancelled.",
       X, "&OK", "&OK"},
      {35, "GLLimits", "", "Record Retrieval Error",
       "Error: (Record Not Found (35)) attempting to access a record from the GLLimits file.  Returning to previous window.",
       X, "&OK", "&OK"},
      {36, "", "", "View Open Error",
       "Error: (Record Not Found (35)) attempting to open the current VIEW. Filter and Range Limits ignored.", X, "&OK",
       "&OK"},
      {37, "", "", "Record Added", "This record has been added to the file. Do you want to add another record?", Q,
       "&Yes|&No", "&Yes"},
  };
  HaltCatcher halts;
  for (const Case& c : cases) {
    // Set again for every case, so that each box which quotes an error has the same one to quote:
    // Record Not Found (35).
    klv::db::set_error(35);
    BoxDriver script;
    script.close_message();
    // Number 22 is the one case in this table that ends the application, so the call must throw
    // where the others return.
    if (c.number == 22) {
      EXPECT_THROW(klvap::ShowStandardWarning(c.number, c.t1, c.t2), Halted);
    } else {
      klvap::ShowStandardWarning(c.number, c.t1, c.t2);
    }
    ASSERT_EQ(script.boxes.size(), 1u) << c.number;
    const auto& b = script.boxes[0];
    EXPECT_EQ(b.title, c.title) << c.number;
    EXPECT_EQ(b.text, c.text) << c.number;
    EXPECT_EQ(b.icon, c.icon) << c.number;
    EXPECT_EQ(joined(b.buttons), c.buttons) << c.number;
    // The box counts its buttons from 1. For number 23, "&Yes|&No" with default 2 reads index 1,
    // "&No". A default of 0 would wrap to a huge index, and at() would throw instead of reading a
    // wrong button.
    EXPECT_EQ(b.buttons.at(static_cast<std::size_t>(b.default_button - 1)), c.default_button) << c.number;
  }
  // The error outlives the test, so it is reset for those that follow.
  klv::db::set_error(0);
}

TEST(ShowStandardWarning, FileAccessErrorQuotesTheErrorAndReturnsOk) {
  klv::db::set_error(2);
  BoxDriver script;
  script.answer("&OK");
  // The warning returns the button that was pressed, and this one leaves the application running.
  EXPECT_EQ(klvap::ShowStandardWarning(30, "APLIMITS"), Button::Ok);
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].title, "File Access Error");
  EXPECT_EQ(script.boxes[0].text, "File (APLIMITS) could not be opened.  Error: File Not Found (2).");
  klv::db::set_error(0);
}

// A driver error that the data layer tells as a sentence (a damaged company file, a
// database server's) is told whole before what could not be done, without the engine's
// code, without the "Error: (...)" wrapping and without the report's file name, under a
// title of what happened; any other keeps the driver's message and the warning's title.
TEST(ShowStandardWarning, DriverErrorsAreToldInTheDataLayersSentence) {
  // The first three cases have a driver error with a sentence of its own: it comes first, then a
  // "|", then what could not be done. The last is the counterexample: its "disk I/O error" stays
  // in the usual "Error: ..." form under the warning's own title.
  struct Case {
    int driver_code;
    std::string driver_text;
    int number;
    std::string title;
    std::string text;
  } cases[] = {
      {11, "database disk image is malformed", 14, "Damaged Company Data",
       "The company's data is damaged and cannot be written safely. Close the program on every station and open the "
       "company again: it is checked as it opens, and the box then names the backup to put back.|An error was "
       "experienced during the update of record."},
      {373254, "The connection to the database server dbhost port 5433 was lost.", 35,
       "Connection to the Database Server Lost",
       "The connection to the database server dbhost port 5433 was lost.|This station could not read all the records "
       "of this report.  Returning to previous window."},
      {373254, "The connection to the database server dbhost port 5433 was lost.", 30,
       "Connection to the Database Server Lost",
       "The connection to the database server dbhost port 5433 was lost.|File (Systems) could not be opened."},
      {5, "disk I/O error", 14, "Record Insert Error",
       "An error was experienced during the update of record.  Error: disk I/O error (5)."},
  };
  for (const Case& c : cases) {
    klv::db::set_error(0);  // each a failure of its own
    // Error 90 carries the driver's code and message with it. The box shows the driver's code and
    // never the 90: the last case ends in "(5)".
    klv::db::set_error(90, nullptr, c.driver_code, c.driver_text);
    BoxDriver script;
    script.answer("&OK");
    // Every case passes "Systems", but only number 30 shows it; the sentence for 35 speaks of
    // "this report" instead.
    klvap::ShowStandardWarning(c.number, "Systems");
    EXPECT_EQ(script.boxes.at(0).text, c.text);
    EXPECT_EQ(script.boxes.at(0).title, c.title) << c.text;
  }
  klv::db::set_error(0);
}

TEST(ShowStandardWarning, ChangedByAnotherStationWhenNoOtherErrorIsPending) {
  // Both codes count as no other error pending. The box then blames another station and leaves out
  // the cause passed in, "Locked".
  for (int code : {0, 89}) {
    klv::db::set_error(code);
    BoxDriver script;
    script.answer("&OK");
    klvap::ShowStandardWarning(15, "Locked");
    EXPECT_EQ(script.boxes.at(0).text, "This record was changed by another station.") << code;
  }
  // With a different error pending, the same warning quotes that error and gives the passed text
  // as the probable cause. The blank after "Locked " is trimmed, so the full stop follows the word
  // directly.
  klv::db::set_error(5);
  BoxDriver script;
  script.answer("&OK");
  klvap::ShowStandardWarning(15, "Locked ");
  EXPECT_EQ(script.boxes.at(0).text,
            "An error (Access Denied (5)) was experienced when attempting to update a record from the file.  Probable "
            "Cause: Locked.");
  klv::db::set_error(0);
}

TEST(ShowStandardWarning, WarningsThatEndTheApplication) {
  HaltCatcher halts;
  // Set once for the whole test. Each box in the loop quotes 46, so showing a warning must not
  // clear the pending error.
  klv::db::set_error(46);
  struct Case {
    int number;
    const char* title;
    const char* text;
    const char* halt;
  };
  // The title and the halt text are checked separately because they differ, as in "Invalid File"
  // for the box and "Invalid File!" for the halt.
  const Case cases[] = {
      {1, "Invalid File", "Error: (Keys Must Be Rebuilt (46)) accessing APINV.  Press OK to end this application.",
       "Invalid File!"},
      {3, "Key Rebuild Error",
       "Error: (Keys Must Be Rebuilt (46)) repairing key for APINV.  Press OK to end this application.",
       "Error Rebuilding Key!"},
      {4, "File Creation Error", "Error: (Keys Must Be Rebuilt (46)) creating APINV.  Press OK to end this application.",
       "File Creation Error!"},
      {5, "File Creation Error",
       "Error: (Keys Must Be Rebuilt (46)) opening created file:APINV.  Press OK to end this application.",
       "File Creation Error!"},
  };
  for (const Case& c : cases) {
    BoxDriver script;
    script.answer("&OK");
    try {
      klvap::ShowStandardWarning(c.number, "APINV");
      // Fails the case if the warning returns to its caller, since nothing else here would notice
      // a missing halt.
      ADD_FAILURE() << c.number << " returned";
    } catch (const Halted& h) {
      EXPECT_STREQ(h.what(), c.halt);
    }
    EXPECT_EQ(script.boxes.at(0).title, c.title);
    EXPECT_EQ(script.boxes.at(0).text, c.text);
  }
  {
    BoxDriver script;
    script.answer("&Yes");
    // Number 2 is a question, so the answer decides: Yes returns to the caller, which can then
    // rebuild the key, and No ends the application in the block below.
    EXPECT_EQ(klvap::ShowStandardWarning(2, "APINV"), Button::Yes);
    EXPECT_EQ(script.boxes.at(0).text, "APINV key file is invalid.  Do you want to rebuild the key?");
    EXPECT_EQ(script.boxes.at(0).icon, MessageIcon::Question);
  }
  {
    BoxDriver script;
    script.answer("&No");
    try {
      klvap::ShowStandardWarning(2, "APINV");
      ADD_FAILURE() << "2 answered No returned";
    } catch (const Halted& h) {
      EXPECT_STREQ(h.what(), "Invalid Key!");
    }
  }
  klv::db::set_error(0);
}

TEST(ShowStandardWarning, NumbersOutsideTheCatalogueShowNothing) {
  BoxDriver script;
  // One number on each side of the catalogue. No answer is scripted because no box may appear, and
  // the result is 0.
  EXPECT_EQ(klvap::ShowStandardWarning(0), 0);
  EXPECT_EQ(klvap::ShowStandardWarning(39, "x"), 0);
  EXPECT_TRUE(script.boxes.empty());
}
}  // namespace
