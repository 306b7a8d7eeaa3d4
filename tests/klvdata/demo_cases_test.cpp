// The demo company as a whole: one seed and date give one company (its content digest),
// every id a row refers to exists, and each particular case later windows and scripts
// rely on is found by a query.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/demo/demo_imports.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

// Gives each test its own temporary folder and takes it away afterwards. The open company is state
// of the whole program, not of the fixture: open_company and close_company pass no handle around.
// That is why TearDown closes it whatever the test left open, as EachParticularCaseIsThere does
// after its last checks.
class DemoWhole : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the six X's, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/klvdemocasesXXXXXX";
    // A failure here is fatal to SetUp, so GoogleTest skips the test body but still runs TearDown.
    // root is then still empty and remove_all finds nothing to delete.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
  }
  void TearDown() override {
    // Closing comes before the removal, so that the program does not keep a company open whose
    // files are being deleted.
    close_company();
    // With an error_code, remove_all reports a failure there instead of throwing out of TearDown.
    // The code is not looked at, so a folder that can't be removed does not fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The settings all the tests share, with the seed as the one thing that varies. Tests call it
  // again to learn the as_of date their company was made with; that date does not depend on the
  // seed, so options(5).as_of is the same day as any other.
  static demo::DemoOptions options(std::uint64_t seed) {
    demo::DemoOptions o;
    o.vendors = 30;
    o.invoices = 200;
    o.seed = seed;
    // A fixed day, in the order month, day, year. Taking today's date would move the certificates
    // and the payment year from run to run, and the queries below compare against this very day.
    o.as_of = klv::rt::date(3, 15, 2026);
    o.admin_password = "admin pass";
    o.clerk_password = "clerk pass";
    // A low count keeps the password hashing short for every company made. The resulting hashes do
    // not reach the digest, which skips those columns.
    o.password_iterations = 100;
    return o;
  }
  // Makes a demo company in a new folder and closes it; its folder.
  fs::path make(const std::string& name, std::uint64_t seed) {
    fs::path folder = root / name;
    demo::create_demo_company(folder, options(seed));
    // create_demo_company leaves the new company open, as the Canadian test shows by reading
    // COUNTRY straight after it. It is closed here so that a Db opens the database after the
    // program has let go of it, and so that the next make starts with none open.
    close_company();
    return folder;
  }

  // Parent of every company a test makes. Companies are told apart by the folder name given to
  // make, so a test that makes several needs a different name for each.
  fs::path root;
};

