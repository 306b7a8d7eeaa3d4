// The vendor change note's text and the contact split of the contact-manager row.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "platform/rt/date.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_ChangeNotes_test {

namespace {

using namespace klvdata;
using klvap::vendor_form::ChangeNoteText;
using klvap::vendor_form::SplitContact;

struct LineCase {
  const char* name;
  std::function<void(APVENDOR_Record& old, APVENDOR_Record& now)> set;
  std::string line;  // the one line expected, without CR LF
};

// A case prints as its name and its line, not as the bytes of its function object.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name << ": \"" << c.line << '"'; }

class ChangeNoteLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ChangeNoteLines, OneChangeGivesTheHeaderAndItsLine) {
  APVENDOR_Record old{}, now{};
  USERDEF_Record labels{};
  labels.U3 = "Union Local";
  GetParam().set(old, now);
  EXPECT_EQ(ChangeNoteText(old, now, labels),
            "The following change was made to this Vendor record:\r\n" + GetParam().line + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ChangeNoteLines,
    ::testing::Values(
        LineCase{"Name", [](auto& o, auto& n) { o.VendorName = "A"; n.VendorName = "B"; },
                 "> Vendor Name changed from A to B"},
        LineCase{"CityRemoved", [](auto& o, auto&) { o.City = "Boise"; }, "> City of 'Boise' was removed."},
        LineCase{"CityAdded", [](auto&, auto& n) { n.City = "Boise"; }, "> City of 'Boise' was added."},
        LineCase{"CityChanged", [](auto& o, auto& n) { o.City = "Boise"; n.City = "Nampa"; },
                 "> City changed from 'Boise' to 'Nampa.'"},
        LineCase{"CreditAdded", [](auto&, auto& n) { n.CreditLimit = 5000; },
                 "> Credit Limit of $5,000.00 was added."},
        LineCase{"CreditChangedRightAligned", [](auto& o, auto& n) { o.CreditLimit = 5000; n.CreditLimit = 7500; },
                 "> Credit Limit changed from       $5,000.00 to       $7,500.00"},
        LineCase{"CoverageChangedLeftAligned",
                 [](auto& o, auto& n) { o.WCompCoverage = 5000; n.WCompCoverage = 7500; },
                 "> Workers Comp Coverage Amount changed from $5,000.00 to $7,500.00"},
        LineCase{"DiscountRateToZeroIsAChange", [](auto& o, auto&) { o.DiscountRate = 2; },
                 "> Discount Rate changed from   2.00% to   0.00%"},
        LineCase{"RetentionAdded", [](auto&, auto& n) { n.RetentionRate = 5; }, "> Retention Rate of 5.00% was added."},
        // A payee's federal id keeps only its last four digits in the note.
        LineCase{"FederalIdChangedMasked", [](auto& o, auto& n) { o.FederalID = "12-3456789"; n.FederalID = "123-45-6788"; },
                 "> FederalID changed from 'XX-XXX6789' to 'XXX-XX-6788.'"},
        LineCase{"FederalIdAddedMasked", [](auto&, auto& n) { n.FederalID = "123456789"; },
                 "> FederalID of 'XXXXX6789' was added."},
        LineCase{"FederalIdRemovedMasked", [](auto& o, auto&) { o.FederalID = "12-3456789"; },
                 "> FederalID of 'XX-XXX6789' was removed."},
        LineCase{"FederalIdDashesOnlyChanged", [](auto& o, auto& n) { o.FederalID = "123456789"; n.FederalID = "12-3456789"; },
                 "> FederalID changed from 'XXXXX6789' to 'XX-XXX6789.'"},
        LineCase{"Box", [](auto& o, auto& n) { o.Print1099Box = 7; n.Print1099Box = 1; },
                 "> 1099 Box changed from 7 to 1"},
        LineCase{"CoPayee", [](auto& o, auto& n) { o.CoPayeeVendorID = 12; n.CoPayeeVendorID = 40; },
                 "> CoPayee VendorID changed from '12' to '40.'"},
        LineCase{"Hold", [](auto&, auto& n) { n.HoldPayment = 1; }, "> Vendor placed on Payment Hold"},
        LineCase{"ExLiabUnchecked", [](auto& o, auto&) { o.ExLiabFile = 1; },
                 "> The 'Excess Liability Insurance Certificate On File' box was unchecked"},
        LineCase{"DueDaysByNewType",
                 [](auto& o, auto& n) { o.DueType = "N"; n.DueType = "N"; o.DueDays = 10; n.DueDays = 30; },
                 "> Number of Days until Due changed to 30"},
        LineCase{"ExpireDate", [](auto&, auto& n) { n.WCompExpire = klv::rt::date(5, 1, 2021); },
                 "> Workers Comp Expiration Date of 05/01/21 was added."},
        LineCase{"PayType", [](auto&, auto& n) { n.DefaultPayType = 2; },
                 "> Default Invoice Pay Type set to 'Paid by Handwritten Check'"},
        LineCase{"UserDefinedByLabel", [](auto& o, auto& n) { o.UD3 = "12"; n.UD3 = "14"; },
                 "> Union Local changed from 12 to 14"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every field of each insurance certificate at once: first filled in, then changed.
struct CertificateCase {
  const char* name;
  std::function<void(APVENDOR_Record& r, int variant)> fill;
  std::string added, changed;  // the lines after the header
};

void PrintTo(const CertificateCase& c, std::ostream* os) { *os << c.name; }

class CertificateNotes : public ::testing::TestWithParam<CertificateCase> {};

TEST_P(CertificateNotes, EachFieldIsNotedWhenAddedAndWhenChanged) {
  APVENDOR_Record empty{}, first{}, second{};
  GetParam().fill(first, 1);
  GetParam().fill(second, 2);
  second.WCompFile = second.LiabFile = second.ExLiabFile = second.AutoFile = 0;
  const std::string header = "The following 6 changes were made to this Vendor record:\r\n";
  EXPECT_EQ(ChangeNoteText(empty, first, USERDEF_Record{}), header + GetParam().added);
  EXPECT_EQ(ChangeNoteText(first, second, USERDEF_Record{}), header + GetParam().changed);
}

// The six fields of a certificate, from its file-box flag to its coverage.
template <class Set>
std::function<void(APVENDOR_Record&, int)> certificate(Set set) {
  return [set](APVENDOR_Record& r, int v) {
    set(r, 1, klv::rt::date(5, v, 2021), v == 1 ? "Acme Mutual" : "Bay Casualty", v == 1 ? "P-100" : "P-200", v * 1.5,
        v * 10000);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CertificateNotes,
    ::testing::Values(
        CertificateCase{"WorkersComp",
                        certificate([](APVENDOR_Record& r, int f, long d, const char* c, const char* p, double s,
                                       double a) {
                          r.WCompFile = f; r.WCompExpire = d; r.WCompCarrier = c; r.WCompPolicy = p;
                          r.WCompSurcharge = s; r.WCompCoverage = a;
                        }),
                        "> The 'Workers Comp Certificate On File' box was checked\r\n"
                        "> Workers Comp Expiration Date of 05/01/21 was added.\r\n"
                        "> Workers Comp Insurance Carrier of 'Acme Mutual' was added.\r\n"
                        "> Workers Comp Policy Number of 'P-100' was added.\r\n"
                        "> Workers Comp Surcharge of 1.50% was added.\r\n"
                        "> Workers Comp Coverage Amount of $10,000.00 was added.\r\n",
                        "> The 'Workers Comp Certificate On File' box was unchecked\r\n"
                        "> Workers Comp Expiration Date changed from 05/01/21 to 05/02/21\r\n"
                        "> Workers Comp Insurance Carrier changed from 'Acme Mutual' to 'Bay Casualty.'\r\n"
                        "> Workers Comp Policy Number changed from 'P-100' to 'P-200.'\r\n"
                        "> Workers Comp Surcharge changed from 1.50% to 3.00%\r\n"
                        "> Workers Comp Coverage Amount changed from $10,000.00 to $20,000.00\r\n"},
        CertificateCase{"Liability",
                        certificate([](APVENDOR_Record& r, int f, long d, const char* c, const char* p, double s,
                                       double a) {
                          r.LiabFile = f; r.LiabExpire = d; r.LiabCarrier = c; r.LiabPolicy = p;
                          r.LiabSurcharge = s; r.LiabCoverage = a;
                        }),
                        "> The 'Liability Insurance Certificate On File' box was checked\r\n"
                        "> Liability Insurance Expiration Date of 05/01/21 was added.\r\n"
                        "> Liability Insurance Carrier of 'Acme Mutual' was added.\r\n"
                        "> Liability Insurance Policy Number of 'P-100' was added.\r\n"
                        "> Liability Insurance Surcharge of 1.50% was added.\r\n"
                        "> Liability Insurance Coverage Amount of $10,000.00 was added.\r\n",
                        "> The 'Liability Insurance Certificate On File' box was unchecked\r\n"
                        "> Liability Insurance Expiration Date changed from 05/01/21 to 05/02/21\r\n"
                        "> Liability Insurance Carrier changed from 'Acme Mutual' to 'Bay Casualty.'\r\n"
                        "> Liability Insurance Policy Number changed from 'P-100' to 'P-200.'\r\n"
                        "> Liability Insurance Surcharge changed from 1.50% to 3.00%\r\n"
                        "> Liability Insurance Coverage Amount changed from $10,000.00 to $20,000.00\r\n"},
        CertificateCase{"ExcessLiability",
                        certificate([](APVENDOR_Record& r, int f, long d, const char* c, const char* p, double s,
                                       double a) {
                          r.ExLiabFile = f; r.ExLiabExpire = d; r.ExLiabCarrier = c; r.ExLiabPolicy = p;
                          r.ExLiabSurcharge = s; r.ExLiabCoverage = a;
                        }),
                        "> The 'Excess Liability  Insurance Certificate On File' box was checked\r\n"
                        "> Excess Liability  Insurance Expiration Date of 05/01/21 was added.\r\n"
                        "> Excess Liability  Insurance Carrier of 'Acme Mutual' was added.\r\n"
                        "> Excess Liability  Insurance Policy Number of 'P-100' was added.\r\n"
                        "> Excess Liability  Insurance Surcharge of 1.50% was added.\r\n"
                        "> Excess Liability Insurance Coverage Amount of $10,000.00 was added.\r\n",
                        "> The 'Excess Liability Insurance Certificate On File' box was unchecked\r\n"
                        "> Excess Liability  Insurance Expiration Date changed from 05/01/21 to 05/02/21\r\n"
                        "> ExLiability Insurance Carrier changed from 'Acme Mutual' to 'Bay Casualty.'\r\n"
                        "> Excess Liability  Insurance Policy Number changed from 'P-100' to 'P-200.'\r\n"
                        "> Excess Liability  Insurance Surcharge changed from 1.50% to 3.00%\r\n"
                        "> Excess Liability Insurance Coverage Amount changed from $10,000.00 to $20,000.00\r\n"},
        CertificateCase{"Auto",
                        certificate([](APVENDOR_Record& r, int f, long d, const char* c, const char* p, double s,
                                       double a) {
                          r.AutoFile = f; r.AutoExpire = d; r.AutoCarrier = c; r.AutoPolicy = p;
                          r.AutoSurcharge = s; r.AutoCoverage = a;
                        }),
                        "> The 'Auto Insurance Certificate On File' box was checked\r\n"
                        "> Auto Insurance Expiration Date of 05/01/21 was added.\r\n"
                        "> Auto Insurance Carrier of 'Acme Mutual' was added.\r\n"
                        "> Auto Insurance Policy Number of 'P-100' was added.\r\n"
                        "> Auto Insurance Surcharge of 1.50% was added.\r\n"
                        "> Auto Insurance Coverage Amount of $10,000.00 was added.\r\n",
                        "> The 'Auto Insurance Certificate On File' box was unchecked\r\n"
                        "> Auto Insurance Expiration Date changed from 05/01/21 to 05/02/21\r\n"
                        "> Auto Insurance Carrier changed from 'Acme Mutual' to 'Bay Casualty.'\r\n"
                        "> Auto Insurance Policy Number changed from 'P-100' to 'P-200.'\r\n"
                        "> Auto Insurance Surcharge changed from 1.50% to 3.00%\r\n"
                        "> Auto Insurance Coverage Amount changed from $10,000.00 to $20,000.00\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeNote, NothingChangedGivesNoText) {
  APVENDOR_Record a{}, b{};
  a.Phone = b.Phone = "12345678901234567890";
  EXPECT_EQ(ChangeNoteText(a, b, USERDEF_Record{}), "");
}

TEST(ChangeNote, SeveralChangesAreCountedInTheHeaderInTableOrder) {
  APVENDOR_Record a{}, b{};
  b.Zip = "83702";
  b.Active = 1;
  b.VendorName = "New";
  a.VendorName = "Old";
  EXPECT_EQ(ChangeNoteText(a, b, USERDEF_Record{}),
            "The following 3 changes were made to this Vendor record:\r\n"
            "> Vendor Name changed from Old to New\r\n"
            "> Zip of '83702' was added.\r\n"
            "> Vendor marked Active\r\n");
}

TEST(ChangeNote, ALongNoteLosesItsLastLinesNeverItsHeader) {
  APVENDOR_Record a{}, b{};
  USERDEF_Record labels{};
  klv::rt::Text<40>* ud[] = {&b.UD1, &b.UD2,  &b.UD3,  &b.UD4,  &b.UD5,  &b.UD6,  &b.UD7, &b.UD8,
                             &b.UD9, &b.UD10, &b.UD11, &b.UD12, &b.UD13, &b.UD14, &b.UD15};
  for (auto* u : ud) *u = std::string(40, 'x');
  b.Address = std::string(50, 'y');
  const std::string text = ChangeNoteText(a, b, labels);
  EXPECT_EQ(text.size(), 1000u);
  EXPECT_EQ(text.rfind("The following 16 changes were made to this Vendor record:\r\n", 0), 0u);
}

TEST(ContactSplit, FirstMiddleInitialAndLastName) {
  struct Case {
    const char* contact;
    const char *first, *middle, *last;
  } cases[] = {
      {"Mary Ann Smith Jones", "Mary", "A", "Jones"},
      {"Cher", "Cher", "", ""},
      {"John Smith", "John", "", "Smith"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto n = SplitContact(c.contact);
    EXPECT_EQ(n.first, c.first) << c.contact;
    EXPECT_EQ(n.middle, c.middle) << c.contact;
    EXPECT_EQ(n.last, c.last) << c.contact;
  }
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_ChangeNotes_test
