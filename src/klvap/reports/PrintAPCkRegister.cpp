// The check register printout: the layout with its columns (the subcontractor columns gone
// without job costing), each check with its invoice lines, the readability bars, the twelve
// limit lines in the footer, and the amounts from cents.
#include "klvap/reports/PrintAPCkRegister.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "klvap/reports/CheckRegister.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using klv::report::Band;
using klv::report::Control;
using klv::rt::clip;
using klv::rt::Long;

// Without job costing the net and check columns move left by this much, into the room of the
// hidden subcontractor columns. Rule4 goes from 6521 to 4946 and the net heading from 6625 to
// 5050, which is about where Rule3 began at 5000.
constexpr Long GenericShift = 1575;

// What the printed line shows.
struct RegisterState {
  std::string CheckNo;
  Long CheckDate = 0;
  std::string Description;
  Long InvoiceDate = 0;
  std::string InvoiceNo;
  RegisterLine Line;
  // Amounts here are whole cents. This one comes from the register entry, not from adding up the
  // invoice lines, and the page and the export row show the same value.
  std::int64_t CheckAmount = 0;
  // Running totals in cents. The first four grow with each invoice line, TotalCheck grows once per
  // check, so a check that pays three invoices is counted once.
  std::int64_t TotalTrade = 0, TotalDiscount = 0, TotalGross = 0, TotalRetention = 0, TotalCheck = 0;
  // Place in the six-line shading cycle: 0 before the first band, then 1 to 6 over and over.
  int BarCount = 0;
  bool Built = false;
  // Set while the report is built and read after RunReport returns, to decide on the closing
  // message.
  bool MayBeInaccurate = false;
};

// The integer is taken as a decimal with two places, so 12345 prints as 123.45 and no binary
// fraction enters the sum.
std::string amount(std::int64_t cents, const std::string& picture) {
  return klv::rt::format(klv::rt::Value(klv::rt::Dec::from_parts(cents, 2)), picture);
}
// Formats times as well as dates: the picture decides, and the run time goes through here with
// "@T3".
std::string date(Long d, const std::string& picture) { return klv::rt::format(klv::rt::Value(d), picture); }
klv::report::Font font_of(int size) {
  klv::report::Font f;
  f.face = "Arial Narrow";
  f.size = size;
  return f;
}

Control text_at(const std::string& equate, Long x, Long y, Long width, const std::string& text) {
  return klv::report::text_control(equate, x, y, width, 167, text);
}

// An amount right-justified in its column's box.
Control amount_at(const std::string& equate, Long x, Long width, const std::string& picture,
                  const std::int64_t* value) {
  // The control keeps the pointer and reads the amount when the band prints. The pointed-to field
  // must therefore outlive the report and be set before its band is printed.
  return klv::report::string_control(equate, x, 0, width, 167, picture,
                                     [value](const std::string& p) { return amount(*value, p); })
      .right();
}

