// E-mailing the payment vouchers of one posting: one voucher per vendor and voucher number
// of the journal's electronic entries, sent to the vendor's address with the voucher's PDF.
#include "siblings/klvpr/EMAILVOUCHERS.hpp"

#include <filesystem>
#include <set>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/report/mail.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/list_source.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace klvpr {

using namespace klvdata;
using klv::rt::clip;

namespace {

// The stored PDF of a G/L entry's attachment (empty when none is kept).
std::string stored_pdf(klv::rt::ULong entryId) {
  // The image record is saved here and put back before the return, so a caller's values in IMG
  // survive the search.
  const auto savedImage = IMG;
  std::string found;
  IMAGES.clear();
  IMG.Type = "GLTrans";
  IMG.NumericID = entryId;
  // The set positions on the type and entry number, and the loop then reads forward until either
  // one changes. Testing found first stops the walk at the first usable file without reading
  // another row.
  if (IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID) == 0) {
    std::error_code ec;
    while (found.empty() && IMAGES.next() == 0 && clip(IMG.Type.str()) == "GLTrans" && IMG.NumericID == entryId) {
      const std::string kept = klvmisc::StoredImageFile();
      // A row whose path is empty or whose file is no longer on disk is passed over and the next
      // row is tried. The error_code form keeps a file system error from throwing out of the
      // search.
      if (!kept.empty() && std::filesystem::is_regular_file(kept, ec)) found = kept;
    }
  }
  IMG = savedImage;
  return found;
}

}  // namespace

// Works in two passes: the journal's entries are first collected, then grouped into vouchers with
// the vendor and PDF looked up for each. The G/L and vendor records are restored at the end. A
// journal of zero or less gives an empty list before any file is touched.
std::vector<VoucherMail> JournalVouchers(long journal) {
  std::vector<VoucherMail> out;
  if (journal <= 0) return out;
  const auto savedEntry = GLT;
  const auto savedVendor = APV;
  struct Entry {
    klv::rt::ULong id, vendor;
    std::string check;
  };
  // Holds just what the second pass needs, so the vendor and image lookups start after the walk
  // through GLTRANS has ended.
  std::vector<Entry> entries;
  GLTRANS.clear();
  GLT.JournalNo = klv::rt::Decimal<7, 0>(journal);
  if (GLTRANS.set(GLTRANS.KeyJournalNo, GLTRANS.KeyJournalNo) == 0) {
    while (GLTRANS.next() == 0 && GLT.JournalNo.dec() == klv::rt::Dec(journal)) {
      const std::string check = clip(GLT.CheckNo.str());
      // Tests the start of the text only: "EFT5001" is taken, while "5001" or "eft5001" is not.
      if (check.rfind("EFT", 0) == 0) entries.push_back({GLT.RecordID, GLT.VendorID, check});
    }
  }
  std::set<std::pair<klv::rt::ULong, std::string>> seen;
  for (const auto& e : entries) {
    // The insert reports whether this vendor and number pair is new. Two entries of vendor 7 under
    // EFT5001 make one voucher, while vendor 8 under EFT5001 gets its own. A repeated entry can
    // fill in a missing PDF but does not replace one already found.
    const bool first = seen.insert({e.vendor, e.check}).second;
    if (!first) {
      // A voucher whose posting wrote several entries: any of them may carry the PDF.
      for (auto& v : out)
        if (v.vendorId == e.vendor && v.voucher == e.check && v.pdf.empty()) v.pdf = stored_pdf(e.id);
      continue;
    }
    VoucherMail v;
    v.vendorId = e.vendor;
    v.voucher = e.check;
    APVENDOR.clear();
    APV.VendorID = e.vendor;
    // When the vendor is not on file the name and address stay empty, and EMAILVOUCHERS then
    // reports the voucher as having no e-mail address.
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) {
      v.vendorName = clip(APV.VendorName.str());
      v.address = clip(APV.Email.str());
    }
    v.pdf = stored_pdf(e.id);
    out.push_back(std::move(v));
  }
  GLT = savedEntry;
  APV = savedVendor;
  return out;
}

