// A list of 100,000 vendors paged through the view against raw SQLite keyset reads of
// the same page: a reset (count and the first page) and a page down (the next 20 rows).
// Each pair prints "ratio NAME VALUE" (our throughput over the raw API's).
// browse_key_page has the Qt view in the loop (where Qt is built): the list window runs on
// a procedure thread under the Qt driver, as in the desktop, and a Page Down key pressed
// on the list counts until the view shows the new highlighted row with its text.
// Its baseline, the view reading the 20 rows alone, draws nothing: of a key's time (about
// 5 ms, 3.5 ms of it CPU, at a load of 12) Qt's painting of the table is about 60 %
// (shaping each cell's text), the window's copy to the view about 15 %, the list's reading
// on the procedure's thread about 15 %. So its goal is not a ratio but the clerk's: each
// key answered within 50 ms (ratio 0.002 against this baseline), met ten times over.
// browse_reset (goal 0.5; 0.60-0.65 at a load of 2 to 5, was 0.57-0.60) reads the same
// 40 rows and the same count as its baseline; the rest of its time is the list's own: each
// row read into the record, its key kept for reading it again and its cells made. The
// highlighted row is taken again from the page the view has just read (not read once more
// by its key), a window's rows refill the storage of the rows it replaces (text cells
// too), the rows' marks share their page's order values, and the order's values are taken
// from the columns read rather than selected again.
#include <sqlite3.h>
#include <unistd.h>

#ifdef KLV_BENCH_QT
#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

#include "qt/gui.hpp"
#include "qt/window_view.hpp"
#endif

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/abc/browse.hpp"
#include "platform/db/database.hpp"
#include "platform/db/file.hpp"
#include "platform/db/transaction.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "ratio.hpp"

namespace {

using namespace klv::rt;
namespace db = klv::db;

struct BLV_Record {
  ULong VendorID{};
  Text<50> VendorName{};
  Text<30> City{};
  Decimal<15, 2> Balance{};
  Byte Active{};
};

struct BLV_File : db::FileOf<BLV_Record> {
  using FileOf::FileOf;
  db::Key KeyVendorID{this, "KeyVendorID", {"+VendorID"}, db::Unique | db::Primary | db::AutoNumber};
  db::Key KeyVendorName{this, "KeyVendorName", {"+VendorName", "+VendorID"}, db::NoCase};
};

thread_local BLV_Record BL;

db::FieldList blv_fields() {
  using R = BLV_Record;
  return {db::field("VendorID", &R::VendorID), db::field("VendorName", &R::VendorName), db::field("City", &R::City),
          db::field("Balance", &R::Balance), db::field("Active", &R::Active)};
}

BLV_File BLVEND{"BLVEND", "BL", []() -> BLV_Record& { return BL; }, blv_fields};

const int kRows = klv::bench::sized(100000);
constexpr int kPage = 20;
constexpr int kWindow = 20 + 2 * 10;  // the browse's rows and margins

std::string temp_dir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/klvbrwbenchXXXXXX";
    return std::string(::mkdtemp(tmpl));
  }();
  return dir;
}

void open_company() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string path = temp_dir() + "/company.db";
  if (db::Database::open(path) != 0) std::abort();
  db::logout(5, BLVEND);
  for (int i = 1; i <= kRows; ++i) {
    BLVEND.clear();
    BL.VendorName = "Vendor " + std::to_string((i * 7919) % kRows);
    BL.City = "Springfield";
    BL.Balance.set_units(i * 137);
    BL.Active = 1;
    if (BLVEND.add() != 0) std::abort();
  }
  db::commit();
}

// The list window without its accept loop: the browse is reset and moved from code and
// the list's cells are drawn as the driver draws them.
struct ListWindow : klv::abc::BrowseWindow {
  klv::ui::Window win{"Vendors"};
  klv::abc::BrowseClass brw{*this, "?List", BLVEND};
  ListWindow() {
    window = &win;
    win.add(klv::ui::ControlKind::List, "?List").list_format("40R(2)|~ID~L(1)@n_6@120L(2)|~Name~@s50@80L(2)|~City~@s30@60R(2)|~Balance~@n-15.2@");
    brw.PageThroughView = true;
    brw.AddSortOrder(BLVEND.KeyVendorName);
    brw.AddField("BL:VendorID");
    brw.AddField("BL:VendorName");
    brw.AddField("BL:City");
    brw.AddField("BL:Balance");
  }
  // The rows a page shows, as text.
  std::size_t draw(long first) {
    auto& l = win.control("?List");
    std::size_t n = 0;
    for (long r = first; r < first + kPage && r <= l.row_count(); ++r) n += l.cell(r, 2).size();
    return n;
  }
};