// Creates the controls once, with closures that refer to the run and the state. Later steps find
// controls by the names given here, so a renamed control must also be renamed in generic_columns.
void layout(previewkit::ReportRun& run, RegisterState& st) {
  auto& r = run.report;
  run.title = "Accounts Payable Check Register";
  r.title = run.title;
  r.font = font_of(8);
  r.x = 500;
  // The detail area begins where the header ends (500 + 1031 = 1531) and stops at 9625, where the
  // footer starts. Change one of these numbers and the others must follow.
  r.y = 1531;
  r.width = 7750;
  r.height = 9625 - 1531;

  auto& h = r.header();
  h.x = 500;
  h.y = 500;
  h.width = 7750;
  h.height = 1031;
  h.add(klv::report::box_control("?HEADERSHADING", 0, 700, 7521, 300, 0xE0E0E0, klv::report::COLOR_NONE));
  h.add(klv::report::string_control("?COMPANYNAME", 0, 0, 6000, 313, "@s40",
                                    [](const std::string&) { return clip(COMPANYNAME.str()); }))
      .with_font(font_of(20));
  h.add(klv::report::text_control("?REPORTTITLE", 0, 313, 6000, 313, run.title)).with_font(font_of(20));
  h.add(klv::report::string_control("?REPORTRUNDATE", 6719, 21, 1031, 188, "@d01",
                                    [&run](const std::string& p) { return date(static_cast<Long>(run.run_date), p); })
            .right())
      .with_font(font_of(10));
  h.add(klv::report::string_control("?REPORTRUNTIME", 6719, 208, 1031, 188, "@T3",
                                    [&run](const std::string& p) { return date(static_cast<Long>(run.run_time), p); })
            .right())
      .with_font(font_of(10));
  h.add(klv::report::text_control("?VendorsHeading", 3437, 698, 1470, 135, "Checks to Vendors").center().kept_whole());
  h.add(klv::report::text_control("?SubsHeading", 4958, 698, 1470, 135, "Checks to Subcontractors").center().kept_whole());
  const struct {
    const char* equate;
    Long x, y, width;
    const char* text;
  } headings[] = {{"?CheckHeading", 0, 833, 700, "Check#"},
                  {"?DateHeading", 906, 833, 600, "Date"},
                  {"?VendorHeading", 1604, 833, 700, "Vendor"},
                  {"?InvDateHeading", 2385, 833, 450, "Inv Date"},
                  {"?InvNoHeading", 2854, 833, 450, "Inv No"},
                  {"?InvoiceAmountHeading", 3531, 833, 700, "Invoice Amount"},
                  {"?DiscHeading", 4333, 833, 600, "Disc. Taken"},
                  {"?GrossHeading", 5229, 823, 500, "Gross"},
                  {"?RetentionHeading", 5740, 833, 600, "Retention"},
                  {"?NetHeading", 6625, 833, 400, "Net"},
                  {"?CheckAmountHeading", 7073, 833, 677, "Check Amount"}};
  for (const auto& hd : headings) h.add(text_at(hd.equate, hd.x, hd.y, hd.width, hd.text)).kept_whole();
  h.add(klv::report::line_control("?Rule1", 0, 1000, 3430, 0));
  h.add(klv::report::line_control("?Rule2", 3479, 1000, 1470, 0));
  h.add(klv::report::line_control("?Rule3", 5000, 1000, 1470, 0));
  h.add(klv::report::line_control("?Rule4", 6521, 1000, 1230, 0));

  // The check's first line, its further invoice lines and a check without detail.
  const auto check_columns = [&](Band& b, const std::string& prefix) {
    // The prefix keeps names apart when two bands hold the same column: "?CD:CheckNo" and
    // "?ND:CheckNo" are separate controls over the same state field.
    b.add(klv::report::string_control(prefix + "CheckNo", 0, 0, 760, 167, "@s15",
                                      [&st](const std::string&) { return st.CheckNo; }));
    b.add(klv::report::string_control(prefix + "Date", 771, 0, 470, 167, "@d01",
                                      [&st](const std::string& p) { return date(st.CheckDate, p); }));
    b.add(klv::report::string_control(prefix + "Description", 1250, 0, 1104, 167, "@s50",
                                      [&st](const std::string&) { return st.Description; }));
  };
  // Shared by the first and the further invoice lines, so their amounts stand exactly under each
  // other.
  const auto invoice_columns = [&](Band& b, const std::string& prefix) {
    b.add(klv::report::string_control(prefix + "InvoiceDate", 2406, 0, 430, 167, "@d01",
                                      [&st](const std::string& p) { return date(st.InvoiceDate, p); }));
    b.add(klv::report::string_control(prefix + "InvoiceNo", 2844, 0, 490, 167, "@s30",
                                      [&st](const std::string&) { return st.InvoiceNo; }));
    // The b that ends these pictures leaves a zero amount blank, so a line shows figures just in
    // the columns that apply to it. The check amount has no b and prints even when it is zero.
    b.add(amount_at(prefix + "Trade", 3344, 917, "@n-19.2b", &st.Line.Trade));
    b.add(amount_at(prefix + "Discount", 3917, 974, "@n-19.2b", &st.Line.Discount));
    b.add(amount_at(prefix + "Gross", 4812, 974, "@n-19.2b", &st.Line.Gross));
    b.add(amount_at(prefix + "Retention", 5406, 974, "@n-19.2b", &st.Line.Retention));
    b.add(amount_at(prefix + "Net", 6052, 974, "@n-19.2b", &st.Line.Net));
  };
  auto& first = r.add_band("CHECKDETAIL", 167);
  check_columns(first, "?CD:");
  invoice_columns(first, "?CD:");
  first.add(amount_at("?CD:CheckAmount", 6750, 974, "@n-19.2", &st.CheckAmount));
  auto& further = r.add_band("VENDORDETAIL", 167);
  invoice_columns(further, "?VD:");
  // For a check without payment lines. Its invoice amount and its check amount both show the
  // check's own amount.
  auto& none = r.add_band("NODETAIL", 167);
  check_columns(none, "?ND:");
  none.add(amount_at("?ND:InvoiceAmount", 3344, 917, "@n-19.2", &st.CheckAmount));
  none.add(text_at("?ND:Text", 5469, 0, 1300, "No transaction detail available."));
  none.add(amount_at("?ND:CheckAmount", 6510, 974, "@n-19.2", &st.CheckAmount));
  auto& totals = r.add_band("TOTALS", 250);
  totals.add(klv::report::line_control("?TotalRule1", 3479, 0, 1470, 0));
  totals.add(klv::report::line_control("?TotalRule2", 5000, 0, 1470, 0));
  totals.add(klv::report::line_control("?TotalRule3", 6521, 0, 1230, 0));
  // amount_at places its control at the top of the band; moving it to 21 puts the figure below the
  // rules drawn at 0.
  totals.add(amount_at("?TotalTrade", 3344, 917, "@n-19.2", &st.TotalTrade)).y = 21;
  totals.add(amount_at("?TotalDiscount", 3917, 974, "@n-19.2", &st.TotalDiscount)).y = 21;
  totals.add(amount_at("?TotalGross", 4812, 974, "@n-19.2", &st.TotalGross)).y = 21;
  totals.add(amount_at("?TotalRetention", 5406, 974, "@n-19.2", &st.TotalRetention)).y = 21;
  totals.add(amount_at("?TotalCheck", 6750, 974, "@n-19.2", &st.TotalCheck)).y = 21;

  auto& f = r.footer();
  f.x = 500;
  f.y = 9625;
  f.width = 7750;
  f.height = 1125;
  // Twelve limit lines, four to a column, filled down each column.
  const Long columns[] = {0, 2615, 5281};
  const Long rows[] = {0, 156, 313, 469};
  // Index 5, the sixth limit, gets column 5 / 4 = 1 and row 5 % 4 = 1, so it stands at 2615, 156.
  for (int i = 0; i < 12; ++i)
    f.add(klv::report::string_control("?LIMIT" + std::to_string(i + 1), columns[i / 4], rows[i % 4], 2560, 156,
                                      "@s100", [&run, i](const std::string&) {
                                        return run.limits[static_cast<std::size_t>(i)];
                                      }));
  f.add(klv::report::text_control("?PAGEPROMPT", 3333, 656, 500, 188, "Page:")).with_font(font_of(10));
  f.add(klv::report::string_control("?REPORTPAGENO", 3854, 656, 600, 188, "@N4", [&r](const std::string& p) {
         return klv::rt::format(klv::rt::Value(static_cast<Long>(r.page())), p);
       })).with_font(font_of(10));
  f.add(klv::report::string_control("?REPORTFOOTERMESSAGE", 4719, 667, 2927, 167, "@s100", [](const std::string&) {
         return clip(REPORTFOOTERMESSAGE.str());
       }).right());
}