// A connection of the test's own to a company's database, apart from the one the program uses, so
// that the checks read what was stored and not what the program holds in memory. It owns the
// connection and closes it at the end of its scope.
struct Db {
  explicit Db(const fs::path& folder) {
    // Read-only mode also means that a missing database is an error; the default mode would create
    // an empty one. EXPECT is used because GoogleTest's ASSERT macros return from the function and
    // can't stand in a constructor.
    EXPECT_EQ(sqlite3_open_v2((folder / CompanyDatabaseName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  // sqlite3_close refuses while a statement is still unfinalized, so whoever prepares a statement
  // on db directly must finalize it before the Db goes out of scope.
  ~Db() { sqlite3_close(db); }
  // Returns the first column of the first row, so it serves for a single amount as well as for a
  // count(*). A query that can't be prepared or gives no row returns -1, which satisfies neither
  // the "equals 0" nor the "greater than 0" checks and so can't pass for a result.
  std::int64_t count(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      // ADD_FAILURE records the error and goes on, so one bad query in a table of queries does not
      // hide the results of the others. The SQL is put in the message because the caller's own
      // message holds only the case's title.
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
      return -1;
    }
    // The value has to be read before the statement is finalized, as the row is gone after that.
    std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  }
  sqlite3* db = nullptr;
};

// A digest of the company's content: every table's rows in their order (without the
// users' password salts and hashes, which are random), company.ini and the attachments.
std::string digest(const fs::path& folder) {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  EVP_DigestInit_ex(md, EVP_sha256(), nullptr);
  // Feeds a string with its closing zero byte, so that the borders between strings count. Without
  // it "ab" then "c" would hash the same as "a" then "bc"; with it the first feeds ab, 0, c, 0 and
  // the second a, 0, bc, 0.
  auto feed = [&](const std::string& s) { EVP_DigestUpdate(md, s.data(), s.size() + 1); };
  {
    // The connection lives only in this block, so it is closed before the files are read.
    Db d(folder);
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    // The names are sorted because sqlite_master by itself promises no order. The NOT LIKE leaves
    // out SQLite's own tables, such as sqlite_sequence. All names are gathered first, so that st
    // can be finalized and used again for each table.
    sqlite3_prepare_v2(d.db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& t : tables) {
      // Feeding the name makes an empty table count too, and keeps rows of one table from passing
      // for rows of the next.
      feed(t);
      // Every table of the company must have a _pos column for this to work. SQL gives no row
      // order without ORDER BY, and the digest depends on the order. The quotes allow table names
      // that SQL would otherwise read as keywords.
      sqlite3_prepare_v2(d.db, ("SELECT * FROM \"" + t + "\" ORDER BY _pos").c_str(), -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          const std::string col = sqlite3_column_name(st, c);
          // Skipped by column name in whichever table they stand. A new column with random content
          // or the time of creation would have to be added here, or two companies of one seed
          // would no longer agree.
          if (col == "PasswordHash" || col == "PasswordSalt") continue;
          // Numbers are read as text too, so all column types go through the same feed. The
          // pointer is good only until the next step, and feed uses it at once.
          const unsigned char* v = sqlite3_column_text(st, c);
          // A NULL is fed as the byte 1, so that it differs from an empty text, which feeds
          // nothing but its closing zero.
          feed(v ? reinterpret_cast<const char*>(v) : "\x01");
        }
      sqlite3_finalize(st);
    }
  }
  // company.ini goes first and keeps that place, as the sort below starts after it. The
  // attachments folder must exist, since the iterator throws on a missing one.
  std::vector<fs::path> files{folder / CompanyIniName};
  for (const auto& e : fs::recursive_directory_iterator(folder / "attachments"))
    if (e.is_regular_file()) files.push_back(e.path());
  // Directory iteration comes in no fixed order, so the paths are sorted before they are hashed.
  std::sort(files.begin() + 1, files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // The path is taken relative to the company folder. The companies compared lie in different
    // folders, "a" and "b", and a full path would make their digests differ even with the same
    // content. Feeding the path as well as the bytes makes a renamed or moved attachment show.
    feed(fs::relative(f, folder).string());
    feed(ss.str());
  }
  // The buffer is big enough for any digest OpenSSL has; EVP_DigestFinal_ex sets n to the bytes
  // really used, 32 for SHA-256, which gives 64 hex digits.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(md, out, &n);
  EVP_MD_CTX_free(md);
  std::string hex;
  // Two hex digits and the closing zero. The %02x keeps a leading zero, so the byte 10 becomes
  // "0a" and each byte takes exactly two places.
  char b[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", out[i]);
    hex += b;
  }
  return hex;
}

// Two companies of seed 11 must agree and one of seed 12 must not. The second check gives the
// first its worth: a digest that missed the content, or a maker that ignored the seed, would also
// find a and b equal.
TEST_F(DemoWhole, OneSeedAndDateGiveOneCompanyAnotherSeedAnother) {
  const std::string a = digest(make("a", 11)), b = digest(make("b", 11)), c = digest(make("c", 12));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(DemoWhole, EveryIdReferredToExists) {
  const fs::path folder = make("demo", 3);
  // Each query counts rows for which NOT EXISTS finds no partner, so 0 is the good answer, and an
  // empty table gives 0 too. Where a reference may be left out, the query first passes over the
  // value that means none: VendorNo or VendorID 0, JobID ''. BatchNo and EntityID are texts while
  // the ids they refer to are cast from numbers, hence the CASTs. AND binds tighter than OR in
  // SQL, so each "condition AND NOT EXISTS" pair stands by itself.
  Db d(folder);
  // Each query counts the rows whose reference finds nothing.
  const std::pair<const char*, const char*> orphans[] = {
      {"invoice's vendor", "SELECT count(*) FROM APINV i WHERE NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = i.VendorID)"},
      {"line's invoice", "SELECT count(*) FROM APDETAIL l WHERE NOT EXISTS (SELECT 1 FROM APINV i WHERE i.InvoiceID = l.InvoiceID)"},
      {"line's budget line", "SELECT count(*) FROM APDETAIL l WHERE l.DetailType = 'Job' AND NOT EXISTS (SELECT 1 FROM JCCOST c WHERE c.JobID = l.JobID AND c.EntryMask = l.CostCode)"},
      {"payment's invoice", "SELECT count(*) FROM APINVPMT p WHERE NOT EXISTS (SELECT 1 FROM APINV i WHERE i.InvoiceID = p.InvoiceID AND i.VendorID = p.VendorID)"},
      {"share's payment and line", "SELECT count(*) FROM APDETPMT s WHERE NOT EXISTS (SELECT 1 FROM APINVPMT p WHERE p.RecordID = s.APIPID) OR NOT EXISTS (SELECT 1 FROM APDETAIL l WHERE l.DetailID = s.DetailID)"},
      {"unposted invoice's batch and vendor", "SELECT count(*) FROM APINVB i WHERE NOT EXISTS (SELECT 1 FROM APBATCH b WHERE CAST(b.BatchID AS TEXT) = i.BatchNo) OR NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = i.VendorID)"},
      {"unposted line's invoice", "SELECT count(*) FROM APDETB l WHERE NOT EXISTS (SELECT 1 FROM APINVB i WHERE i.InvoiceID = l.InvoiceID)"},
      {"unposted line's budget line", "SELECT count(*) FROM APDETB l WHERE l.DetailType = 'Job' AND NOT EXISTS (SELECT 1 FROM JCCOST c WHERE c.JobID = l.JobID AND c.EntryMask = l.CostCode)"},
      {"unposted line's equipment", "SELECT count(*) FROM APDETB l WHERE l.DetailType = 'Equipment' AND NOT EXISTS (SELECT 1 FROM EQCOST c WHERE c.EquipmentID = l.EquipmentID AND c.CostCategory = l.CostCategory)"},
      {"unposted line's item", "SELECT count(*) FROM APDETB l WHERE l.DetailType = 'Inventory' AND NOT EXISTS (SELECT 1 FROM INMASTER m WHERE m.ItemID = l.ItemID) OR l.DetailType = 'Inventory' AND NOT EXISTS (SELECT 1 FROM INBIN b WHERE b.LocationID = l.LocationID AND b.BinID = l.BinID)"},
      {"prepaid payment's invoice", "SELECT count(*) FROM APINVPMB p WHERE NOT EXISTS (SELECT 1 FROM APINVB i WHERE i.InvoiceID = p.InvoiceID AND i.VendorID = p.VendorID)"},
      {"prepaid share's payment and line", "SELECT count(*) FROM APDETPMB s WHERE NOT EXISTS (SELECT 1 FROM APINVPMB p WHERE p.RecordID = s.APIPID) OR NOT EXISTS (SELECT 1 FROM APDETB l WHERE l.DetailID = s.DetailID)"},
      {"order's vendor", "SELECT count(*) FROM POMASTER o WHERE NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = o.VendorID)"},
      {"order line's order", "SELECT count(*) FROM PODETAIL l WHERE NOT EXISTS (SELECT 1 FROM POMASTER o WHERE o.POID = l.POID)"},
      {"receipt's order line", "SELECT count(*) FROM POREC r WHERE NOT EXISTS (SELECT 1 FROM PODETAIL l WHERE l.DetailID = r.DetailID)"},
      {"serial's order line and number", "SELECT count(*) FROM PODETSER s WHERE NOT EXISTS (SELECT 1 FROM PODETAIL l WHERE l.DetailID = s.DetailID) OR NOT EXISTS (SELECT 1 FROM INSERIAL n WHERE n.SerialID = s.SerialID AND n.SerialNo = s.SerialNo)"},
      {"budget line's job", "SELECT count(*) FROM JCCOST c WHERE NOT EXISTS (SELECT 1 FROM JCHEADER j WHERE j.JobID = c.JobID)"},
      {"subcontract line's subcontractor", "SELECT count(*) FROM JCCOST c WHERE c.VendorNo <> 0 AND NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = c.VendorNo)"},
      {"change order line's header and budget line", "SELECT count(*) FROM JCCOD d WHERE NOT EXISTS (SELECT 1 FROM JCCOH h WHERE h.COID = d.COID AND h.JobID = d.JobID) OR NOT EXISTS (SELECT 1 FROM JCCOST c WHERE c.JobID = d.JobID AND c.EntryMask = d.CostCode)"},
      {"job manager's job and employee", "SELECT count(*) FROM JCMANAGER m WHERE NOT EXISTS (SELECT 1 FROM JCHEADER j WHERE j.JobID = m.JobID) OR NOT EXISTS (SELECT 1 FROM PREMP e WHERE e.EmployeeID = m.EmployeeID)"},
      {"vendor rows' vendor", "SELECT (SELECT count(*) FROM EXPIRE x WHERE NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = x.VendorID)) + (SELECT count(*) FROM CONTACT x WHERE NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = x.VendorID)) + (SELECT count(*) FROM PHONE x WHERE NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = x.VendorID)) + (SELECT count(*) FROM APHIST x WHERE NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = x.VendorID)) + (SELECT count(*) FROM PRDDEP x WHERE NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = x.VendorID))"},
      {"note's vendor, job or invoice", "SELECT count(*) FROM NOTES n WHERE n.VendorID <> 0 AND NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = n.VendorID) OR n.JobID <> '' AND NOT EXISTS (SELECT 1 FROM JCHEADER j WHERE j.JobID = n.JobID) OR n.FileName = 'APInvB' AND NOT EXISTS (SELECT 1 FROM APINVB i WHERE CAST(i.InvoiceID AS TEXT) = n.EntityID)"},
      {"attachment's vendor", "SELECT count(*) FROM IMAGES x WHERE x.Type = 'APVendor' AND NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = x.NumericID)"},
      {"remit-to's vendor", "SELECT count(*) FROM ARSHIPTO s WHERE s.VendorID <> 0 AND NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = s.VendorID)"},
      {"receivable's customer", "SELECT count(*) FROM ARINV a WHERE NOT EXISTS (SELECT 1 FROM ARCUST c WHERE c.CustomerID = a.CustomerID)"},
      {"value list's format", "SELECT count(*) FROM LIMLIST l WHERE NOT (l.LimitFile = 'APLimits' AND EXISTS (SELECT 1 FROM APLIMITS f WHERE f.LimitID = l.LimitID) OR l.LimitFile = 'POLimits' AND EXISTS (SELECT 1 FROM POLIMITS f WHERE f.LimitID = l.LimitID) OR l.LimitFile = 'GLLimits' AND EXISTS (SELECT 1 FROM GLLIMITS f WHERE f.LimitID = l.LimitID))"},
      {"listed vendor and job", "SELECT count(*) FROM LIMLIST l WHERE l.LimitType = 'VendorID' AND NOT EXISTS (SELECT 1 FROM APVENDOR v WHERE v.VendorID = l.NumericValue) OR l.LimitType = 'JobID' AND NOT EXISTS (SELECT 1 FROM JCHEADER j WHERE j.JobID = l.StringValue)"},
      {"favourite's format and user", "SELECT count(*) FROM MEMLIMIT m WHERE NOT EXISTS (SELECT 1 FROM USERFILE u WHERE u.UserID = m.UserID) OR NOT (m.LimitFile = 'APLimits' AND EXISTS (SELECT 1 FROM APLIMITS f WHERE f.LimitID = m.LimitID) OR m.LimitFile = 'POLimits' AND EXISTS (SELECT 1 FROM POLIMITS f WHERE f.LimitID = m.LimitID) OR m.LimitFile = 'GLLimits' AND EXISTS (SELECT 1 FROM GLLIMITS f WHERE f.LimitID = m.LimitID))"},
  };
  // EXPECT lets the loop run on, so one run lists every broken reference by its title.
  for (const auto& [what, sql] : orphans) EXPECT_EQ(d.count(sql), 0) << what;
  // The attachments' files are there, as the attachments folder keeps them.
  Db& dd = d;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(dd.db, "SELECT RecordID, FileName FROM IMAGES", -1, &st, nullptr);
  int files = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    // An attachment is kept as attachments/<RecordID>/<FileName>, so two records may use the same
    // file name without clashing.
    const fs::path f = folder / "attachments" / std::to_string(sqlite3_column_int64(st, 0)) /
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    EXPECT_TRUE(fs::is_regular_file(f)) << f;
    std::ifstream in(f, std::ios::binary);
    // Starts as four zero bytes, so a missing or shorter file leaves zeros in it and matches
    // neither signature below.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    // The first four bytes of a PDF and of a PNG file. This looks at the content, so a file with
    // the right ending but other bytes fails.
    EXPECT_TRUE(head == "%PDF" || head == "\x89PNG") << f;
    ++files;
  }
  sqlite3_finalize(st);
  // Keeps the loop from passing on an empty IMAGES table, where it would check nothing.
  EXPECT_GE(files, 3);
}

TEST_F(DemoWhole, EachParticularCaseIsThere) {
  const fs::path folder = make("demo", 5);
  Db d(folder);
  // The SQL is a std::string here because the certificate queries have the as_of day built in.
  // With D for that day, expired means before D, and "within 30 days" runs from D to D + 30, both
  // ends included. Where one case needs several things at once, their counts are multiplied: 2 * 3
  // is above 0, but 2 * 0 is not. The query for doubled invoices joins APINVB with itself, and
  // a.InvoiceID < b.InvoiceID keeps an invoice from matching itself and counts each pair once.
  const std::pair<const char*, std::string> cases[] = {
      {"monthly repeating batch with an invoice", "SELECT count(*) FROM APBATCH b WHERE b.REPEATING = 1 AND b.FREQUENCYTYPE = 1 AND b.FREQUENCY2 = 1 AND EXISTS (SELECT 1 FROM APINVB i WHERE i.BatchNo = CAST(b.BatchID AS TEXT))"},
      {"clerk's batch, security 1", "SELECT count(*) FROM APBATCH WHERE UserID = 'CLK' AND SECURE = 1"},
      {"clerk's batch, security 2", "SELECT count(*) FROM APBATCH WHERE UserID = 'CLK' AND SECURE = 2"},
      {"hand-check prepaid invoice paid in full", "SELECT count(*) FROM APINVB i JOIN APINVPMB p ON p.InvoiceID = i.InvoiceID WHERE i.Prepaid = 1 AND p.HandCheck = 1 AND p.AmountPaid = i.ApprovedAmount AND p.AmountPaid = (SELECT sum(s.AmountPaid) FROM APDETPMB s WHERE s.APIPID = p.RecordID)"},
      {"credit-card prepaid invoice on the card account", "SELECT count(*) FROM APINVB i JOIN APINVPMB p ON p.InvoiceID = i.InvoiceID WHERE i.Prepaid = 2 AND i.CheckingAccount = '2100' AND p.CheckingAccount = '2100' AND p.AmountPaid = (SELECT sum(s.AmountPaid) FROM APDETPMB s WHERE s.APIPID = p.RecordID)"},
      {"printed instant check", "SELECT count(*) FROM APINVB WHERE Prepaid = 1 AND ChecksPrinted > 0"},
      {"unit-price billing invoice", "SELECT count(*) FROM APINVB i WHERE i.UPBINVOICEID <> 0 AND EXISTS (SELECT 1 FROM APDETB l WHERE l.InvoiceID = i.InvoiceID AND l.Quantity > 10000)"},
      {"invoice note", "SELECT count(*) FROM NOTES WHERE FileName = 'APInvB'"},
      {"certificate expired", "SELECT count(*) FROM EXPIRE WHERE ExpireDate < " + std::to_string(options(5).as_of)},
      {"certificate expiring within 30 days", "SELECT count(*) FROM EXPIRE WHERE ExpireDate >= " + std::to_string(options(5).as_of) + " AND ExpireDate <= " + std::to_string(options(5).as_of + 30)},
      {"subcontractor preferring subcontract invoices", "SELECT count(*) FROM APVENDOR WHERE DefaultInvoiceType = 2 AND Type = 'S' AND Active = 1"},
      {"vendor note flagged A", "SELECT count(*) FROM NOTES WHERE VendorID <> 0 AND RemindFlags LIKE '%A%'"},
      {"job note flagged A", "SELECT count(*) FROM NOTES WHERE JobID <> '' AND RemindFlags LIKE '%A%'"},
      {"inactive job, not closed", "SELECT count(*) FROM JCHEADER WHERE Active = 0 AND Closed = 0"},
      {"closed job", "SELECT count(*) FROM JCHEADER WHERE Closed = 1"},
      {"budget line with 100.00 left", "SELECT count(*) FROM JCCOST WHERE CurrentBudget - CostToDate - CommittedCost = 10000"},
      {"equipment line", "SELECT count(*) FROM APDETB WHERE DetailType = 'Equipment'"},
      {"inventory line", "SELECT count(*) FROM APDETB WHERE DetailType = 'Inventory'"},
      {"use-tax line", "SELECT count(*) FROM APDETB l JOIN APINVB i ON i.InvoiceID = l.InvoiceID WHERE l.UseTax > 0 AND i.USETAX = (SELECT sum(UseTax) FROM APDETB x WHERE x.InvoiceID = i.InvoiceID)"},
      {"new invoices ask to reconcile", "SELECT count(*) FROM SYSTEMS WHERE AskPOReconcile NOT IN ('A', 'N')"},
      {"user-defined captions of vendors and jobs", "SELECT count(*) FROM USERDEF WHERE File IN ('APVendor', 'JCHeader') AND U1 <> ''"},
      {"vendors with user-defined values", "SELECT count(*) FROM APVENDOR WHERE UD1 <> '' AND UD2 <> ''"},
      {"vendor list format with a vendor list", "SELECT count(*) FROM APLIMITS f WHERE f.Report = 'Vendor List' AND f.SelectedVendors = 2 AND EXISTS (SELECT 1 FROM LIMLIST l WHERE l.LimitFile = 'APLimits' AND l.LimitID = f.LimitID AND l.LimitType = 'VendorID')"},
      {"format with a job list", "SELECT count(*) FROM LIMLIST WHERE LimitType = 'JobID'"},
      {"user-defined tests", "SELECT count(*) FROM LIMLIST WHERE LimitType IN ('APVendorUD', 'JCHeaderUD') AND NumericValue BETWEEN 1 AND 15"},
      {"locked format", "SELECT (SELECT count(*) FROM APLIMITS WHERE Locked = 1) * (SELECT count(*) FROM GLLIMITS WHERE Locked = 1)"},
      {"favourite", "SELECT count(*) FROM MEMLIMIT"},
      {"check register formats", "SELECT count(*) FROM GLLIMITS WHERE Report = 'AP Check Register'"},
      {"purchase order listing formats and printing limits", "SELECT (SELECT count(*) FROM POLIMITS WHERE Report = 'PO Listing') * (SELECT count(*) FROM POLIMITS WHERE Report = 'Generate POs')"},
      {"import sources and the check export", "SELECT (SELECT count(*) FROM JCLIMITS WHERE Report = 'AP Invoice Import') * (SELECT count(*) FROM JCLIMITS WHERE Report = 'PO Import') * (SELECT count(*) FROM JCLIMITS WHERE Report = 'AP Check Export' AND ReportTitle = 'AP Check Export')"},
      {"purchase order import sources of each format and file type, and one of order lines", "SELECT (SELECT count(*) FROM JCLIMITS WHERE Report = 'PO Import' AND PrintOrder = 'C' AND Skip = 1 AND ChangeOrderDetail = 0 AND NameFrom <> '') * (SELECT count(*) FROM JCLIMITS WHERE Report = 'PO Import' AND PrintOrder = 'T' AND Skip = 0 AND NameTo <> '') * (SELECT count(*) FROM JCLIMITS WHERE Report = 'PO Import' AND PrintOrder = 'F' AND Skip = 2) * (SELECT count(*) FROM JCLIMITS WHERE Report = 'PO Import' AND ChangeOrderDetail = 1)"},
      {"report font Courier New 10", "SELECT count(*) FROM USERFILE WHERE ReportFontName = 'Courier New' AND ReportFontSize = 10"},
      {"vendor classifications", "SELECT count(*) FROM DROPLIST WHERE FieldName = 'APV Classification'"},
      {"EFT vendor pre-noted", "SELECT count(*) FROM PRDDEP WHERE VendorID <> 0 AND PreNoteStatus <> 0"},
      {"EFT vendor not yet pre-noted", "SELECT count(*) FROM PRDDEP WHERE VendorID <> 0 AND PreNoteStatus = 0"},
      {"receipt against a packing slip", "SELECT count(*) FROM POREC WHERE LinkType = 'P' AND InvoiceID = 0 AND QtyReceived > 0"},
      {"serial numbers of a received line", "SELECT count(*) FROM PODETSER"},
      {"order reconciled in full with lines billed for less than ordered", "SELECT count(*) FROM POMASTER m WHERE m.Reconciled = 2 AND m.SubCommitment = 0 AND m.AmountReconciled < m.POAmount AND EXISTS (SELECT 1 FROM PODETAIL l WHERE l.POID = m.POID AND l.Reconciliation = 2 AND l.QtyInvoiced < l.QtyOrdered)"},
      {"order partly invoiced", "SELECT count(*) FROM POMASTER WHERE Reconciled = 1 AND SubCommitment = 0 AND AmountReconciled > 0 AND AmountReconciled < POAmount"},
      {"unsigned contracts warned about, in both settings", "SELECT count(*) FROM SYSTEMS WHERE WarnUnsignedContract = 1 AND UnsignedContractWarning = 1"},
      {"receivable invoices", "SELECT count(*) FROM ARINV"},
      {"held invoices with and without a reason", "SELECT (SELECT count(*) FROM APINVB WHERE HoldPayment = 1 AND HoldReason <> '') * (SELECT count(*) FROM APINVB WHERE HoldPayment = 1 AND HoldReason = '')"},
      {"subcontract invoice with a backcharge", "SELECT count(*) FROM APINVB WHERE Type = 'S' AND BackCharged > 0"},
      {"one vendor's invoices with the same number and amount in a batch", "SELECT count(*) FROM APINVB a JOIN APINVB b ON a.VendorID = b.VendorID AND a.InvoiceNo = b.InvoiceNo AND a.ApprovedAmount = b.ApprovedAmount AND a.BatchNo = b.BatchNo AND a.InvoiceID < b.InvoiceID"},
      {"line charged to a change order line", "SELECT count(*) FROM APDETB l JOIN JCCOD d ON d.CODID = l.ChangeOrderID WHERE l.ChangeOrder = d.CONumber AND l.JobID = d.JobID AND l.CostCode = d.CostCode"},
  };
  // At least one row is enough, so the demo may hold more of a case than the queries ask for.
  for (const auto& [what, sql] : cases) EXPECT_GT(d.count(sql), 0) << what;
  // Every purchase order import source names files the company's import folder holds, and
  // the built-in source is there once, reading the export layout.
  {
    sqlite3_stmt* st = nullptr;
    // ASSERT ends the test here on an error, as there would be no statement for the loop below to
    // step through.
    ASSERT_EQ(sqlite3_prepare_v2(d.db, "SELECT NameFrom, NameTo FROM JCLIMITS WHERE Report = 'PO Import'", -1, &st, nullptr),
              SQLITE_OK);
    int files = 0;
    // The two columns of each row, NameFrom and NameTo, are treated alike. A source that uses only
    // one file leaves the other name empty, and that one is passed over.
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int k = 0; k < 2; ++k) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, k));
        if (name.empty()) continue;
        ++files;
        // Names are kept relative to the company folder. This check matters for the next one too:
        // joining a path with an absolute name would drop the folder and look elsewhere on the
        // disk.
        EXPECT_TRUE(name.starts_with("import/")) << name;
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
      }
    sqlite3_finalize(st);
    // The number of names over all purchase order sources, not of sources: one that fills both
    // columns counts twice. Adding a source that names a file means raising this number.
    EXPECT_EQ(files, 5);
    // The title is compared as a whole, and its leading asterisk is an ordinary character to SQL's
    // "=". Only the start of FieldMap is tested, so fields added after that prefix do not break
    // the check.
    EXPECT_EQ(d.count("SELECT count(*) FROM JCLIMITS WHERE Report = 'PO Import' AND ReportTitle = '*Purchase Orders "
                      "Exported from Kelvora' AND Skip = 1 AND FieldMap LIKE 'R100VI00%' AND JobTo = 'MM/DD/YYYY'"),
              1);
  }
  // Every commitment stays within its budget line's current contract.
  EXPECT_EQ(d.count("SELECT count(*) FROM POMASTER m JOIN JCCOST c ON c.JobID = m.DefaultJob AND c.EntryMask = "
                    "m.InvoiceNumber WHERE m.SubCommitment = 1 AND m.POAmount > c.CurrentBudget"),
            0);
  // The same join without the comparison of amounts. It shows that commitments do find their
  // budget lines through DefaultJob and InvoiceNumber; otherwise the 0 above could come from a
  // join that matches nothing.
  EXPECT_GT(d.count("SELECT count(*) FROM POMASTER m JOIN JCCOST c ON c.JobID = m.DefaultJob AND c.EntryMask = "
                    "m.InvoiceNumber WHERE m.SubCommitment = 1"),
            0);
  // Invoice import sources of each format and file type, their files in import/; one holds
  // the lines the import rejects.
  for (const char* format : {"C", "T", "F"})
    EXPECT_GT(d.count(std::string("SELECT count(*) FROM JCLIMITS WHERE Report = 'AP Invoice Import' AND PrintOrder = '") +
                      format + "' AND NameFrom LIKE 'import/%'"),
              0)
        << format;
  // The file type is held in Skip as 0, 1 or 2, and the format in PrintOrder. Formats and types
  // are checked apart, so not every pairing of the two has to exist.
  for (int type : {0, 1, 2})
    EXPECT_GT(d.count("SELECT count(*) FROM JCLIMITS WHERE Report = 'AP Invoice Import' AND Skip = " +
                      std::to_string(type) + " AND NameFrom LIKE 'import/%'"),
              0)
        << type;
  // Exactly one source has a second file, named in NameTo. The headers and lines files looked for
  // below are named by constants shared with the code that makes the imports.
  EXPECT_EQ(d.count("SELECT count(*) FROM JCLIMITS WHERE Report = 'AP Invoice Import' AND Skip = 0 AND NameTo LIKE "
                    "'import/%'"),
            1);
  for (const char* file : {demo::DemoTwoFileHeaders, demo::DemoTwoFileLines, "import/equipment-rental.txt",
                           "import/fixed-invoices.txt", "import/rejected-lines.csv"})
    EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
  // The title is placed between single quotes in the SQL, so DemoRejectedSource must not contain
  // an apostrophe.
  EXPECT_EQ(d.count("SELECT count(*) FROM JCLIMITS WHERE Report = 'AP Invoice Import' AND ReportTitle = '" +
                    std::string(demo::DemoRejectedSource) + "'"),
            1);
  // Every report family of the vendor formats has a format.
  for (const char* family : {"Vendor List", "Invoice Proof Listing", "Posted Invoice Analysis", "Open As Of",
                             "Subcontract Report", "Tax Report", "1099 Limits", "Payment Selection", "Lien Waivers"})
    EXPECT_GT(d.count(std::string("SELECT count(*) FROM APLIMITS WHERE Report = '") + family + "'"), 0) << family;
  // The vendor-list formats print: every report code and label stock has one.
  for (const char* code : {"Na", "Ph", "Ad", "De"})
    EXPECT_GT(d.count(std::string("SELECT count(*) FROM APLIMITS WHERE Report = 'Vendor List' AND ReportFormat = '") +
                      code + "'"),
              0)
        << code;
  // Unlike the codes above, each label stock must have exactly one format, all under the report
  // code 'Ma'. A second format for the same stock would fail here.
  for (const char* stock : {"5160", "5161", "5366", "5385"})
    EXPECT_EQ(d.count(std::string("SELECT count(*) FROM APLIMITS WHERE Report = 'Vendor List' AND ReportFormat = 'Ma' "
                                  "AND LabelFormat = '") +
                      stock + "'"),
              1)
        << stock;
  // 'St' is a report code of the posted invoice analysis; the vendor list must have no format with
  // it.
  EXPECT_EQ(d.count("SELECT count(*) FROM APLIMITS WHERE Report = 'Vendor List' AND ReportFormat = 'St'"), 0);
  // Exactly one, so giving the clerk a second favourite of this name breaks the check.
  EXPECT_EQ(d.count("SELECT count(*) FROM MEMLIMIT WHERE ReportName = 'A/P Vendor Listing' AND UserID = 'CLK'"), 1);
  // The posted invoice analysis prints and lists every report code; the standard format is
  // followed by the cash projection; the favourites carry the family's name; the limited
  // project manager (on file) has a format and a favourite of her own.
  for (const char* code : {"St", "Su", "De", "Ag", "To", "Co"})
    EXPECT_GT(d.count(std::string("SELECT count(*) FROM APLIMITS WHERE Report = 'Posted Invoice Analysis' AND "
                                  "ReportFormat = '") +
                      code + "' AND InvoicePrintOrder = 'P' AND JobNonJob = 'B' AND CostCodeTo = 'A'"),
              0)
        << code;
  // One standard format, and no more, has VendorsWithNoInvoices set; this is the check for the
  // cash projection.
  EXPECT_EQ(d.count("SELECT count(*) FROM APLIMITS WHERE Report = 'Posted Invoice Analysis' AND ReportFormat = 'St' "
                    "AND VendorsWithNoInvoices = 1"),
            1);
  // Counts favourites with any other name, so it would be 0 with no favourites at all. The check
  // after it makes sure there is at least one.
  EXPECT_EQ(d.count("SELECT count(*) FROM MEMLIMIT m JOIN APLIMITS a ON a.LimitID = m.LimitID WHERE "
                    "a.Report = 'Posted Invoice Analysis' AND m.ReportName <> 'A/P Posted Invoice Analysis'"),
            0);
  // substr counts from 1, so this reads the twelfth character of AccessFlags. The flags are those
  // of the user the format belongs to, found through a.UserID, while the favourite is picked by
  // its own m.UserID.
  EXPECT_EQ(d.count("SELECT count(*) FROM MEMLIMIT m JOIN APLIMITS a ON a.LimitID = m.LimitID JOIN USERFILE u ON "
                    "u.UserID = a.UserID WHERE a.Report = 'Posted Invoice Analysis' AND m.UserID = 'PMG' AND "
                    "substr(u.AccessFlags, 12, 1) = '0'"),
            1);

  // The 1099 payees of the year: each type, their years paid as their invoices, one a cent
  // below the minimum, a DBA, a "Last;First" name with an SSN-form id and a foreign address.
  const std::string year = std::to_string(klv::rt::year(options(5).as_of));
  // A subquery with its own parentheses, so it can be put straight after IN. It picks the payees
  // by their exact names; renaming a vendor in the demo company means changing it here too, or the
  // count of 6 below falls short.
  const std::string payees =
      "(SELECT VendorID FROM APVENDOR WHERE VendorName IN ('Northgate Concrete Finishing', 'Alvarez;Marco', "
      "'Summit Equipment Finance', 'Ridgeline Holdings', 'Juniper Tile Works', 'Maple Leaf Survey Ltd.'))";
  // Each Print1099 type from 1 to 4 needs a payee with a history row for the year, so a payee
  // without one does not cover its type.
  for (int type = 1; type <= 4; ++type)
    EXPECT_GT(d.count("SELECT count(*) FROM APVENDOR v JOIN APHIST h ON h.VendorID = v.VendorID WHERE v.VendorID IN " + payees +
                      " AND v.Print1099 = " + std::to_string(type) + " AND h.Year = " + year),
              0)
        << type;
  // A cent below the minimum (amounts are kept in cents).
  EXPECT_EQ(d.count("SELECT MinimumAmount1099 FROM SYSTEMS") -
                d.count("SELECT h.Amount FROM APHIST h JOIN APVENDOR v ON v.VendorID = h.VendorID WHERE "
                        "v.VendorName = 'Juniper Tile Works' AND h.Year = " + year),
            1);
  // All six payees must be there and each must agree. The payments are summed without regard to
  // their date, so a payment to one of them from another year would break the match with the one
  // year's history. A payee without payments has a NULL sum, which equals nothing and so is not
  // counted.
  EXPECT_EQ(d.count("SELECT count(*) FROM APVENDOR v WHERE v.VendorID IN " + payees + " AND (SELECT sum(p.AmountPaid) FROM "
                    "APINVPMT p WHERE p.VendorID = v.VendorID) = (SELECT h.Amount FROM APHIST h WHERE h.VendorID = "
                    "v.VendorID AND h.Year = " + year + ")"),
            6);
  // Both conditions are on one row: a single payee has the DBA and the foreign address.
  EXPECT_EQ(d.count("SELECT count(*) FROM APVENDOR WHERE VendorID IN " + payees + " AND DBA = 1 AND Country = 'Canada'"), 1);
  // In LIKE each underscore stands for exactly one character, so the id must be eleven characters
  // long with hyphens after the third and the sixth, grouped 3-2-4.
  EXPECT_EQ(d.count("SELECT count(*) FROM APVENDOR WHERE VendorID IN " + payees + " AND VendorName LIKE '%;%' AND "
                    "FederalID LIKE '___-__-____'"),
            1);

  // The report colours and footer reach the globals when the company opens.
  open_company(folder);
  // These globals are filled when the company is opened, so they can only be checked after
  // open_company. The company stays open at the end of the test, and TearDown closes it.
  EXPECT_EQ(REPORTTITLECOLOR, 0x800000);
  EXPECT_EQ(REPORTFOOTERMESSAGE.clipped(), "Harbor Ridge Builders - internal use");
}

