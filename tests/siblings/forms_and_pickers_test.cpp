// The misc library's row forms and the sibling pickers, driven through the script driver.
#include "klvdata/files/CONTACT.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/rt/date.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvmisc/UPDATECONTACT.hpp"
#include "siblings/klvmisc/UPDATEDROPLIST.hpp"
#include "siblings/klvmisc/UPDATENOTES.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;

// Adds no records of its own; each test fills the files it needs on top of what CompanyTest sets
// up.
class Forms : public CompanyTest {};

TEST_F(Forms, ContactInsertKeepsTheCallersVendorAndNumbersWithinIt) {
  for (const char* name : {"Pat", "Lee"}) {
    // Only the vendor is primed, so the contact number has to come from the insert: Pat becomes 1
    // and Lee 2 within vendor 1042.
    CONTACT.clear();
    CON.VendorID = 1042;  // primed by the vendor's contact list
    BoxDriver s;
    s.type("?CON:FirstName", name).type("?CON:Email", "x@acme.com").press("?OK");
    GLOBALREQUEST = InsertRecord;
    klvmisc::UPDATECONTACT();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  }
  // Looks the second contact up by vendor and number. This read also loads the buffer that the
  // change below works on.
  CONTACT.clear();
  CON.VendorID = 1042;
  CON.ContactID = 2;
  ASSERT_EQ(CONTACT.get(CONTACT.KeyVendorContact), 0);
  EXPECT_EQ(CON.FirstName, "Lee");

  // A change of the second contact; the first is untouched.
  BoxDriver s;
  s.type("?CON:LastName", "Morgan").press("?OK");
  GLOBALREQUEST = ChangeRecord;
  klvmisc::UPDATECONTACT();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  // Both contacts are read again from the file, since the buffer alone would show the new name
  // whether or not it was saved.
  CON.ContactID = 1;
  ASSERT_EQ(CONTACT.get(CONTACT.KeyVendorContact), 0);
  EXPECT_EQ(CON.LastName, "");
  CON.ContactID = 2;
  ASSERT_EQ(CONTACT.get(CONTACT.KeyVendorContact), 0);
  EXPECT_EQ(CON.LastName, "Morgan");
}

TEST_F(Forms, NoteInsertIsDatedTodayAndCancelSavesNothing) {
  // The clock is held so that the note's date can be compared with a fixed day.
  klv::rt::fix_clock(klv::rt::date(6, 15, 2026), 1);
  NOTES.clear();
  NOTE.VendorID = 1042;
  {
    BoxDriver s;
    s.type("?NOTE:Note", "Called about the late invoice").press("?Cancel");
    GLOBALREQUEST = InsertRecord;
    klvmisc::UPDATENOTES();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  }
  // The text was typed before Cancel, so an insert that saved early would leave a record here.
  EXPECT_EQ(NOTES.records(), 0);
  NOTES.clear();
  NOTE.VendorID = 1042;
  BoxDriver s;
  s.type("?NOTE:Heading", "Call").type("?NOTE:Note", "Called about the late invoice").press("?OK");
  GLOBALREQUEST = InsertRecord;
  klvmisc::UPDATENOTES();
  // Released before the assertions below: a failing ASSERT leaves the test at once and would
  // otherwise keep the clock fixed for the tests after it.
  klv::rt::release_clock();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  NOTES.clear();
  NOTE.VendorID = 1042;
  ASSERT_EQ(NOTES.set(NOTES.KeyVendorID, NOTES.KeyVendorID), 0);
  ASSERT_EQ(NOTES.next(), 0);
  EXPECT_EQ(NOTE.VendorID, 1042u);
  EXPECT_EQ(NOTE.Date, klv::rt::date(6, 15, 2026));
  EXPECT_EQ(NOTE.Note, "Called about the late invoice");
}

TEST_F(Forms, ADropListValueKeepsItsListAndUser) {
  DROPLIST.clear();
  // The list's name is primed by the caller and not typed in the form; the value must be saved
  // under it.
  DPL.FieldName = "APV:Category";
  BoxDriver s;
  s.type("?DPL:StringVal", "Electrical").press("?OK");
  GLOBALREQUEST = InsertRecord;
  klvmisc::UPDATEDROPLIST();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  DROPLIST.clear();
  DPL.FieldName = "APV:Category";
  DPL.StringVal = "Electrical";
  ASSERT_EQ(DROPLIST.get(DROPLIST.KeyFieldValue), 0);
  // The user was neither primed nor typed, so it is filled in on the way to the file.
  EXPECT_EQ(DPL.UserID, "ADM");
}

TEST_F(Forms, AccountPickerSelectsAndCloses) {
  for (const char* a : {"1000", "2000", "5000"}) {
    GLMASTER.clear();
    GLM.Account = a;
    GLM.Description = std::string("Account ") + a;
    ASSERT_EQ(GLMASTER.add(), 0);
  }
  GLMASTER.clear();
  // Account 2000 is the second of the three in account order, hence row 2 selected when the window
  // opens.
  GLM.Account = "2000";  // the current value: the picker starts there
  {
    BoxDriver s;
    s.expect_window("Select an Account")
        .then([](klv::ui::Window& w) { EXPECT_EQ(w.control("?List").selected, 2); })
        .select_row("?List", "5000")
        .press("?Select");
    GLOBALREQUEST = SelectRecord;
    klvgl::BROWSEGLMASTER();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(GLM.Account, "5000");
  }
  // Closing a picker opened for selection reports a cancel, not a completed request.
  BoxDriver s;
  s.press("?Close");
  GLOBALREQUEST = SelectRecord;
  klvgl::BROWSEGLMASTER();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

}  // namespace