// Without job costing the subcontractor columns go and the net and check columns move
// into their place.
void generic_columns(klv::report::Report& r) {
  // Hiding keeps the controls in the report, so the names stay valid; they just do not print.
  for (const char* e : {"?SubsHeading", "?GrossHeading", "?RetentionHeading", "?Rule3", "?CD:Gross", "?CD:Retention",
                        "?VD:Gross", "?VD:Retention", "?TotalGross", "?TotalRetention"})
    r.hide(e);
  for (const char* e : {"?NetHeading", "?CheckAmountHeading", "?Rule4", "?CD:Net", "?VD:Net", "?CD:CheckAmount",
                        "?ND:CheckAmount", "?TotalRule3", "?TotalCheck", "?ND:Text"})
    r.control(e).x -= GenericShift;
}

// Four leading tabs put the first caption in the fifth cell and the second one in the seventh,
// just ahead of the columns they head in the row below.
std::string head_row_groups(bool generic) {
  return std::string("\t\t\t\tChecks to Vendors\t") + (generic ? "" : "\tChecks to Subcontractors");
}
// The order must match the export rows written by check and build: eleven cells, or nine when
// gross and retention are left out.
std::string head_row_columns(bool generic) {
  return std::string("Check #\tDate\tVendor\tInv Date\tInv No\tInvoice Amount\tDisc. Taken") +
         (generic ? "" : "\tGross\tRetention") + "\tNet\tCheck Amount";
}