TEST_F(DemoWhole, CanadaHasProvincesGstAndPstThatAddUp) {
  // The shared settings with only the country changed. The company is made directly and not
  // through make, which takes no country and closes the company before COUNTRY could be read.
  demo::DemoOptions o = options(4);
  o.country = "Canada";
  demo::create_demo_company(root / "ca", o);
  EXPECT_EQ(COUNTRY.clipped(), "Canada");
  // COUNTRY was read while the company was open; from here on only the database is looked at.
  close_company();
  Db d(root / "ca");
  // The tax checks allow for rounding to the cent and stay in whole numbers. Half a cent of GST
  // times 20 is 10, the margin allowed: on 12345 cents the GST is 617, 617 * 20 = 12340 is 5 away
  // and passes, while 618 gives 12360, 15 away, and is counted. For PST at 7 % both sides are
  // scaled by 100, so the margin is 50: 864 gives 86400 against 86415, 15 away, while 865 is 85
  // away.
  const std::pair<const char*, const char*> none[] = {
      {"vendor outside the provinces", "SELECT count(*) FROM APVENDOR WHERE Country <> 'Canada' OR State NOT IN ('BC', 'AB', 'ON', 'MB', 'SK')"},
      {"tax other than 5 % GST", "SELECT count(*) FROM APDETAIL WHERE TaxAmount <> 0 AND abs(TaxAmount * 20 - Amount) > 10"},
      {"PST other than 7 % or outside BC", "SELECT count(*) FROM APDETAIL l WHERE l.PSTAmount <> 0 AND (abs(l.PSTAmount * 100 - l.Amount * 7) > 50 OR NOT EXISTS (SELECT 1 FROM JCHEADER j WHERE j.JobID = l.JobID AND j.State = 'BC'))"},
      {"line total apart from amount, GST and PST", "SELECT count(*) FROM APDETAIL WHERE TotalAmount <> Amount + TaxAmount + PSTAmount"},
      {"invoice apart from its lines", "SELECT count(*) FROM APINV i WHERE ApprovedAmount <> (SELECT sum(TotalAmount) FROM APDETAIL l WHERE l.InvoiceID = i.InvoiceID) OR PSTAmount <> (SELECT sum(PSTAmount) FROM APDETAIL l WHERE l.InvoiceID = i.InvoiceID)"},
      {"unposted invoice apart from its lines", "SELECT count(*) FROM APINVB i WHERE ApprovedAmount <> (SELECT sum(TotalAmount) FROM APDETB l WHERE l.InvoiceID = i.InvoiceID) OR PSTAMOUNT <> (SELECT sum(PSTAmount) FROM APDETB l WHERE l.InvoiceID = i.InvoiceID)"},
      {"unposted line total apart from amount, GST and PST", "SELECT count(*) FROM APDETB WHERE TotalAmount <> Amount + TaxAmount + PSTAmount"},
      {"unposted PST outside BC", "SELECT count(*) FROM APDETB l WHERE l.PSTAmount <> 0 AND NOT EXISTS (SELECT 1 FROM JCHEADER j WHERE j.JobID = l.JobID AND j.State = 'BC')"},
      {"payment shares apart from the cash", "SELECT count(*) FROM APINVPMT p WHERE AmountPaid + RetentionPaid <> (SELECT sum(AmountPaid) FROM APDETPMT s WHERE s.APIPID = p.RecordID)"},
  };
  for (const auto& [what, sql] : none) EXPECT_EQ(d.count(sql), 0) << what;
  // The PST queries above look only at lines that have PST, so they would find nothing wrong in a
  // company without any. This and the next check make sure that there is some, on lines and on
  // invoices.
  EXPECT_GT(d.count("SELECT count(*) FROM APDETAIL WHERE PSTAmount <> 0"), 0);
  EXPECT_GT(d.count("SELECT count(*) FROM APINV WHERE PSTAmount <> 0 AND PSTProvince = 'BC'"), 0);
  EXPECT_EQ(d.count("SELECT count(*) FROM SYSTEMS WHERE UseGSTPST = 1 AND State = 'BC'"), 1);
  EXPECT_EQ(d.count("SELECT count(*) FROM SYSTEMS WHERE VATAbbreviation = 'GST' AND VATaxPercent = 5"), 1);
  // The GST/PST report's cases: the GST paid is on the posted invoices; receivables under
  // the plain GST code, British Columbia's PST code, a code outside Canada and no code.
  EXPECT_EQ(d.count("SELECT count(*) FROM APINV WHERE VATaxAmount <> Tax OR (Tax <> 0 AND PSTProvince <> 'BC')"), 0);
  // Without an invoice that carries GST, the comparison above would hold by setting zero against
  // zero.
  EXPECT_GT(d.count("SELECT count(*) FROM APINV WHERE VATaxAmount <> 0"), 0);
  // The last code is the empty string: a receivable without a tax code has to store '' and not
  // NULL, as NULL would not match this comparison.
  for (const char* code : {"GST", "PST-BC", "NY", ""})
    EXPECT_GT(d.count(std::string("SELECT count(*) FROM ARINV WHERE TaxCode = '") + code + "'"), 0) << code;
  // The code outside Canada still has GSTPST set, so its State is what tells it from a Canadian
  // one.
  EXPECT_EQ(d.count("SELECT count(*) FROM ARTCODE WHERE TaxCode = 'NY' AND State = 'NY' AND GSTPST = 1"), 1);
}

}  // namespace
