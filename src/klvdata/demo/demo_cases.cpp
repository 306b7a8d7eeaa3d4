// The demo company's particular cases, written after everything else it holds so that no
// earlier id moves: the order the cases are written in (the cases of a new demo, then the
// late ones after its posted history), the company settings the later windows look for,
// the cases' jobs, the receipts, serial numbers, classifications and receivables, and the
// small real PDF and PNG files of the attachments. The other kinds of case are in the
// files beside this one (demo_cases_writer.hpp lists them).
#include "klvdata/demo/demo_cases_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace klvdata::demo {

namespace cases {

void must(int rc, klv::db::File& f, const char* what) {
  if (rc != 0) throw std::runtime_error(std::string("Demo company: cannot ") + what + " " + f.label() + ": " + f.error());
}

klv::rt::Decimal<31, 15> money(Cents c) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(c / 100), static_cast<long long>(c % 100));
  return klv::rt::Decimal<31, 15>(*klv::rt::Dec::parse(text));
}

std::string small_pdf(const std::string& text) {
  std::string body = "BT /F1 14 Tf 72 720 Td (" + text + ") Tj ET";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream"};
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string small_png() {
  static const unsigned char png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x7E, 0x9B, 0x55, 0x00,
      0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x08, 0x1D, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81,
      0x4C, 0x17, 0xD7, 0xDF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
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

CaseSummary Cases::run() {
  settings();
  jobs();
  batches();
  vendor_rows();
  report_formats();
  ledger_rows();
  attachments();
  // The invoice import sources with their files in import/.
  write_invoice_import_sources(c_.today, supplier_, supplier2_);
  return s_;
}

// The cases written after everything else the demo holds (its posted history too), so
// that no id or choice made before them moves: the proof listing's further cases in its
// batch, and (in the USA) paid taxed invoices of vendors in no state and overseas.
CaseSummary Cases::late() {
  proof_batch_cases();
  if (!c_.canada) taxed_paid_invoices();
  if (!c_.canada) payees_1099();
  purchase_order_cases();
  receiving_cases();
  commitment_cases();
  reconciliation_cases();
  listing_vendors();
  cash_projection_cases();
  return s_;
}

// ---- company settings: a new invoice asks whether it reconciles a purchase order
void Cases::settings() {
  SYSTEMS.clear();
  must(SYSTEMS.set(), SYSTEMS, "read");
  must(SYSTEMS.next(), SYSTEMS, "read");
  SYS.AskPOReconcile = "Y";
  must(SYSTEMS.put(), SYSTEMS, "save");
  // Report colours and the footer (company.ini, section Reports).
  const std::string ini = ini_file(CompanyIniName);
  const std::pair<const char*, const char*> reports[] = {{"TitleColor", "0x800000"},
                                                         {"ShadingColor", "0xF0E6DC"},
                                                         {"FooterColor", "0x404040"},
                                                         {"FooterMessage", "Harbor Ridge Builders - internal use"}};
  for (const auto& [key, value] : reports)
    if (!klv::rt::putini("Reports", key, value, ini)) throw std::runtime_error("Demo company: cannot write " + ini);
}

// ---- jobs: an active job with a budget line 100.00 short of its limit, an inactive and a closed one
void Cases::jobs() {
  struct NewJob {
    const char* id;
    const char* name;
    int active, closed;
    const char* status;
  };
  const NewJob jobs[] = {{"900001", "Harbor Ridge Shop Expansion", 1, 0, "O"},
                         {"900002", "Mill Creek Bridge (on hold)", 0, 0, "O"},
                         {"900003", "Riverside Clinic (closed)", 0, 1, "C"}};
  struct Line {
    const char* code;
    char type;
    const char* description;
    Cents budget;
  };
  const Line lines[] = {{"01000", 'M', "General Conditions", 10000},  // 100.00: a line of 100.00 saves, 100.01 asks
                        {"03300", 'M', "Cast-in-Place Concrete", 2500000},
                        {"03300", 'S', "Cast-in-Place Concrete", 8000000},
                        {"01500", 'E', "Temporary Facilities", 500000}};
  constexpr Cents kChangeOrder = 150000;  // CO-001 of the case job, on its concrete material line
  for (const NewJob& j : jobs) {
    const bool case_job = std::string(j.id) == kCaseJob;
    JCHEADER.clear();
    JCH.JobID = j.id;
    JCH.JobName = j.name;
    JCH.Address = "2200 Industrial Way";
    JCH.City = c_.canada ? "Vancouver" : "Portland";
    JCH.State = c_.canada ? "BC" : "OR";
    JCH.Zip = c_.canada ? "V6B 1A1" : "97210";
    JCH.Active = static_cast<klv::rt::Byte>(j.active);
    JCH.Closed = static_cast<klv::rt::Byte>(j.closed);
    JCH.CompletionStatus = j.status;
    JCH.Type = "C";
    JCH.ContractNo = std::string("C-") + j.id;
    JCH.ContractDate = c_.today - 120;
    JCH.CreationDate = JCH.ContractDate;
    JCH.UD1 = job_user_field(0, 1);
    JCH.UD2 = job_user_field(0, 2);
    Cents budget = case_job ? kChangeOrder : 0;
    for (const Line& l : lines) budget += l.budget;
    JCH.EstimatedTotalCost.set_units(budget);
    const Cents contract = budget / 100 * 112;
    JCH.OriginalContract.set_units(contract);
    JCH.CurrentContract.set_units(contract);
    JCH.Billed.set_units(j.closed ? contract : contract * (j.active ? 30 : 55) / 100);
    JCH.ProjectManager = "Marcus Ortega";  // employees 102 and 202 (the job-cost detail's)
    JCH.Superintendent = "Rosa Jimenez";
    must(JCHEADER.add(), JCHEADER);
    for (const auto& [employee, position] : {std::pair<klv::rt::Long, const char*>{102, "Project Manager"}, {202, "Superintendent"}}) {
      JCMANAGER.clear();
      JCM.JobID = j.id;
      JCM.EmployeeID = employee;
      JCM.Position = position;
      must(JCMANAGER.add(), JCMANAGER);
    }
    for (const Line& l : lines) {
      JCCOST.clear();
      JCC.JobID = j.id;
      JCC.CostCode = l.code;
      JCC.CostType = std::string(1, l.type);
      JCC.EntryMask = std::string(l.code) + l.type;
      std::string id = j.id;
      id.resize(10, ' ');
      std::string code = l.code;
      code.resize(10, ' ');
      JCC.RecordID = id + code + std::string(1, l.type) + "   ";
      JCC.JobCodeType = JCC.RecordID;
      JCC.Description = l.description;
      JCC.GLAccount = job_cost_account(l.type);
      const Cents changed = case_job && JCC.EntryMask.clipped() == "03300M" ? kChangeOrder : 0;
      JCC.OriginalBudget.set_units(l.budget);
      JCC.ChangeOrders.set_units(changed);
      JCC.CurrentBudget.set_units(l.budget + changed);
      JCC.UnitName = "LS";
      if (l.type == 'S') {
        JCC.VendorNo = static_cast<std::int32_t>(sub_);
        JCC.OriginalContract.set_units(l.budget);
        JCC.ContractDate = c_.today - 100;
        JCC.ContractSigned = 0;  // an unsigned contract: the warning's case
        JCC.RetentionRate.set_units(1000);
        // Billed by the unit as well: a price per square foot and the units it makes.
        JCC.UnitName = "SF";
        JCC.ContractUnitPrice.set_units(1250);
        JCC.OriginalUnitBudget.set_units(l.budget / 1250 * 10000);
        JCC.CurrentUnitBudget.set_units(l.budget / 1250 * 10000);
      }
      must(JCCOST.add(), JCCOST);
    }
    if (!case_job) continue;
    JCCOH_FILE.clear();
    JCCOH.JobID = j.id;
    JCCOH.ChangeOrderID = "CO-001";
    JCCOH.ChangeOrderNo = "CO-001";
    JCCOH.Status = "Approved";
    JCCOH.Description = "Thicker slab at the loading dock";
    JCCOH.CODate = c_.today - 20;
    must(JCCOH_FILE.add(), JCCOH_FILE);
    JCCOD_FILE.clear();
    JCCOD.COID = JCCOH.COID;
    JCCOD.JobID = j.id;
    JCCOD.CostCode = "03300M";
    JCCOD.CONumber = "CO-001";
    JCCOD.BudgetRevisionAmt.set_units(kChangeOrder);
    JCCOD.EntryDate = c_.today - 20;
    JCCOD.AcceptDate = c_.today - 17;
    must(JCCOD_FILE.add(), JCCOD_FILE);
    change_order_line_ = static_cast<std::uint32_t>(JCCOD.CODID);
  }
}

// ---- receipts, serial numbers, classifications, receivables
void Cases::ledger_rows() {
  // Purchase order lines received against packing slips ('P', no invoice); the first
  // one's units carry serial numbers.
  int serial = 0;
  for (std::size_t i = 0; i < c_.received.size(); ++i) {
    const CaseContext::ReceivedLine& r = c_.received[i];
    POREC.clear();
    POR.DetailID = static_cast<klv::rt::ULong>(r.detail_id);
    POR.InvoiceID = 0;
    POR.LinkType = "P";
    POR.QtyReceived.set_units(r.quantity * 10000);
    POR.LocationID = "MAIN";
    POR.BinID = "A-01";
    must(POREC.add(), POREC);
    if (i == 0) {
      for (std::int64_t u = 0; u < std::min<std::int64_t>(r.quantity, 3); ++u) {
        INSERIAL.clear();
        INS.SerialID = ++serial;
        INS.SerialNo = "SN-" + std::to_string(r.detail_id) + "-" + std::to_string(u + 1);
        must(INSERIAL.add(), INSERIAL);
        PODETSER.clear();
        PODS.DetailID = r.detail_id;
        PODS.SerialNo = INS.SerialNo;
        PODS.SerialID = INS.SerialID;
        must(PODETSER.add(), PODETSER);
      }
    }
  }
  // The vendor classifications offered by the vendor form (the bulk's trades).
  const char* trades[] = {"Concrete", "Electric", "Plumbing", "Mechanical", "Drywall", "Roofing",
                          "Masonry", "Excavating", "Painting", "Steel Erectors", "Lumber", "Building Supply",
                          "Ready Mix", "Equipment Rental", "Hardware", "Glass", "Fuel & Lube", "Door & Frame"};
  for (const char* t : trades) {
    DROPLIST.clear();
    DPL.FieldName = "APV Classification";
    DPL.StringVal = t;
    DPL.DateAdded = c_.today - 400;
    DPL.UserID = "ADM";
    must(DROPLIST.add(), DROPLIST);
  }
  // Receivable invoices of the customers.
  struct Receivable {
    std::uint32_t customer;
    const char* number;
    int days_ago;
    Cents amount;
  };
  const Receivable receivables[] = {{1001, "AR-2207", 40, 18450000}, {1001, "AR-2231", 10, 9625000},
                                    {1002, "AR-2215", 25, 31200000}, {1003, "AR-2240", 5, 4475000}};
  for (const Receivable& r : receivables) {
    ARINV.clear();
    ARI.CustomerID = r.customer;
    ARI.InvoiceNo = r.number;
    ARI.InvoiceDate = c_.today - r.days_ago;
    ARI.InvoiceAmount.set_units(r.amount);
    ARI.TaxCode = c_.canada ? "GST" : "OR";
    if (c_.canada) ARI.GSTAmount.set_units(r.amount / 21);  // the 5 % GST within the amount
    must(ARINV.add(), ARINV);
  }
  if (c_.canada) {
    // For the GST/PST report: a code of a state outside Canada ("NY", printed as its
    // code), an invoice with British Columbia's GST and PST, and one without a tax code
    // (not a GST/PST invoice).
    ARTCODE.clear();
    ART.TaxCode = "NY";
    ART.State = "NY";
    ART.GSTPST = 1;
    ART.Description = "New York (work outside Canada)";
    must(ARTCODE.add(), ARTCODE);
    struct Taxed {
      std::uint32_t customer;
      const char* number;
      int days_ago;
      Cents amount, gst, pst;
      const char* code;
    };
    const Taxed taxed[] = {{1002, "AR-2252", 18, 2140000, 100000, 0, "NY"},
                           {1001, "AR-2263", 12, 2240000, 100000, 140000, "PST-BC"},
                           {1003, "AR-2270", 3, 1250000, 0, 0, ""}};
    for (const Taxed& t : taxed) {
      ARINV.clear();
      ARI.CustomerID = t.customer;
      ARI.InvoiceNo = t.number;
      ARI.InvoiceDate = c_.today - t.days_ago;
      ARI.InvoiceAmount.set_units(t.amount);
      ARI.TaxCode = t.code;
      ARI.GSTAmount.set_units(t.gst);
      ARI.PSTAmount.set_units(t.pst);
      must(ARINV.add(), ARINV);
    }
  }
}

// ---- attachments: small real files in attachments/<record id>/
void Cases::attachments() {
  struct Attachment {
    std::uint32_t vendor;
    const char* caption;
    const char* file;
    const char* type;
    bool pdf;
  };
  const Attachment list[] = {{supplier_, "W-9 on file", "W-9.pdf", "PDF", true},
                             {sub_, "Certificate of insurance", "certificate.pdf", "PDF", true},
                             {sub_, "Site photo", "site-photo.png", "PNG", false}};
  const std::filesystem::path folder = std::filesystem::path(klv::rt::clip(DATAPATH.str())) / "attachments";
  for (const Attachment& a : list) {
    IMAGES.clear();
    IMG.Type = "APVendor";
    IMG.NumericID = a.vendor;
    IMG.Caption = a.caption;
    IMG.FileName = a.file;
    IMG.ImageType = a.type;
    IMG.FileDate = c_.today - 60;
    IMG.FileTime = 10 * 360000 + 1;
    must(IMAGES.add(), IMAGES);
    write_file(folder / std::to_string(static_cast<unsigned long>(IMG.RecordID)) / a.file,
               a.pdf ? small_pdf(std::string(a.caption) + " - vendor " + std::to_string(a.vendor)) : small_png());
    ++s_.attachments;
  }
}

}  // namespace cases

klv::rt::Date UnpostedInvoiceDate(klv::rt::Date today, int days_ago) {
  return std::max(today - days_ago, klv::rt::date(klv::rt::month(today), 1, klv::rt::year(today)));
}

std::string vendor_user_field(std::uint32_t vendor_id, char type, int field) {
  switch (field) {
    case 1: return cases::kRegions[vendor_id % cases::kRegions.size()];
    case 2: return type == 'S' && vendor_id % 2 == 1 ? "Yes" : "No";
    case 3: return vendor_id % 7 == 0 ? "Yes" : "No";
    case 4: return type == 'S' ? "Yes" : "";
    default: return "";
  }
}

std::string job_user_field(std::size_t job_index, int field) {
  static constexpr std::array<const char*, 3> kinds{"Commercial", "Institutional", "Residential"};
  switch (field) {
    case 1: return kinds[job_index % kinds.size()];
    case 2: return job_index % 2 == 0 ? "Public" : "Private";
    default: return "";
  }
}

CaseSummary write_demo_cases(const CaseContext& context) {
  const std::vector<klv::db::File*> files = {
      &SYSTEMS,  &JCHEADER, &JCCOST, &JCMANAGER, &JCCOH_FILE, &JCCOD_FILE,   &APBATCH,  &APINVB,  &APDETB,  &APINVPMB, &APDETPMB, &NOTES,
      &EXPIRE,   &PRDDEP,   &USERDEF,  &APLIMITS, &LIMLIST, &MEMLIMIT, &GLLIMITS, &POLIMITS, &JCLIMITS,
      &USERFILE, &POREC,    &INSERIAL, &PODETSER, &DROPLIST, &ARINV,   &ARTCODE, &IMAGES};
  int (*open_transaction)(double, const std::vector<klv::db::File*>&) = klv::db::logout;
  if (open_transaction(30, files) != 0) throw std::runtime_error("Demo company: no transaction: " + klv::db::error());
  CaseSummary s;
  try {
    s = cases::Cases(context).run();
  } catch (...) {
    klv::db::rollback();
    throw;
  }
  if (klv::db::commit() != 0) throw std::runtime_error("Demo company: cannot commit: " + klv::db::error());
  return s;
}

CaseSummary write_late_demo_cases(klv::rt::Date today, bool canada, std::int64_t bulk_invoices) {
  const std::vector<klv::db::File*> files = {&APBATCH,  &APINVB,  &APDETB,   &APINV,    &APDETAIL, &APINVPMT, &APDETPMT,
                                             &APHIST,   &APVENDOR, &ARSHIPTO, &INMASTER, &INSERIAL, &JCCOST,   &JCHEADER,
                                             &GLFISCAL, &SYSTEMS,  &POMASTER, &PODETAIL, &INVENDOR, &INCNVRT,  &NOTES,
                                             &JCCOD_FILE, &JCCOH_FILE, &INITEM, &INPURCH, &PODETSER, &IMAGES, &APTEMP};
  CaseContext c;
  c.today = today;
  c.canada = canada;
  c.bulk_invoices = bulk_invoices;
  // The first active subcontractors and suppliers, as the cases before took them.
  APVENDOR.clear();
  if (APVENDOR.set(APVENDOR.KeyVendorID) == 0)
    while (APVENDOR.next() == 0 && (c.subcontractors.size() < 2 || c.suppliers.size() < 2)) {
      if (APV.Active == 0) continue;
      auto& list = APV.Type.clipped() == "S" ? c.subcontractors : c.suppliers;
      if (list.size() < 2) list.push_back(static_cast<std::uint32_t>(APV.VendorID));
    }
  // A demo without an active subcontractor and supplier is too small for these cases.
  if (c.subcontractors.empty() || c.suppliers.empty()) return {};
  using cases::highest;
  c.next_invoice_id = static_cast<std::uint32_t>(
      std::max(highest(APINV, APINV.KeyInvoiceID, [] { return static_cast<std::int64_t>(API.InvoiceID); }),
               highest(APINVB, APINVB.KeyInvoiceID, [] { return static_cast<std::int64_t>(APIB.InvoiceID); })) + 1);
  c.next_detail_id = static_cast<std::uint32_t>(
      std::max(highest(APDETAIL, APDETAIL.KeyDetailID, [] { return static_cast<std::int64_t>(APD.DetailID); }),
               highest(APDETB, APDETB.KeyDetailID, [] { return static_cast<std::int64_t>(APDB.DetailID); })) + 1);
  if (klv::db::logout(30, files) != 0) throw std::runtime_error("Demo company: no transaction: " + klv::db::error());
  CaseSummary s;
  try {
    s = cases::Cases(c).late();
  } catch (...) {
    klv::db::rollback();
    throw;
  }
  if (klv::db::commit() != 0) throw std::runtime_error("Demo company: cannot commit: " + klv::db::error());
  return s;
}

}  // namespace klvdata::demo
