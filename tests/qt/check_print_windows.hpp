#pragma once
// The check run's printing windows with what the run hands them: the paper prompts for
// check stock, the voucher paper choice on blank paper, and the reprint window over a few
// printed checks and a voucher of the demo's vendors.
#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/run/APCheckReprintWindow.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/SwapPaperWindow.hpp"

namespace check_print_windows {

namespace ck = klvap::checks;

inline void swap_paper() {
  ck::PaperKind = "C";
  ck::AlignmentMode = 0;
  ck::SwapPaperWindow();
  ck::CancelRun = 0;
}

inline void eft_paper() {
  ck::VoucherPaper = "Blank";
  ck::VoucherNumber = 5001;
  ck::EFTPaperWindow();
}

inline void reprint() {
  ck::PayQueue.free();
  ck::PaidQueue.free();
  const struct {
    unsigned vendor;
    const char* name;
    const char* amount;
    const char* number;
    int eft;
  } rows[] = {{101, "Acme Concrete Supply", "1250.00", "1001", 0},
              {102, "Bolt Structural Steel", "48210.75", "1002", 0},
              {103, "Cole Electrical Contractors", "310.40", "1003", 0},
              {104, "Dune Excavating", "9800.00", "5001", 3}};
  for (const auto& r : rows) {
    auto& b = ck::PayQueue.buf;
    b = {};
    b.PayVendorID = r.vendor;
    b.PayVendorName = r.name;
    b.PayAmount = r.amount;
    b.PayCheckNo = r.number;
    b.PayEFT = static_cast<klv::rt::Byte>(r.eft);
    ck::PayQueue.add();
  }
  ck::APCheckReprintWindow();
  ck::PayQueue.free();
  ck::PaidQueue.free();
  ck::CancelRun = 0;
  ck::ReprintDone = 0;
}

}  // namespace check_print_windows