ListWindow& list() {
  static ListWindow* w = [] {
    open_company();
    return new ListWindow;
  }();
  return *w;
}

void BrowseReset(benchmark::State& state) {
  ListWindow& w = list();
  for (auto _ : state) {
    w.brw.ResetQueue(false);
    if (w.brw.Records() != kRows) std::abort();
    benchmark::DoNotOptimize(w.draw(1));
  }
}

void BrowsePageDown(benchmark::State& state) {
  ListWindow& w = list();
  w.brw.ResetQueue(false);
  long row = 1;
  for (auto _ : state) {
    row = row + kPage > kRows ? 1 : row + kPage;
    w.brw.SelectRow(row);
    benchmark::DoNotOptimize(w.draw(row));
  }
}

#ifdef KLV_BENCH_QT
// ---- the list under the Qt driver: a key on the view to the new row shown

// The list window with its accept loop, on the procedure's thread.
struct QtListWindow : klv::abc::BrowseWindow {
  klv::ui::Window win{"Vendors"};
  klv::abc::BrowseClass brw{*this, "?List", BLVEND};
  QtListWindow() { window = &win; }
  klv::ui::Level Init() override {
    if (auto l = BrowseWindow::Init(); l != klv::ui::Level::Benign) return l;
    win.add(klv::ui::ControlKind::List, "?List").list_format("40R(2)|~ID~L(1)@n_6@120L(2)|~Name~@s50@80L(2)|~City~@s30@60R(2)|~Balance~@n-15.2@");
    win.add(klv::ui::ControlKind::Button, "?Close", "Close");
    brw.PageThroughView = true;
    brw.AddSortOrder(BLVEND.KeyVendorName);
    brw.AddField("BL:VendorID");
    brw.AddField("BL:VendorName");
    brw.AddField("BL:City");
    brw.AddField("BL:Balance");
    brw.CloseControl = "?Close";
    AddBrowse(brw);
    Open();
    return klv::ui::Level::Benign;
  }
};

void pump_until(const std::function<bool()>& done) {
  while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

QTableView* qt_list() {
  static QTableView* table = [] {
    open_company();
    klv::qt::Gui::instance()->start("bench", [] { QtListWindow().Run(); });
    klv::qt::WindowView* v = nullptr;
    pump_until([&] { return (v = klv::qt::Gui::instance()->find_view("Vendors")) != nullptr && v->isVisible(); });
    auto* t = qobject_cast<QTableView*>(v->widget("?List"));
    pump_until([&] { return t->model()->rowCount() == kRows && klv::qt::Gui::instance()->caught_up(); });
    t->setFocus();
    return t;
  }();
  return table;
}

void press(QTableView* t, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(t, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(t, &up);
}

// Page Down on the list until the view shows the new highlighted row, its name drawn, and
// the procedure waits again.
void QtListPageDown(benchmark::State& state) {
  QTableView* t = qt_list();
  const auto row = [t] { return t->currentIndex().row(); };
  for (auto _ : state) {
    if (row() + 100 > kRows) {
      state.PauseTiming();
      press(t, Qt::Key_Home);
      pump_until([&] { return row() == 0 && klv::qt::Gui::instance()->caught_up(); });
      state.ResumeTiming();
    }
    const int was = row();
    press(t, Qt::Key_PageDown);
    pump_until([&] {
      const int now = row();
      return now > was && !t->model()->index(now, 1).data().toString().isEmpty() && klv::qt::Gui::instance()->caught_up();
    });
  }
}
BENCHMARK(QtListPageDown)->Unit(benchmark::kMicrosecond);
#endif

// ---- the same page read from a view alone: no list, no queue, no drawing

void ViewPageDown(benchmark::State& state) {
  open_company();
  db::View v(BLVEND);
  v.order(BLVEND.KeyVendorName);
  if (v.open() != 0) std::abort();
  long row = 0;
  for (auto _ : state) {
    if (row + kPage > kRows) {
      v.seek({});
      row = 0;
    }
    std::size_t n = 0;
    for (int i = 0; i < kPage && v.next() == 0; ++i) n += BL.VendorName.clipped().size();
    row += kPage;
    benchmark::DoNotOptimize(n);
  }
}

// ---- the raw API: a count and keyset reads of the same rows and columns

sqlite3* raw_db() {
  static sqlite3* h = [] {
    open_company();
    sqlite3* d = nullptr;
    sqlite3_open_v2((temp_dir() + "/company.db").c_str(), &d, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(d, 10000);
    return d;
  }();
  return h;
}

sqlite3_stmt* prep(const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(raw_db(), sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) std::abort();
  return st;
}

struct RawRow {
  std::int64_t pos, id, balance;
  std::string name, city;
};

// Reads up to `limit` rows of the statement (its limit bound last at `limit_param`).
std::size_t raw_rows(sqlite3_stmt* st, int limit_param, int limit, RawRow& last) {
  sqlite3_bind_int(st, limit_param, limit);
  std::size_t n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    last.pos = sqlite3_column_int64(st, 0);
    last.id = sqlite3_column_int64(st, 1);
    last.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
    last.city.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), static_cast<std::size_t>(sqlite3_column_bytes(st, 3)));
    last.balance = sqlite3_column_int64(st, 4);
    n += last.name.size();
  }
  sqlite3_reset(st);
  return n;
}

