#pragma once
// "Invoice Payment Selection" (APPaySelect), the window shared by its source files:
//   APPaySelect.cpp            window, opening, list format, showing, closing; the helpers
//                              of the commands (reading, transaction, vendor insurance);
//                              PaySelectAll / PayDeselectAll and APPaySelect
//   APPaySelect_Commands.cpp   Select, Deselect, hand payment, EFT, partial payment, Select
//                              All, Deselect All, limits, holds, listing, check run, view
//   APPaySelect_Search.cpp     the searches and their walk over the rows
//   APPaySelect_Events.cpp     accepted controls, list keys and mouse, window events
// Only those files include it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/payments/APPaySelect.hpp"
#include "klvap/payments/GetHandcheckInfo.hpp"
#include "klvap/payments/PaySelectLimits.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/payments/PaymentDialogs.hpp"
#include "klvap/payments/PaymentRights.hpp"
#include "klvap/payments/UpdateAPPaySelect.hpp"
#include "klvap/payments/UpdateAPPaymentLimits.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/LBFMT.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/row_mark.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"
#include "siblings/klvmisc/PLAYTRAINING.hpp"

namespace klvap::pay_select {

using namespace klvap::window_names;
using klv::rt::Long;

// The transaction of the selecting commands: the writes happen whether or not it opened
// and are committed only when it did.
struct SelectionTransaction {
  klv::db::Transaction tx;
  bool open = false;
  long failed_before = PaySelectWritesFailed();
  SelectionTransaction() { open = tx.begin(5, {&APINV, &APDETAIL, &APINVPMT, &APDETPMT}) == 0; }
  void commit() {
    if (open) (void)tx.commit();
    open = false;
  }
  // The invoice the command read before the clerk's questions (`read`, its mark then), read
  // again inside the transaction into API: false when another station changed it since
  // (selected, paid, held or voided it there) or it is gone; the transaction is then rolled
  // back and nothing is written.
  bool still_as_read(Long invoice, const klv::db::RowMark& read) {
    APINV.clear();
    API.InvoiceID = invoice;
    const bool same = APINV.get(APINV.KeyInvoiceID) == 0 && read && klv::db::row_mark(APINV).pos == read.pos &&
                      klv::db::row_mark(APINV).ver == read.ver;
    if (!same && open) tx.rollback();
    if (!same) open = false;
    return same;
  }
  // One invoice's selection: committed whole, or, when one of its writes failed (a row
  // another station wrote meanwhile), rolled back whole; false then.
  bool commit_whole() {
    if (PaySelectWritesFailed() == failed_before) {
      commit();
      return true;
    }
    if (open) tx.rollback();
    open = false;
    return false;
  }
};

struct Insurance {
  const char* ask_prefix;
  const char* non_compliant_title;
  const char* expired_title;
  const char* notice_title;
  const char* collect_prefix;
  const char* collect_non_compliant_prefix;
  klv::rt::Byte file;
  klv::rt::Date expire;
  std::string compliance;
};

struct VendorLine {
  Long vendor;
  std::string text;
};

// ---- helpers of the commands (APPaySelect.cpp) ----------------------------------------
std::string SetupIni();
std::string date_text(klv::rt::Date d);
std::string amount_text(const PayAmount& v);
bool read_invoice(Long id, bool report);
bool read_vendor(Long id);
// The vendor's bank data row (PRDDEP); false when it has none.
bool read_bank(Long vendor);
void reset_hand_payment();
std::vector<Insurance> insurance_kinds();
std::vector<EXPIRE_Record> certificates(Long vendor);
// Asks about the vendor's insurance (APV) before an invoice is selected; false when the
// user declines.
bool insurance_asked();
// Select All's insurance checks: no question; the vendor's first reason becomes its one
// line among the skipped (false: the invoice is skipped) or the warned.
bool insurance_collected(std::vector<VendorLine>& skipped, std::vector<VendorLine>& warned);
std::string cut500(std::string s);
// A message of at most 500 characters listing one line per vendor: `head`, each line and
// ".|", then `tail`. The message never ends cut short: when the lines do not all fit, those
// that fit are followed by "... and N other vendors.|".
std::string vendor_message(const std::string& head, const std::vector<std::string>& lines, const std::string& tail);
// The same for lines of any kind: "... and N other `many`.|" (`one` for a single one).
std::string list_message(const std::string& head, const std::vector<std::string>& lines, const std::string& tail,
                         const std::string& one, const std::string& many);
// Select All's one message for the invoices it selected whose subcontract's signed contract
// form has not been received: the vendor, invoice, job and cost code of each.
std::string unsigned_contracts_message(const std::vector<PayUnsignedContract>& list);
// A single invoice's selection gathers the unsigned contracts its write meets and tells them
// once the write is done (tell()), one box each as before, never while its transaction holds
// the write: on a company file every other station's write would wait for the box.
class UnsignedContractsAfterWrite {
 public:
  explicit UnsignedContractsAfterWrite(PaySelection& s);
  ~UnsignedContractsAfterWrite();
  UnsignedContractsAfterWrite(const UnsignedContractsAfterWrite&) = delete;
  UnsignedContractsAfterWrite& operator=(const UnsignedContractsAfterWrite&) = delete;
  void tell();

