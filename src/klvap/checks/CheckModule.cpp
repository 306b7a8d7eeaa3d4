// The check module's run values and run ids: run ids reserved from APCPRINT's record
// numbers (held by this program until released), the module variables filled from the
// current APCPRINT row, and the print-height settings by name.
#include "klvap/checks/CheckModule.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "klvdata/files/APCPRINT.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"

namespace klvap::checks {

Text<50> CoName;
Text<50> CompanyAddress1, CompanyAddress2, CompanyCity;
Text<2> CompanyState;
Text<10> CompanyZipCode;
Text<20> CompanyPhone;
Text<60> CoLine1, CoLine2, CoLine3, CoLine4;
Text<10> CheckFormat;
Text<250> CheckFormFile;
Text<8> PrintPass;
Long CheckDate = 0;
Text<5> VoucherPaper;
Text<3> VoucherPaperMark;
Byte VoucherCompanyAddress = 0;
Text<7> PrintHeight;
Long APCPrintRunID = 0;
klv::rt::Queue<ContinuationRow> ContinuationQueue;
klv::rt::Queue<ContinuationPageRow> ContinuationPageQueue;

namespace MOD {
Decimal<15, 2> NotPaid[17];
Decimal<15, 2> DiscRet[17];
Decimal<15, 2> DiscBkChg[17];
Decimal<15, 2> TotalNotPaid, TotalDiscRet, TotalDiscBkChg;
Text<60> StubContinued;
}  // namespace MOD
Byte ContinuationSheetsFollow = 0;

namespace {

// The run ids this program holds, with their reservations.
std::mutex held_mutex;
std::map<Long, klv::db::Reservation>& held_run_ids() {
  static std::map<Long, klv::db::Reservation> held;
  return held;
}

// The highest run id of the APCPRINT rows this thread sees.
Long HighestRunIDOnFile() {
  using namespace klvdata;
  const klv::abc::BufferGuard keep(APCP);
  Long highest = 0;
  // The key runs by run id, so the last row holds the highest.
  APCPRINT.clear();
  if (APCPRINT.set(APCPRINT.KeyRunID) == 0 && APCPRINT.previous() == 0) highest = APCP.RunID;
  return highest;
}

// Reserves a number of APCPRINT's record-id key, at least `at_least`: the run ids share
// the record ids' reservations (a reserved number is given to no row and to no other run),
// and a run's rows are numbered above it, so its id stays taken while they are on file.
int ReserveRunID(Long at_least, klv::db::Reservation& out) {
  using namespace klvdata;
  const klv::abc::BufferGuard keep(APCP);
  // On the server two programs may reach for the same next number: the reservation
  // table's key lets one have it, and the other takes the next.
  int rc = klv::db::DuplicateKey;
  for (int tries = 0; rc == klv::db::DuplicateKey && tries < 100; ++tries)
    rc = klv::db::reserve_number(APCPRINT, APCPRINT.KeyRecordID, out);
  if (rc == 0 && out.number < at_least) {
    // A run id on file above every record id (rows of an older kind): a number above it.
    klv::db::release_number(out);
    out = {};
    std::int64_t wanted = at_least;
    do {
      rc = klv::db::reserve_number(APCPRINT, APCPRINT.KeyRecordID, out, wanted++);
    } while (rc == klv::db::DuplicateKey && wanted < at_least + 1000);
  }
  return rc;
}

}  // namespace

Long NewAPCPrintRunID() {
  const Long at_least = HighestRunIDOnFile() + 1;
  klv::db::Reservation r;
  int rc = 0;
  if (klv::db::in_transaction() && klv::db::is_server_path(klv::db::Database::path())) {
    // On the server this thread's transaction may stay open for long (a check run waits for
    // the user's answers): the id is taken on a connection of its own and committed at
    // once, so that another station taking one meanwhile neither waits nor gets it.
    // Its error is that thread's: it is handed back to this one, so that the caller can say
    // why no id was had.
    int code = 0, driver_code = 0;
    std::string driver_message;
    std::thread own([&] {
      rc = ReserveRunID(at_least, r);
      if (rc != 0) {
        code = klv::db::errorcode() != 0 ? klv::db::errorcode() : rc;
        driver_code = klv::db::driver_errorcode();
        driver_message = klv::db::driver_error();
      }
      klv::db::release_thread();
    });
    own.join();
    if (rc != 0) klv::db::set_error(code, &klvdata::APCPRINT, driver_code, driver_message);
  } else {
    rc = ReserveRunID(at_least, r);
  }
  if (rc != 0 || !r.valid()) return 0;
  const Long id = static_cast<Long>(r.number);
  const std::lock_guard lock(held_mutex);
  held_run_ids()[id] = r;
  return id;
}

void ReleaseAPCPrintRunID(Long run_id) {
  klv::db::Reservation r;
  {
    const std::lock_guard lock(held_mutex);
    auto it = held_run_ids().find(run_id);
    if (it == held_run_ids().end()) return;
    r = it->second;
    held_run_ids().erase(it);
  }
  if (klv::db::in_transaction() && klv::db::is_server_path(klv::db::Database::path())) {
    // Given back as it was taken, on a connection of its own: inside the check run's open
    // transaction the release went with its undoing, and every id of the run's earlier
    // printings stayed reserved until the program ended.
    std::thread own([&] {
      klv::db::release_number(r);
      klv::db::release_thread();
    });
    own.join();
    return;
  }
  klv::db::release_number(r);
}

namespace {
// Line n (1-17) of one of APCPRINT's line arrays, named by its stem.
klv::rt::Dec apcprint_line(const char* stem, int n) {
  return klvdata::APCPRINT.field(std::string(stem) + std::to_string(n)).get().as_dec();
}
}  // namespace

void SetModuleVariables() {
  using namespace klvdata;
  for (int n = 1; n <= 17; ++n) {
    MOD::NotPaid[n - 1] = apcprint_line("NotPaid", n);
    MOD::DiscRet[n - 1] = apcprint_line("Discount", n) + apcprint_line("Retained", n);
    MOD::DiscBkChg[n - 1] = apcprint_line("Discount", n) + apcprint_line("Backcharge", n);
  }
  MOD::TotalNotPaid = APCP.TotalNotPaid;
  MOD::TotalDiscRet = klv::rt::Dec(APCP.TotalDiscount) + klv::rt::Dec(APCP.TotalRetained);
  MOD::TotalDiscBkChg = klv::rt::Dec(APCP.TotalDiscount) + klv::rt::Dec(APCP.TotalBackcharge);
  SetStubContinued();
}

void SetStubContinued() {
  using namespace klvdata;
  bool continued = false;
  if (ContinuationSheetsFollow != 0) {
    const std::string number = klv::rt::clip(APCP.CheckNumber.str());
    for (const auto& row : ContinuationQueue)
      if (klv::rt::clip(std::string(row.CheckNo.view())) == number) {
        continued = true;
        break;
      }
  }
  MOD::StubContinued = continued ? "Continued on the Stub Continuation Sheet." : "";
}

std::string_view PrintHeightName(int setting) {
  switch (setting) {
    case 1: return "Higher";
    case 2: return "Lower";
    case 3: return "Highest";
    case 4: return "Lowest";
    default: return "Normal";
  }
}

int PrintHeightFillers(std::string_view height) {
  const std::string h = klv::rt::clip(std::string(height));
  if (h == "Higher") return 1;
  if (h == "Normal") return 2;
  if (h == "Lower") return 3;
  if (h == "Lowest") return 4;
  return 0;
}

}  // namespace klvap::checks