// Builds the register for one run: start prepares the page and the footer, then build selects and
// prints. It keeps references to the run and the state, and fixes the generic mode at
// construction, so that page and export agree throughout.
class Register {
 public:
  explicit Register(previewkit::ReportRun& run, RegisterState& st) : run_(run), st_(st), generic_(GENERIC != 0) {}

  void start() {
    if (clip(GLL.Orientation) == "L") run_.report.to_landscape();
    if (generic_) generic_columns(run_.report);
    // The format's own footer lines, then the register's vendor lines.
    RPTLIMITQ.free();
    // The buffer is emptied before each row is filled, so a queue row carries nothing from the one
    // before it.
    RPTLIMITQ.buf = {};
    RPTLIMITQ.buf.RPTLINE = "GLLimits";
    RPTLIMITQ.add();
    klvmisc::BUILDAPLIMITFOOTER();
    for (const std::string& l : RegisterVendorFooterLines()) {
      RPTLIMITQ.buf = {};
      RPTLIMITQ.buf.RPTLINE = l;
      RPTLIMITQ.add();
    }
    // Queue rows count from 1, so slot 0 takes row 1. A slot past the end of the queue stays
    // empty, and rows beyond the last slot are not printed.
    for (std::size_t i = 0; i < run_.limits.size(); ++i) {
      run_.limits[i].clear();
      if (RPTLIMITQ.get(static_cast<Long>(i + 1)) == 0) {
        const std::string line = clip(RPTLIMITQ.buf.RPTLINE.str());
        run_.limits[i] = line.size() > 100 ? line.substr(0, 100) : line;
      }
    }
    // Zero stands for no bars. It results when the format's switch is off and also when its colour
    // is zero or negative.
    bar_colour_ = GLL.ColorBars != 0 && GLL.BarColor > 0 ? GLL.BarColor : 0;
  }

  void build() {
    // Set before the selection, so a further call of the record callback does nothing even when no
    // check was found.
    st_.Built = true;
    const std::vector<CheckRegisterEntry> entries = SelectRegisterChecks();
    st_.MayBeInaccurate = RegisterMayBeInaccurate(entries);
    // The four guards last until build returns, because the lines below overwrite these record
    // buffers again and again.
    const klv::abc::BufferGuard keepT(GLT);
    const klv::abc::BufferGuard keepP(APIP);
    const klv::abc::BufferGuard keepI(API);
    const klv::abc::BufferGuard keepV(APV);
    for (const CheckRegisterEntry& e : entries) check(e);
    // Printed after the checks, and also when none was selected; the totals are then zero.
    print("TOTALS");
    // Five tabs put the first total in the sixth cell, under Invoice Amount. The double tab before
    // the last total skips the Net column, which has no total.
    run_.export_row("\t\t\t\t\t" + RegisterExportAmount(st_.TotalTrade) + "\t" + RegisterExportAmount(st_.TotalDiscount) +
                    (generic_ ? "" : "\t" + RegisterExportAmount(st_.TotalGross) + "\t" +
                                         RegisterExportAmount(st_.TotalRetention)) +
                    "\t\t" + RegisterExportAmount(st_.TotalCheck));
  }

 private:
  // Reads the entry's ledger row into GLT; false when it is gone.
  static bool read_row(const CheckRegisterEntry& e) {
    GLTRANS.clear();
    GLT.RecordID = e.GLTRecordID;
    return GLTRANS.get(GLTRANS.KeyRecordID) == 0;
  }

  // Overwrites the vendor buffer. The caller chooses the text for a missing vendor: empty on
  // invoice lines, a message on a check without detail.
  static std::string vendor_name(klv::rt::ULong id, const std::string& missing) {
    APVENDOR.clear();
    APV.VendorID = id;
    return APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? clip(APV.VendorName) : missing;
  }

