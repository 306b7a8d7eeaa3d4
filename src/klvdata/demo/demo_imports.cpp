// The demo company's invoice import sources: their JCLIMITS rows and their text files in
// the company's import/ folder, written in the layouts the sources describe, dated from the
// demo's today; and the built-in source given its layout.
#include "klvdata/demo/demo_imports.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"

namespace klvdata::demo {

// The file's own helpers, named apart from the other demo files' (the data library is
// compiled in batches of files).
namespace import_files {

// The built-in source's map: the columns of the invoice batch export's H and D lines.
constexpr const char* kBuiltInMap = "*00V00#00D00U00T00N00J00C00Q00X00S00E00R00P00A00###*00Q00U00A00J00C00E00Y00G00D00";

void must(int rc, const char* what) {
  if (rc != 0) throw std::runtime_error(std::string("Demo company: cannot ") + what + " JCLIMITS: " + JCLIMITS.error());
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, CompanyFileMode);
  bool ok = fd >= 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) throw std::runtime_error("Demo company: cannot write " + path.string());
}

// MM/DD/YYYY.
std::string mdy(klv::rt::Date d) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", static_cast<int>(klv::rt::month(d)), static_cast<int>(klv::rt::day(d)),
                static_cast<int>(klv::rt::year(d)));
  return b;
}

// A value left-aligned (or right-aligned) in a fixed-position column.
std::string cell(std::string v, std::size_t width, bool right = false) {
  if (v.size() > width) v.resize(width);
  const std::string pad(width - v.size(), ' ');
  return right ? pad + v : v + pad;
}

void source(const char* title, const char* format, int file_type, const char* map, const char* from, const char* to,
            klv::rt::Date made) {
  JCLIMITS.clear();
  must(JCLIMITS.prime_number(JCLIMITS.KeyLimitID), "number");
  JCL.Report = "AP Invoice Import";
  JCL.ReportTitle = title;
  JCL.PrintOrder = format;
  JCL.Skip = static_cast<klv::rt::Byte>(file_type);
  JCL.FieldMap = map;
  JCL.NameFrom = from;
  JCL.NameTo = to;
  JCL.JobTo = "MM/DD/YYYY";
  JCL.UserID = "ADM";
  JCL.ModifyDate = made;
  JCL.Orientation = "P";
  if (file_type == 0) JCL.TypeB = JCL.TypeL = 1;  // both files open with a title line
  if (file_type == 2) JCL.TypeE = 1;              // one invoice per row
  must(JCLIMITS.add(), "add a row to");
}

}  // namespace import_files

