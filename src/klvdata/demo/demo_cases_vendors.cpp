// The demo's particular vendors: a trade vendor of the cases, the vendors the listings and
// labels show at their fullest, and the certificates, important notes and bank data of the
// bulk's vendors.
#include "klvdata/demo/demo_cases_writer.hpp"

namespace klvdata::demo::cases {

// A trade vendor of the cases, active, on net 30 terms.
std::uint32_t Cases::case_vendor(const char* name, const char* address, const char* city, const char* state,
                                 const char* zip, const char* country, const char* phone) {
  const auto id = static_cast<klv::rt::ULong>(
      highest(APVENDOR, APVENDOR.KeyVendorID, [] { return static_cast<std::int64_t>(APV.VendorID); }) + 1);
  APVENDOR.clear();  // after `highest`, which reads the last vendor into the buffer
  APV.VendorID = id;
  char external[16];
  std::snprintf(external, sizeof external, "V%06lu", static_cast<unsigned long>(id));
  APV.VendorName = name;
  APV.ExternalID = external;
  APV.Address = address;
  APV.City = city;
  APV.State = state;
  APV.Zip = zip;
  APV.Country = country;
  APV.Phone = phone;
  APV.Type = "T";
  APV.Active = 1;
  APV.DueTerms = "Net 30";
  APV.DueType = "N";
  APV.DueDays = 30;
  APV.DefaultAccount = "5100";
  APV.APAccount = kPayable;
  APV.SPAccount = kRetention;
  APV.Print1099Box = 1;
  APV.LineItemCheckStub = 1;
  must(APVENDOR.add(), APVENDOR);
  ++s_.vendors;
  return static_cast<std::uint32_t>(APV.VendorID);
}

void Cases::listing_vendors() {
  const ListingVendor vendors[] = {
      {"Okafor;Grace", 'E', "2218 NE Alberta St", "", "97211-3420", "V5L 2R8", "(503) 555-0172", "", "",
       "grace.okafor@example.com", "", "", {}, {}, {}, {}, ""},
      {"Lindqvist;Erik", 'E', "4410 SE Division St", "Apt 12", "97206-1537", "V5N 1B4", "(503) 555-0188", "214",
       "", "erik.lindqvist@example.com", "", "", {}, {}, {}, {}, ""},
      {"Ridgeline Crane & Rigging", 'S', "9120 N Columbia Blvd", "", "97203-5512", "V3M 5R6", "(503) 555-0181",
       "12", "(503) 555-0182", "dispatch@ridgelinecrane.example.com", "www.ridgelinecrane.example.com",
       "Dana Whitfield", -5, 20, 12, -3, "C"},
      {"Summit Glass & Glazing", 'S', "1575 SW Harbor Way", "Building C", "97201-5102", "V6B 1A1",
       "(503) 555-0194", "305", "(503) 555-0195", "estimating@summitglass.example.com",
       "www.summitglass.example.com", "Priya Raman", 45, 90, 0, 30, "N"},
      {"Harbor Electric Supply", 'V', "600 NW Naito Pkwy", "", "97209-3820", "V6A 3X2", "(503) 555-0126", "7",
       "(503) 555-0127", "orders@harborelectric.example.com", "www.harborelectric.example.com", "Luis Ortega", {},
       {}, -8, 25, "C"},
  };
  auto id = static_cast<klv::rt::ULong>(
      highest(APVENDOR, APVENDOR.KeyVendorID, [] { return static_cast<std::int64_t>(APV.VendorID); }));
  for (const ListingVendor& v : vendors) {
    APVENDOR.clear();
    APV.VendorID = ++id;
    char external[16];
    std::snprintf(external, sizeof external, "V%06lu", static_cast<unsigned long>(id));
    APV.ExternalID = external;
    APV.VendorName = v.name;
    APV.Address = v.address;
    APV.Address2 = v.address2;
    APV.City = c_.canada ? "Vancouver" : "Portland";
    APV.State = c_.canada ? "BC" : "OR";
    APV.Zip = c_.canada ? v.postal : v.zip;
    APV.Country = c_.canada ? "Canada" : "USA";
    APV.Phone = v.phone;
    APV.Extension = v.extension;
    APV.Fax = v.fax;
    APV.Email = v.email;
    APV.WebSite = v.web;
    APV.Contact = v.contact;
    APV.Type = std::string(1, v.type);
    APV.Active = 1;
    APV.MailingList = 1;
    APV.DueTerms = "Net 30";
    APV.DueType = "N";
    APV.DueDays = 30;
    APV.DefaultAccount = v.type == 'S' ? "5200" : "5100";
    APV.APAccount = kPayable;
    APV.SPAccount = kRetention;
    APV.Print1099Box = 1;
    APV.LineItemCheckStub = 1;
    // A certificate on file when its days are given: expiring that many days from today,
    // with its insurer, policy number (the kind's letters and a number of the vendor's),
    // cover in cents and compliance mark.
    struct Insurer {
      const char* name;
      const char* policy;
      std::int64_t cover;
      const char* mark;
    };
    const auto certificate = [&](const std::optional<int>& days, const Insurer& i, auto& file, auto& expire,
                                 auto& carrier, auto& policy, auto& coverage, auto& compliance) {
      if (!days) return;
      file = 1;
      expire = static_cast<Date>(c_.today + *days);
      carrier = i.name;
      policy = i.policy + std::to_string(700000 + id);
      coverage.set_units(i.cover);
      compliance = i.mark;
    };
    certificate(v.wcomp, {"SAIF Corporation", "WC-", 100000000, "C"}, APV.WCompFile, APV.WCompExpire,
                APV.WCompCarrier, APV.WCompPolicy, APV.WCompCoverage, APV.WCompCompliance);
    certificate(v.liability, {"Liberty Mutual", "GL-", 200000000, "C"}, APV.LiabFile, APV.LiabExpire,
                APV.LiabCarrier, APV.LiabPolicy, APV.LiabCoverage, APV.LiabCompliance);
    certificate(v.excess, {"Travelers", "XL-", 500000000, v.compliance}, APV.ExLiabFile, APV.ExLiabExpire,
                APV.ExLiabCarrier, APV.ExLiabPolicy, APV.ExLiabCoverage, APV.ExLiabCompliance);
    certificate(v.autos, {"Progressive Commercial", "AU-", 100000000, v.compliance}, APV.AutoFile, APV.AutoExpire,
                APV.AutoCarrier, APV.AutoPolicy, APV.AutoCoverage, APV.AutoCompliance);
    must(APVENDOR.add(), APVENDOR);
    ++s_.vendors;
  }
}

// ---- vendors: certificates expired and expiring, important notes, EFT bank data
void Cases::vendor_rows() {
  struct Certificate {
    std::uint32_t vendor;
    const char* document;
    int expires_in;  // days from today
  };
  const Certificate certificates[] = {{sub_, "Performance Bond", -12}, {sub2_, "Pollution Liability", 14}};
  klv::rt::UShort expire_id = 9;  // after the bulk's certificates (1 and 2)
  for (const Certificate& c : certificates) {
    EXPIRE.clear();
    EXP.VendorID = static_cast<std::int32_t>(c.vendor);
    EXP.ExpireID = expire_id++;
    EXP.Document = c.document;
    EXP.Carrier = "Travelers";
    EXP.PolicyNumber = c.expires_in < 0 ? "BND-40017" : "PL-77120";
    EXP.EffectiveDate = c_.today + c.expires_in - 365;
    EXP.ExpireDate = c_.today + c.expires_in;
    EXP.Certificate = 1;
    EXP.Coverage.set_units(100000000);
    EXP.Compliance = c.expires_in < 0 ? "N" : "C";
    must(EXPIRE.add(), EXPIRE);
  }
  struct Important {
    std::uint32_t vendor;
    const char* heading;
    const char* text;
  };
  const Important notes[] = {
      {supplier_, "Credit hold", "Account on credit hold over 60 days: call Maria in credit before placing orders."},
      {sub_, "Lien release", "No payment without the conditional lien release for the same period."}};
  for (const Important& n : notes) {
    NOTES.clear();
    NOTE.VendorID = n.vendor;
    NOTE.Date = c_.today - 20;
    NOTE.Heading = n.heading;
    NOTE.Note = n.text;
    NOTE.RemindFlags = "A";
    NOTE.RemindType = 0;
    NOTE.UserID = "ADM";
    must(NOTES.add(), NOTES);
    ++s_.vendor_notes;
  }
  // A note on the new job that is shown when the job is chosen.
  NOTES.clear();
  NOTE.JobID = "900001";
  NOTE.FileName = "JCHeader";
  NOTE.Date = c_.today - 15;
  NOTE.Heading = "Site access";
  NOTE.Note = "Deliveries only through the east gate; the owner's tenants use the main entrance.";
  NOTE.RemindFlags = "A";
  NOTE.RemindIn = "A";  // and it pops up on the subcontract invoice forms
  NOTE.UserID = "ADM";
  must(NOTES.add(), NOTES);
  // A note on the job's concrete subcontract that the subcontract invoice forms show.
  NOTES.clear();
  NOTE.FileName = "JCCost";
  NOTE.EntityID = "90000103300S";
  NOTE.Date = c_.today - 15;
  NOTE.Heading = "Pour schedule";
  NOTE.Note = "Hold the second pour billing until the engineer's cylinder tests are in; retention stays at ten "
              "percent until substantial completion.";
  NOTE.RemindIn = "A";
  NOTE.UserID = "ADM";
  must(NOTES.add(), NOTES);
  // EFT bank data: one account pre-noted, one still waiting for its pre-note.
  struct Bank {
    std::uint32_t vendor;
    const char* bank;
    const char* routing;
    const char* account;
    int prenoted;
  };
  const Bank banks[] = {{supplier_, "Columbia Valley Bank", "123006800", "7700412215", 1},
                        {supplier2_, "First Cascade Bank", "325070760", "0091177345", 0}};
  for (const Bank& b : banks) {
    PRDDEP.clear();
    PRDD.VendorID = b.vendor;
    PRDD.BankName = b.bank;
    PRDD.Routing = b.routing;
    PRDD.Account = b.account;
    PRDD.Type = "C";
    PRDD.PreNoteStatus = b.prenoted;
    must(PRDDEP.add(), PRDDEP);
  }
}

}  // namespace klvdata::demo::cases
