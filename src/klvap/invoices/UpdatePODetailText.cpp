// The text of a text-only purchase order line, changed or shown in its own small form.
#include "klvap/invoices/UpdatePODetailText.hpp"

#include "klvap/shared/DialogForm.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/PODETAIL.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// Edits or shows the text of one PODETAIL record in a small window, the request deciding which.
// Init does all the work: it builds the window by hand, ties the text control to the POD buffer,
// registers the file for saving and primes the record before opening. Each stage that can fail
// returns early, so the window opens only on a primed record.
class Form : public DialogForm {
 public:
  Level Init() override {
    InsertAllowed = false;
    DeleteAllowed = false;
    ConfirmDelete = false;
    if (auto l = BeginInit("UpdatePODetailText"); l != Level::Benign) return l;
    RestorePosition = true;  // whether or not window locations are preserved
    OpenRelated(PODETAIL);
    w.title = Request == ViewRecord ? "View" : "Changing a Puchase Order Text Detail";
    w.help = "html/AP_POReconciliation.htm#po_text_line";
    w.add(ControlKind::Text, "?POD:TEXT").bind(klv::rt::ref(POD.Text)).place(4, 4, 292, 120);
    w.add(ControlKind::Button, "?OK", "&OK").make_default().place(200, 130, 46, 14);
    w.add(ControlKind::Button, "?CANCEL", "&Cancel").place(250, 130, 46, 14);
    w.place.width = 300;
    w.place.height = 148;
    window = &w;
    UpdateFile(PODETAIL, "?CANCEL", true);
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    w.control("?POD:TEXT").alert(Key::MouseRight);
    // Viewing uses the same window and buttons as changing; only this flag keeps the text from
    // being typed over.
    if (Request == ViewRecord) w.control("?POD:TEXT").read_only = true;
    return OpenOn("?POD:TEXT");
  }
};

}  // namespace

void UpdatePODetailText() { RunForm<Form>(); }

}  // namespace klvap