  // Works in two passes: it first collects the payments that belong to the check, then prints
  // them. The lookups needed for a line therefore cannot disturb the scan by check number.
  void check(const CheckRegisterEntry& e) {
    st_.CheckAmount = e.CheckAmountCents;
    // The posted payments of this check's ledger row.
    struct Paid {
      APINVPMT_Record payment;
      APINV_Record invoice;
    };
    std::vector<Paid> paid;
    APINVPMT.clear();
    APIP.CheckNo = e.CheckNo;
    if (APINVPMT.set(APINVPMT.KeyCheckNumber, APINVPMT.KeyCheckNumber) == 0) {
      while (APINVPMT.next() == 0 && clip(APIP.CheckNo) == e.CheckNo) {
        // One check number can stand on several ledger rows, such as a check and its void. The
        // ledger id ties a payment to the right one, and unposted payments are passed over.
        if (APIP.Posted != 1 || APIP.GLTID != e.GLTRecordID) continue;
        const APINVPMT_Record payment = APIP;
        APINV.clear();
        API.InvoiceID = payment.InvoiceID;
        // A payment whose invoice is missing is kept with an empty invoice record; without the
        // clear it could show values of another invoice.
        if (APINV.get(APINV.KeyInvoiceID) != 0) APINV.clear();
        const APINV_Record invoice = API;
        {
          const klv::abc::BufferGuard keep(GLT);
          // With the ledger row gone each payment is dropped here, the list stays empty, and
          // nothing prints for the entry.
          if (!read_row(e)) continue;
          // A payment posted under another journal counts only for the row's own amount.
          if (payment.PostedJournalNo > 0 && payment.PostedJournalNo != GLT.JournalNo.units() &&
              payment.AmountPaid.units() != GLT.Amount.units())
            continue;
        }
        // Kept are payments without a journal number, of the row's own journal, or of the row's
        // exact amount. Against a row of 500.00 in journal 15, a payment of journal 12 stays at
        // 500.00 and is dropped at 300.00.
        paid.push_back({payment, invoice});
      }
    }
    // Read again outside the guarded block, because the number, the date and the fallback line
    // below come from GLT.
    const bool have_row = read_row(e);
    st_.CheckNo = clip(GLT.CheckNo);
    st_.CheckDate = GLT.TransDate;
    bool first = true;
    for (const Paid& p : paid) {
      // The copies go back into the global buffers, which the code below reads.
      APIP = p.payment;
      API = p.invoice;
      std::string description =
          "(" + std::to_string(API.VendorID) + ") " + vendor_name(static_cast<klv::rt::ULong>(API.VendorID), "");
      if (APIP.CoPayee != 0) description += " AND " + vendor_name(static_cast<klv::rt::ULong>(APIP.CoPayee), "");
      st_.Description = description;  // whole: its column fits it as a name (cut on a word)
      st_.InvoiceDate = API.InvoiceDate;
      st_.InvoiceNo = clip(API.InvoiceNo);
      st_.Line = RegisterLineOf(retention_share(APIP.InvoiceID, APIP.RecordID));
      st_.TotalTrade += st_.Line.Trade;
      st_.TotalDiscount += st_.Line.Discount;
      st_.TotalGross += st_.Line.Gross;
      st_.TotalRetention += st_.Line.Retention;
      const std::string amounts = RegisterExportAmount(st_.Line.Trade) + "\t" + RegisterExportAmount(st_.Line.Discount) +
                                  (generic_ ? "" : "\t" + RegisterExportAmount(st_.Line.Gross) + "\t" +
                                                       RegisterExportAmount(st_.Line.Retention)) +
                                  "\t" + RegisterExportAmount(st_.Line.Net);
      const std::string invoice = date(st_.InvoiceDate, "@d01") + "\t" + st_.InvoiceNo + "\t" + amounts;
      // Number, date and check amount appear on the first invoice line alone, and the check total
      // grows there, so further lines cannot count the check twice.
      if (first) {
        print("CHECKDETAIL");
        st_.TotalCheck += st_.CheckAmount;
        run_.export_row(st_.CheckNo + "\t" + clip(date(st_.CheckDate, "@d01b")) + "\t" + clip(st_.Description) + "\t" +
                        invoice + "\t" + RegisterExportAmount(st_.CheckAmount));
      } else {
        print("VENDORDETAIL");
        // Three tabs leave check number, date and vendor empty, so the invoice date falls in the
        // fourth cell as it does on the first line.
        run_.export_row("\t\t\t" + invoice);
      }
      first = false;
    }
    // Done when payment lines were printed, or when there is no ledger row to describe the check
    // from.
    if (!paid.empty() || !have_row) return;
    // No payment found: one line with the check's amount.
    if (GLT.VendorID != 0)
      st_.Description =
          "(" + std::to_string(GLT.VendorID) + ") " + vendor_name(GLT.VendorID, "Invalid Vendor ID in GLTrans.");
    else
      st_.Description = clip(GLT.Description);
    print("NODETAIL");
    // Only the check total grows here; without invoices there is nothing to add to the trade,
    // discount, gross and retention totals.
    st_.TotalCheck += st_.CheckAmount;
    const std::string amt = RegisterExportAmount(st_.CheckAmount);
    // The tabs bring the last amount under Check Amount in both forms: the eleventh cell with job
    // costing, the ninth without.
    run_.export_row(st_.CheckNo + "\t" + clip(date(st_.CheckDate, "@d01b")) + "\t" + clip(st_.Description) + "\t\t\t" +
                    amt + (generic_ ? "" : "\t\t") + "\tNo transaction detail available\t\t" + amt);
  }

