// The demo's purchase order import sources and their files: the rows of JCLIMITS and the
// text files in the company's import folder, laid out as each source's map says, with the
// demo's suppliers, job 900001 and its budget lines.
#include "klvdata/demo/demo_po_imports.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"

namespace klvdata::demo {

// Named apart from the other demo files' helpers, which a unity build puts beside these.
namespace po_import_files {
namespace {

namespace fs = std::filesystem;

// The built-in source reads the purchase order export: its title and map.
constexpr const char* kBuiltInTitle = "*Purchase Orders Exported from Kelvora";
constexpr const char* kBuiltInMap =
    "R100VI00PB00PD00PN00D100D200D300D400PT00TR00TA00PA00SN00S100S200SY00SS00SZ00SO00VA00SI00FO00TM00"
    "####R200TF00TX00II00DE00QO00UP00UN00AM00DT00AC00JB00CC00EQ00CT00D100D200D300";
constexpr const char* kJob = "900001";

void must(int rc, klv::db::File& f, const char* what) {
  if (rc != 0) throw std::runtime_error(std::string("Demo company: cannot ") + what + " " + f.label() + ": " + f.error());
}

void write_text(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (fd < 0) throw std::runtime_error("Demo company: cannot write " + path.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("Demo company: cannot write " + path.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) throw std::runtime_error("Demo company: cannot write " + path.string());
}

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string date_text(klv::rt::Date d) {
  return two(klv::rt::month(d)) + "/" + two(klv::rt::day(d)) + "/" + std::to_string(klv::rt::year(d));
}

std::string q(const std::string& s) { return "\"" + s + "\""; }

// A text in a fixed-position column of `width`.
std::string cell(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

struct Context {
  klv::rt::Date today = 0;
  std::string supplier1, supplier2;  // the first two active suppliers
  std::string taken_number;          // a purchase order number the demo has
};

// An H record of the export layout: vendor, number, issue date and the order's amounts.
std::string order_record(const Context& c, const std::string& vendor, const std::string& number,
                         const std::string& issue, const std::string& pre_tax, const std::string& rate,
                         const std::string& tax, const std::string& total) {
  return "H," + vendor + ",\"Alex Morgan\"," + date_text(c.today - 2) + "," + q(number) + "," + issue + ",," +
         date_text(c.today + 7) + ",," + pre_tax + "," + rate + "," + tax + "," + total +
         ",\"Harbor Ridge Shop Expansion\",\"2200 Industrial Way\",\"\",\"\",\"\",\"\",\"\",\"Truck\","
         "\"Call the site super 30 minutes ahead\",\"Job site\",\"Net 30\"\n";
}

// A D record of the export layout.
std::string line_record(const std::string& description, const std::string& qty, const std::string& price,
                        const std::string& unit, const std::string& amount, const std::string& type,
                        const std::string& account, const std::string& job, const std::string& code) {
  return "D,0,\"\",\"\"," + q(description) + "," + qty + "," + price + "," + q(unit) + "," + amount + "," + q(type) +
         "," + q(account) + "," + q(job) + "," + q(code) + ",\"\",\"\",,,\n";
}

std::string text_record(const std::string& text) {
  return "D,1," + q(text) + ",\"\",\"\",0,0,\"\",0,\"\",\"\",\"\",\"\",\"\",\"\",,,\n";
}

// The built-in source's file: two good orders, then one order for each kind of bad line
// (each left out whole), and an order whose number the demo has.
std::string export_file(const Context& c) {
  const std::string issue = date_text(c.today - 1);
  const std::string gravel = line_record("Drain rock, 3/4 in.", "2", "40", "TN", "80", "Job", "5100", kJob, "03300M");
  std::string f;
  f += order_record(c, c.supplier1, "IMP-2001", issue, "650", "0", "0", "650");
  f += line_record("Concrete forms, 2x10 x 12 ft", "40", "12.5", "EA", "500", "Job", "5100", kJob, "03300M");
  f += line_record("Safety signage", "10", "15", "EA", "150", "Job", "5100", kJob, "01000L");
  f += text_record("Deliver to the north gate between 7:00 and 3:30.");
  f += order_record(c, c.supplier2, "IMP-2002", issue, "100", "8.25", "8.25", "108.25");
  f += line_record("Shop rags, 25 lb box", "5", "20", "BX", "100", "G/L Account", "5100", "", "");
  // A day that does not exist.
  f += order_record(c, c.supplier1, "IMP-2003", "02/30/2026", "80", "0", "0", "80") + gravel;
  // An amount with a letter in it.
  f += order_record(c, c.supplier1, "IMP-2004", issue, "80", "0", "12.3x", "80") + gravel;
  // A vendor id that is not a number.
  f += order_record(c, "x7", "IMP-2005", issue, "80", "0", "0", "80") + gravel;
  // Text past the map's last column.
  std::string extra = order_record(c, c.supplier1, "IMP-2006", issue, "80", "0", "0", "80");
  extra.insert(extra.size() - 1, ",\"Leftover column\"");
  f += extra + gravel;
  // A control character in a description.
  f += order_record(c, c.supplier1, "IMP-2007", issue, "80", "0", "0", "80");
  f += line_record("Drain rock,\x01 3/4 in.", "2", "40", "TN", "80", "Job", "5100", kJob, "03300M");
  // A line too long to read.
  f += order_record(c, c.supplier1, "IMP-2008", issue, "80", "0", "0", "80");
  f += text_record(std::string(70000, 'x'));
  // A vendor the company does not have.
  f += order_record(c, "99999", "IMP-2009", issue, "80", "0", "0", "80") + gravel;
  // An account the company does not have.
  f += order_record(c, c.supplier2, "IMP-2010", issue, "80", "0", "0", "80");
  f += line_record("Shop rags, 25 lb box", "4", "20", "BX", "80", "G/L Account", "9999", "", "");
  // A number already in use.
  f += order_record(c, c.supplier1, c.taken_number, issue, "80", "0", "0", "80") + gravel;
  return f;
}

void source(const std::string& title, const char* format, int file_type, const std::string& map,
            const std::string& name_from, const std::string& name_to, klv::rt::Date today, bool titles = false,
            int line_import = 0) {
  JCL.Report = "PO Import";
  JCL.ReportTitle = title;
  JCL.PrintOrder = format;
  JCL.Skip = static_cast<klv::rt::Byte>(file_type);
  JCL.FieldMap = map;
  JCL.JobTo = "MM/DD/YYYY";
  JCL.NameFrom = name_from;
  JCL.NameTo = name_to;
  JCL.TypeB = titles ? 1 : 0;
  JCL.TypeL = titles ? 1 : 0;
  JCL.ChangeOrderDetail = static_cast<klv::rt::Byte>(line_import);
  JCL.UserID = "ADM";
  JCL.ModifyDate = today - 20;
  JCL.Orientation = "P";
}

}  // namespace

POImportDemoSummary write(klv::rt::Date today) {
  POImportDemoSummary s;
  Context c;
  c.today = today;
  APVENDOR.clear();
  if (APVENDOR.set(APVENDOR.KeyVendorID) == 0)
    while (APVENDOR.next() == 0 && c.supplier2.empty()) {
      if (APV.Active == 0 || APV.Type.clipped() == "S") continue;
      (c.supplier1.empty() ? c.supplier1 : c.supplier2) = std::to_string(APV.VendorID);
    }
  POMASTER.clear();
  if (POMASTER.set(POMASTER.KeyPOID) == 0)
    while (POMASTER.next() == 0 && c.taken_number.empty()) c.taken_number = POM.PONumber.clipped();
  // A demo too small for these sources has none.
  if (c.supplier2.empty() || c.taken_number.empty()) return s;

  const fs::path folder = fs::path(klv::rt::clip(DATAPATH.str())) / ImportFolderName;
  std::error_code ec;
  if (fs::create_directory(folder, ec))
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, ec);
  if (!fs::is_directory(folder)) throw std::runtime_error("Demo company: cannot make " + folder.string());
  const std::string in = std::string(ImportFolderName) + "/";

  // The built-in source: completed when the demo made it already.
  write_text(folder / "Purchase Orders.csv", export_file(c));
  ++s.files;
  bool found = false;
  JCLIMITS.clear();
  JCL.Report = "PO Import";
  if (JCLIMITS.set(JCLIMITS.KeyReport, JCLIMITS.KeyReport) == 0)
    while (!found && JCLIMITS.next() == 0 && JCL.Report.clipped() == "PO Import")
      found = JCL.ReportTitle.clipped() == kBuiltInTitle;
  if (!found) JCLIMITS.clear();
  source(kBuiltInTitle, "C", 1, kBuiltInMap, in + "Purchase Orders.csv", "", today);
  must(found ? JCLIMITS.put() : JCLIMITS.add(), JCLIMITS, found ? "update a row of" : "add a row to");
  ++s.sources;

  // Tab-separated, a header file and a detail file linked by the order's id, each with a
  // title line.
  const std::string issue = date_text(today - 1);
  write_text(folder / "Yard Orders Header.txt",
             "POID\tVendor\tPO Number\tIssue Date\tPre-tax\tTax\tTotal\tShip To\n"
             "1\t" + c.supplier1 + "\tIMP-3001\t" + issue + "\t200.00\t0\t200.00\tHarbor Ridge Shop Expansion\n"
             "2\t" + c.supplier2 + "\tIMP-3002\t" + issue + "\t99.99\t0\t99.99\tMain yard\n");
  write_text(folder / "Yard Orders Detail.txt",
             "POID\tItem\tDescription\tQty\tPrice\tUnit\tAmount\tType\tAccount\tJob\tCost Code\n"
             "1\t\tRebar #4, 20 ft\t20\t10\tEA\t200.00\tJob\t5100\t" + std::string(kJob) + "\t03300M\n"
             "2\t\tPallet wrap\t3\t33.33\tRL\t99.99\tG/L Account\t5100\t\t\n");
  s.files += 2;
  JCLIMITS.clear();
  must(JCLIMITS.prime_number(JCLIMITS.KeyLimitID), JCLIMITS, "number a row of");
  source("Yard orders (tab, two files)", "T", 0,
         "PO05VI06PN15D110PT12TA12PA12SN30####PO05II15DE30QO10UP10UN08AM12DT11AC12JB10CC14",
         in + "Yard Orders Header.txt", in + "Yard Orders Detail.txt", today, true);
  must(JCLIMITS.add(), JCLIMITS, "add a row to");
  ++s.sources;

  // Fixed positions, one order of one line on each line.
  auto fixed = [&](const std::string& vendor, const char* number, const char* description, const char* qty,
                   const char* price, const char* amount, const char* type, const char* job, const char* code) {
    return cell(vendor, 6) + cell(number, 15) + cell("", 15) + cell(description, 30) + cell(qty, 10) +
           cell(price, 10) + cell(amount, 12) + cell(type, 11) + cell("5100", 12) + cell(job, 10) + cell(code, 14) +
           "\n";
  };
  write_text(folder / "Catalog Orders.txt",
             fixed(c.supplier1, "IMP-4001", "Survey stakes, bundle of 50", "4", "12.50", "50.00", "Job", kJob,
                   "01000L") +
                 fixed(c.supplier2, "IMP-4002", "Nitrile gloves, case", "2", "38.00", "76.00", "G/L Account", "", ""));
  ++s.files;
  JCLIMITS.clear();
  must(JCLIMITS.prime_number(JCLIMITS.KeyLimitID), JCLIMITS, "number a row of");
  source("Catalog orders (fixed positions)", "F", 2, "VI06PN15id15de30qt10up10ta12dt11ac12jb10co14####",
         in + "Catalog Orders.txt", "", today);
  must(JCLIMITS.add(), JCLIMITS, "add a row to");
  ++s.sources;

  // Lines for the order on the order form.
  write_text(folder / "Order Lines.csv",
             "\"\",\"Anchor bolts, 1/2 in. x 10 in.\",100,1.25,\"EA\",125.00,\"Job\",\"5100\",\"" + std::string(kJob) +
                 "\",\"03300M\"\n"
                 "\"\",\"Temporary fence rental, 1 month\",1,450,\"MO\",450.00,\"Job\",\"5100\",\"" +
                 std::string(kJob) + "\",\"01000L\"\n");
  ++s.files;
  JCLIMITS.clear();
  must(JCLIMITS.prime_number(JCLIMITS.KeyLimitID), JCLIMITS, "number a row of");
  source("Order lines from the yard", "C", 2, "id15de30qt10up10un08ta12dt11ac12jb10co14####", in + "Order Lines.csv",
         "", today, false, 1);
  must(JCLIMITS.add(), JCLIMITS, "add a row to");
  ++s.sources;
  return s;
}

}  // namespace po_import_files

POImportDemoSummary write_demo_po_imports(klv::rt::Date today) { return po_import_files::write(today); }

}  // namespace klvdata::demo