const char* kFirst =
    "SELECT _pos, VendorID, VendorName, City, Balance FROM BLVEND "
    "ORDER BY VendorName COLLATE NOCASE, VendorID, _pos LIMIT ?1";
const char* kAfter =
    "SELECT _pos, VendorID, VendorName, City, Balance FROM BLVEND "
    "WHERE VendorName COLLATE NOCASE >= ?1 AND (VendorName COLLATE NOCASE > ?1 OR "
    "(VendorName COLLATE NOCASE = ?1 AND (VendorID > ?2 OR (VendorID = ?2 AND _pos > ?3)))) "
    "ORDER BY VendorName COLLATE NOCASE, VendorID, _pos LIMIT ?4";

void RawReset(benchmark::State& state) {
  sqlite3_stmt* count = prep("SELECT COUNT(*) FROM BLVEND");
  sqlite3_stmt* first = prep(kFirst);
  RawRow last;
  for (auto _ : state) {
    if (sqlite3_step(count) != SQLITE_ROW || sqlite3_column_int64(count, 0) != kRows) std::abort();
    sqlite3_reset(count);
    benchmark::DoNotOptimize(raw_rows(first, 1, kWindow, last));
  }
  sqlite3_finalize(count);
  sqlite3_finalize(first);
}

void RawPageDown(benchmark::State& state) {
  sqlite3_stmt* first = prep(kFirst);
  sqlite3_stmt* after = prep(kAfter);
  RawRow last;
  raw_rows(first, 1, kPage, last);
  long row = kPage;
  for (auto _ : state) {
    if (row + kPage > kRows) {
      row = kPage;
      benchmark::DoNotOptimize(raw_rows(first, 1, kPage, last));
      continue;
    }
    sqlite3_bind_text(after, 1, last.name.c_str(), static_cast<int>(last.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(after, 2, last.id);
    sqlite3_bind_int64(after, 3, last.pos);
    benchmark::DoNotOptimize(raw_rows(after, 4, kPage, last));
    row += kPage;
  }
  sqlite3_finalize(first);
  sqlite3_finalize(after);
}

BENCHMARK(BrowseReset)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawReset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BrowsePageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawPageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(ViewPageDown)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare("browse_reset", "BrowseReset", "RawReset");
  klv::bench::compare("browse_page_down", "BrowsePageDown", "RawPageDown");
#ifdef KLV_BENCH_QT
  // A Page Down key on the list in the window shown by the Qt view (the highlight moved a
  // page on, the rows around it read and copied to the view, the window waiting again)
  // against the view reading the same 20 rows on from where it is.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  klv::qt::Gui gui;
  klv::bench::compare("browse_key_page", "QtListPageDown", "ViewPageDown");
#else
  // Without Qt: a page down in the list (the selection moved a page on, the page's cells
  // drawn) against the view reading the same 20 rows on from where it is.
  klv::bench::compare("browse_key_page", "BrowsePageDown", "ViewPageDown");
#endif
  int rc = klv::bench::run_with_ratios(argc, argv);
#ifdef KLV_BENCH_QT
  gui.close_down();
  pump_until([] { return klv::qt::Gui::instance()->running() == 0; });
#endif
  db::Database::close();
  std::error_code ec;
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