  // Whether a payment's line shows its invoice's retention; each invoice's payments are
  // read once a run.
  int retention_share(klv::rt::Long invoice, klv::rt::Long payment) {
    auto known = shares_.find(invoice);
    // An invoice with no shares is remembered as an empty list, so it is not read a second time
    // either.
    if (known == shares_.end()) known = shares_.emplace(invoice, RegisterRetentionShares(invoice)).first;
    for (const auto& [id, share] : known->second)
      if (id == payment) return share;
    return 0;
  }

  // Readability bars: three lines shaded, three not, starting with a shaded group.
  void print(const std::string& band) {
    auto& b = run_.report.band(band);
    if (bar_colour_ > 0) {
      // The count runs 1, 2, 3 shaded and 4, 5, 6 plain; after 6 comes 6 % 6 + 1 = 1. The fill is
      // set at each print because a band object is used again for later lines.
      st_.BarCount = st_.BarCount % 6 + 1;
      b.fill = st_.BarCount <= 3 ? bar_colour_ : klv::report::COLOR_NONE;
    }
    run_.report.print(b);
  }

  previewkit::ReportRun& run_;
  RegisterState& st_;
  const bool generic_;
  Long bar_colour_ = 0;
  std::map<klv::rt::Long, std::vector<std::pair<klv::rt::Long, int>>> shares_;
};

}  // namespace

// The state is shared between the callbacks and the check after RunReport, so it outlives the
// report. The controls point into this state.
void PrintAPCkRegister() {
  auto st = std::make_shared<RegisterState>();
  const bool generic = GENERIC != 0;
  previewkit::ReportDefinition definition;
  definition.procedure = "PrintAPCkRegister";
  definition.primary = &GLLIMITS;
  definition.primary_name = "GLLimits";
  definition.progress_by_bytes = true;
  definition.drive = previewkit::Drive::Format;
  definition.format_source = previewkit::FormatId::ReportFilter;
  definition.record_id = [] { return static_cast<unsigned long long>(GLL.LimitID); };
  definition.preview_by = previewkit::PreviewBy::Setting;
  definition.pdf = previewkit::PdfStyle::Asking;
  definition.pdf_name = "AP Check Register.pdf";
  definition.notice = previewkit::Notice::CountedPreview;
  definition.counted = &APINV;
  definition.export_headings = {head_row_groups(generic), head_row_columns(generic)};
  definition.footer = previewkit::Footer::Own;
  definition.bars = false;       // the register shades its own bands by the format's colour
  definition.landscape = false;  // turned by the format's own orientation
  definition.layout = [st](previewkit::ReportRun& run) { layout(run, *st); };
  definition.record = [st](previewkit::ReportRun& run) {
    if (st->Built) return;  // one format has one id
    // The builder can be local to the callback, since the controls refer to the run and the shared
    // state and not to it.
    Register reg(run, *st);
    reg.start();
    reg.build();
  };
  RunReport(definition);
  if (st->MayBeInaccurate)
    klv::ui::message("This Check Register may be inaccurate.  Please review the report for accuracy", "NOTE...",
                     klv::ui::MessageIcon::Exclamation);
}

bool PrintRegisterFormat() {
  // Saved first, because the report reads the format file itself and the buffer may hold something
  // else afterwards.
  const klv::rt::ULong id = GLL.LimitID;
  REPORTFILTER = std::to_string(id);
  PrintAPCkRegister();
  if (GLO::PrintPreview == 0) GLO::PrintPreview = 1;
  GLLIMITS.clear();
  GLL.LimitID = id;
  return GLLIMITS.get(GLLIMITS.KeyLimitID) == 0;
}

}  // namespace klvap