void write_invoice_import_sources(klv::rt::Date today, std::uint32_t vendor, std::uint32_t vendor2) {
  using namespace import_files;
  const std::filesystem::path folder = std::filesystem::path(klv::rt::clip(DATAPATH.str())) / CompanyImportName;
  std::filesystem::create_directories(folder);
  const std::string v = std::to_string(vendor), v2 = std::to_string(vendor2);
  const klv::rt::Date made = today - 30;

  // The built-in source reads the batch export's layout.
  JCLIMITS.clear();
  JCL.Report = "AP Invoice Import";
  JCL.ReportTitle = "*Invoices Exported from Kelvora";
  if (JCLIMITS.set(JCLIMITS.KeyReport, JCLIMITS.KeyReport) == 0 && JCLIMITS.next() == 0 &&
      klv::rt::clip(JCL.ReportTitle.str()) == "*Invoices Exported from Kelvora") {
    JCL.FieldMap = kBuiltInMap;
    JCL.Skip = 1;
    JCL.JobTo = "MM/DD/YYYY";
    JCL.UserID = "ADM";
    JCL.ModifyDate = made;
    JCL.Orientation = "P";
    must(JCLIMITS.put(), "change");
  }

  // Two files with title lines: three invoices, the first with tax (total = lines + tax),
  // the second a job line past its budget line's 100.00 left, the third a line on an
  // account that doesn't exist (line 5 of the line file), which drops its invoice.
  source(DemoTwoFileSource, "C", 0, "I00V00#00D00T00N00X00A00###I00Q00U00A00J00C00G00D00", DemoTwoFileHeaders,
         DemoTwoFileLines, made);
  write_text(folder / "supplier-invoices.csv",
             "Invoice ID,Vendor,Invoice Number,Date,Type,Description,Tax,Total\r\n"
             "1," + v + ",\"SUP-1001\"," + mdy(today - 6) + ",T,\"Lumber and fasteners\",8.00,108.00\r\n"
             "2," + v2 + ",\"SUP-1002\"," + mdy(today - 5) + ",T,\"Slab forming\",0,150.00\r\n"
             "3," + v + ",\"SUP-1003\"," + mdy(today - 4) + ",T,\"Site office supplies\",0,42.50\r\n");
  write_text(folder / "supplier-invoice-lines.csv",
             "Invoice ID,Quantity,Unit Cost,Amount,Job,Cost Code,Account,Description\r\n"
             "1,1,60,60,\"\",\"\",\"5100\",\"Framing lumber\"\r\n"
             "1,1,40,40,\"\",\"\",\"5100\",\"Fasteners\"\r\n"
             "2,1,150,150,\"900001\",\"01000M\",\"\",\"Form lumber, slab\"\r\n"
             "3,1,42.5,42.5,\"\",\"\",\"9999\",\"Office supplies\"\r\n");

  // Tab-delimited, one invoice per row.
  source(DemoTabSource, "T", 2, "V00#00D00T00N00G00A00###", "import/equipment-rental.txt", "", made);
  write_text(folder / "equipment-rental.txt",
             v2 + "\tRENT-2001\t" + mdy(today - 9) + "\tT\tSkid steer, one week\t6500\t875.00\r\n" + v2 +
                 "\tRENT-2002\t" + mdy(today - 2) + "\tT\tLight tower, weekend\t6500\t240.00\r\n");

  // Fixed positions, a header line followed by its lines.
  source(DemoFixedSource, "F", 1, "*01V05#10D10T01N20A10###*01A10G04D20", "import/fixed-invoices.txt", "", made);
  auto head = [&](const std::string& vendor_id, const char* number, klv::rt::Date d, const char* text, const char* total) {
    return "H" + cell(vendor_id, 5, true) + cell(number, 10) + mdy(d) + "T" + cell(text, 20) + cell(total, 10, true) +
           "\r\n";
  };
  auto line = [](const char* amount, const char* account, const char* text) {
    return "D" + cell(amount, 10, true) + cell(account, 4) + cell(text, 20) + "\r\n";
  };
  write_text(folder / "fixed-invoices.txt", head(v, "FIX-3001", today - 8, "Shop supplies", "64.20") +
                                                line("40.00", "6500", "Shop towels") +
                                                line("24.20", "6500", "Marking paint") +
                                                head(v2, "FIX-3002", today - 3, "Phone line", "58.00") +
                                                line("58.00", "6600", "Site phone, monthly"));

  // The built-in layout, one good invoice and then a line of every kind the import
  // rejects (each dropping its invoice).
  source(DemoRejectedSource, "C", 1, kBuiltInMap, "import/rejected-lines.csv", "", made);
  const std::string d = mdy(today - 7);
  auto h = [&](const std::string& vendor_id, const std::string& number, const std::string& date, const std::string& tail) {
    return "H," + vendor_id + ",\"" + number + "\"," + date + ", 0/ 0/0000,T," + tail + "\r\n";
  };
  const std::string plain = "\"Supplies\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",10";
  const std::string ten = "D,1,10,10,\"\",\"\",\"\",\"\",\"6500\",\"Supplies\r\n";
  std::string text;
  text += h(v, "REJ-01", d, plain) + ten;                                       // 1-2: kept
  text += h(v, "REJ-02", "02/30/2025", plain) + ten;                            // 3: a day that doesn't exist
  text += h(v, "REJ-03", d, "\"Supplies\",\"\",\"\",1,12.3x,0, 0/ 0/0000,0,\"\",10") + ten;  // 5: not an amount
  text += h("12x", "REJ-04", d, plain) + ten;                                   // 7: not a number
  text += h("99999", "REJ-05", d, plain) + ten;                                 // 9: no such vendor
  text += h("", "REJ-06", d, plain) + ten;                                      // 11: no vendor
  text += h(v, "REJ-07", d, plain + ",\"past the map\"") + ten;                 // 13: text past the last column
  text += h(v, "REJ-08", d, "\"Bell\x07 character\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",10") + ten;  // 15: control character
  text += h(v, "REJ-09", d, "\"Supplies\",\"NOJOB\",\"\",1,0,0, 0/ 0/0000,0,\"\",10") + ten;  // 17: no such job
  text += h(v, "REJ-10", d, plain) + "D,1,10,10,\"\",\"\",\"\",\"\",\"9999\",\"No such account\r\n";  // 20
  text += h(v, "REJ-11", d, plain) + "D,1,10,10,\"900001\",\"99999M\",\"\",\"\",\"\",\"No such cost code\r\n";  // 22
  text += h(v, "REJ-12", d, plain) + "D,1,10,10,\"\",\"\",\"NOEQUIP\",\"NOCAT\",\"\",\"No such equipment\r\n";  // 24
  text += h(v, "REJ-13", d, "\"" + std::string(70000, 'x') + "\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",10") + ten;  // 25: too long
  write_text(folder / "rejected-lines.csv", text);
}

}  // namespace klvdata::demo
