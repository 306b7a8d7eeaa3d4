#pragma once
// Purchase orders for the trade invoice form's tests: PO-50 of vendor 7 with a taxable job
// line and a G/L line, PO-60 of vendor 8, a subcontract commitment SC-1 and the fully
// reconciled PO-70; helpers that read order lines and count links.
#include <string>
#include <string_view>

#include "invoice_form_fixture.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"

namespace invtest {

inline void add_order(klv::rt::Long id, klv::rt::Long vendor, const char* number, int commitment = 0,
                      int reconciled = 0) {
  POMASTER.clear();
  POM.POID = id;
  POM.VendorID = vendor;
  POM.PONumber = number;
  POM.SubCommitment = static_cast<klv::rt::Byte>(commitment);
  POM.Reconciled = static_cast<klv::rt::Byte>(reconciled);
  POM.Terms = "Net 30";
  ASSERT_EQ(POMASTER.add(), 0);
}

struct OrderLine {
  klv::rt::Long id;
  klv::rt::Long po;
  const char* type = "Job";
  const char* ordered = "10";
  double price = 5;
  int taxable = 1;
  const char* item = "";
  const char* unit = "EA";
};

inline void add_order_line(const OrderLine& o) {
  PODETAIL.clear();
  POD.POID = o.po;
  POD.DetailID = o.id;
  POD.SequenceNo = o.id;
  POD.DetailType = o.type;
  POD.JobID = std::string_view(o.type) == "Job" ? "120000" : "";
  POD.CostCode = "01000M";
  POD.Account = "5100";
  POD.ItemID = o.item;
  POD.UnitName = o.unit;
  POD.Description = "Order line " + std::to_string(o.id);
  POD.QtyOrdered = std::string_view(o.ordered);
  POD.UnitPrice = o.price;
  POD.PriceThisInvoice = o.price;
  POD.TotalAmount = klv::rt::Dec::parse(o.ordered).value() * klv::rt::Dec::from_double(o.price);
  POD.Taxable = static_cast<klv::rt::Byte>(o.taxable);
  ASSERT_EQ(PODETAIL.add(), 0);
}

inline PODETAIL_Record order_line(klv::rt::Long id) {
  PODETAIL.clear();
  POD.DetailID = id;
  EXPECT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
  return POD;
}

inline void link(klv::rt::ULong invoice, klv::rt::ULong line, const char* qty) {
  POREC.clear();
  POR.DetailID = line;
  POR.InvoiceID = invoice;
  POR.LinkType = "I";
  POR.QtyReconciled = std::string_view(qty);
  ASSERT_EQ(POREC.add(), 0);
}

inline long links_of(klv::rt::ULong invoice) {
  long n = 0;
  POREC.clear();
  POR.InvoiceID = invoice;
  if (POREC.set(POREC.KeyInvoiceID, POREC.KeyInvoiceID) == 0)
    while (POREC.next() == 0 && POR.InvoiceID == invoice) ++n;
  return n;
}

class POTest : public InvoiceFormTest {
 protected:
  void SetUp() override {
    InvoiceFormTest::SetUp();
    add_order(50, 7, "PO-50");
    add_order_line({501, 50});
    add_order_line({502, 50, "G/L Account", "4", 25.0, 0});
    add_order(60, 8, "PO-60");
    add_order_line({601, 60, "G/L Account", "2", 100.0, 0});
    add_order(65, 8, "SC-1", 1);
    add_order(70, 7, "PO-70", 0, 2);
    POMASTER.clear();
    POM.POID = 50;
    ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    POM.TaxAmount = std::string_view("4.00");
    POM.TaxRate = 8;
    POM.PreTaxAmount = std::string_view("150.00");
    ASSERT_EQ(POMASTER.put(), 0);
  }
};

}  // namespace invtest