namespace {

using klv::ui::ControlKind;
using klv::ui::Level;

// The order in fields() matches the order of the columns in the list format of ResultWindow::Init;
// change both together.
struct ResultRow {
  klv::rt::Text<60> Vendor;
  klv::rt::Text<20> Voucher;
  klv::rt::Text<60> Address;
  klv::rt::Text<100> Result;
  static constexpr auto fields() {
    return klv::rt::queue_fields(&ResultRow::Vendor, &ResultRow::Voucher, &ResultRow::Address, &ResultRow::Result);
  }
};

// The constructor turns the mails into rows and a summary, so it must be given them after sending
// is finished. With three mails of which two were sent, the summary reads "2 of 3 vouchers sent."
struct ResultWindow : klv::abc::WindowManager {
  explicit ResultWindow(const std::vector<VoucherMail>& mails) {
    long sent = 0;
    for (const auto& m : mails) {
      rows.buf.Vendor = "(" + std::to_string(m.vendorId) + ") " + m.vendorName;
      rows.buf.Voucher = m.voucher;
      rows.buf.Address = m.address;
      rows.buf.Result = m.sent ? std::string("Sent") : "Not sent: " + m.problem;
      rows.add();
      if (m.sent) ++sent;
    }
    summary = std::to_string(sent) + " of " + std::to_string(mails.size()) + " vouchers sent.";
  }
  klv::ui::Window w{"E-mailed Vouchers"};
  klv::rt::Queue<ResultRow> rows;
  std::string summary;

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    w.add(ControlKind::String, "?Summary", summary);
    w.add(ControlKind::List, "?List")
        .list_format("120L(2)|M~Vendor~@s60@50L(2)|M~Voucher~@s20@120L(2)|M~E-mail~@s60@160L(2)|M~Result~@s100@")
        .rows(klv::ui::queue_source(rows));
    w.add(ControlKind::Button, "?Close", "Close").make_default();
    window = &w;
    CancelControl = "?Close";
    Open();
    // A window to read and close: the focus on Close, so Enter closes it.
    w.select("?Close");
    return Level::Benign;
  }
};

}  // namespace

void EMAILVOUCHERS() {
  if (clip(REPORTFILTER.str()) != "APChecks") return;
  const long journal = static_cast<long>(DECIMALVARIABLE.dec().to_int64());
  std::vector<VoucherMail> mails = JournalVouchers(journal);
  if (mails.empty()) return;
  // A failure to read the settings does not end the run. Its text is kept and becomes the problem
  // of each voucher that was otherwise ready to send, so the user still gets the result list.
  klv::report::MailSettings settings;
  std::string settingsProblem;
  try {
    const klv::rt::IniFile ini(clip(DATAPATH.str()) + "/company.ini");
    settings = klv::report::read_mail_settings(ini);
    if (settings.server.empty()) settingsProblem = "no mail server is set up";
  } catch (const std::exception& e) {
    settingsProblem = e.what();
  }
  const std::string company = clip(COMPANYNAME.str());
  for (auto& m : mails) {
    // The order decides which reason is shown: a voucher lacking both address and PDF is reported
    // for the address, and a settings problem comes last.
    if (m.address.find('@') == std::string::npos) {
      m.problem = "no e-mail address";
    } else if (m.pdf.empty()) {
      m.problem = "no stored voucher";
    } else if (!settingsProblem.empty()) {
      m.problem = settingsProblem;
    } else {
      // The try is inside the loop, so a failed message marks its own voucher and the rest are
      // still attempted. The sent flag is set after send_mail returns, so an exception leaves it
      // false.
      try {
        klv::report::MailMessage message;
        message.to = {{m.address, m.vendorName}};
        message.subject = "Payment Voucher " + m.voucher + (company.empty() ? "" : " from " + company);
        message.body = "Please find attached the voucher of our electronic payment " + m.voucher + ".";
        message.attachments = {m.pdf};
        klv::report::send_mail(settings, message);
        m.sent = true;
      } catch (const std::exception& e) {
        m.problem = e.what();
      }
    }
  }
  ResultWindow window(mails);
  window.Run();
}

}  // namespace klvpr