 private:
  PaySelection& s_;
};
bool only_retention(const PaySelectRow& r);
void add_job(PaySelection& s, const std::string& job);
// An invoice a run writes: its row, its id, the record's mark as the list read it and the
// payment method it is selected with.
struct RunInvoice {
  long row;
  Long invoice;
  klv::db::RowMark listed;
  klv::rt::Byte method;
};
// What a run left unwritten, one line for each invoice ("Invoice INV-5 of vendor 7 (Acme
// Supply)"): changed at another station since the list showed it, or refused for another
// reason; or the whole run, with the reason (`not_written`).
struct RunLeft {
  std::vector<std::string> changed, failed;
  std::string not_written;
};
// A run's writes in one transaction, without a question or a box while it is open: each
// invoice read again inside it and written by `write` (the invoice in API) only while its
// record is as the list read it. An invoice one of whose writes is refused is left out and
// the run written again from the start (`restart` clears what the writes gathered).
RunLeft write_run(PaySelection& s, const std::vector<RunInvoice>& invoices,
                  const std::function<void(const RunInvoice&)>& write, const std::function<void()>& restart);
// Tells the clerk by name what the run (`run`, "Select All") left, after its transaction;
// nothing when it left nothing. `title` heads the box of a run that wrote nothing.
void tell_run_left(const RunLeft& left, const std::string& run, const std::string& title);
std::string run_invoice_line(const PaySelectRow& r);
// Select All's pass: the questions first (the co-payees), then the writes without one;
// answers the skipped and warned vendors' lines and what the writes left.
void select_all_rows(PaySelection& s, long first, long last, bool hand, std::vector<VendorLine>& skipped,
                     std::vector<VendorLine>& warned, RunLeft& left);
// The lines of the skipped and warned vendors as Select All reports them.
std::vector<std::string> texts(const std::vector<VendorLine>& lines);

struct PaySelectWindow : klv::ui::WindowController {
  klv::ui::Window w{"Invoice Payment Selection"};
  PaySelection s;
  klv::abc::QueueList<PaySelectRow> List{s.Rows};
  klv::rt::Text<16> SearchType{};
  klv::rt::Text<15> StringSearchField{};
  PayAmount AmountSearchField{};
  Long NumericSearchField = 0;
  klv::rt::Text<20> RecordCountDisplay{};
  PayAmount TotalSelected{}, TotalOpenAmount{}, TotalOpenRet{}, TotalAvailableDiscount{};
  klv::rt::Byte ForceDiscount = 0;
  klv::rt::Byte ColorCoding = 1;
  Long RestoreInvoiceID = 0;
  bool MoveDownAfterSelect = false;
  long BlockFirst = 0, BlockLast = 0;
  long LastHighlighted = 0;
  bool EFTHighlightedOnly = false;
  std::string DefaultFormat;
  klv::ui::Control& Browse() { return w.control("?Browse:1"); }
  static char& LastSearchField();
  void build();
  Level Init() override;
  void load_list_format();
  void save_list_format();

  // ---- showing ---------------------------------------------------------------------------
  void show_legend();
  void show_search_field();
  void show_totals();
  void show_sort();
  void reload();
  void reload_sorted(Long restore);
  Long highlighted_id();
  void after_refresh();
  void return_focus(bool moveDown, bool listFocus = false);

  // ---- commands ---------------------------------------------------------------------------
  PaySelectRow* current_row();
  void Select();
  static bool no_amounts();
  void changed_elsewhere(const PaySelectRow& r);
  void held_notice();
  void held_by_vendor_notice();
  void Deselect();
  bool select_chosen(const PaySelectRow& r, const klv::db::RowMark& read);
  void HandPayment();
  void EFT();
  void Partial();
  void SelectAll();
  void report_select_all(const std::vector<std::string>& skipped, const std::vector<std::string>& warned);
  void DeselectAll();
  void reload_flags();
  void ClearLimits();
  void PrintListing();
  void PrintChecks();
  void View();
  void take_out_and_refresh();
  void Hold(bool place);

  // ---- searching --------------------------------------------------------------------------
  std::vector<long> walk() const;
  long Browse_selected() const { return const_cast<PaySelectWindow*>(this)->Browse().selected; }
  void highlight(long n);
  // A walk leaves out the highlighted row, so that searching again goes on to the next
  // match. When there is none, the highlighted row may be the one searched for (typing a
  // search and pressing F3 searches twice): it stays highlighted and nothing is said.
  template <class Matches>
  bool highlighted_matches(const Matches& matches) {
    const long cur = Browse().selected;
    return cur >= 1 && cur <= s.Rows.records() && matches(cur);
  }
  void StringSearch();
  void AmountSearch();
  void NumberSearch();

  // ---- events -------------------------------------------------------------------------------
  Level TakeAccepted() override;
  Level TakeNewSelection() override;
  Level TakeFieldEvent() override;
  Level TakeWindowEvent() override;
  void open_on_invoice();
  void closing();
};

}  // namespace klvap::pay_select
