// The check run's printing windows as robot procedures: the paper prompt, the reprint
// window and the alignment check, with their inputs taken as arguments and the check
// module's flags returned as text.
#include "host/robot/procedures_check_print.hpp"

#include <charconv>
#include <string>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/run/APCheckReprintWindow.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/SwapPaperWindow.hpp"
#include "platform/rt/text.hpp"

namespace klv::robot {

namespace {
namespace ck = klvap::checks;

std::string flags() {
  return "ReprintDone " + std::to_string(ck::ReprintDone) + " CancelRun " + std::to_string(ck::CancelRun);
}
}  // namespace

void add_check_print_procedures(std::vector<Procedure>& out) {
  {
    const std::string usage = "SwapPaperWindow C|P [alignment]";
    out.push_back({"SwapPaperWindow", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     if (a.empty() || a.size() > 2 || (a[0] != "C" && a[0] != "P") ||
                         (a.size() == 2 && a[1] != "alignment"))
                       throw ArgumentError("usage: " + usage);
                     const std::string kind = a[0];
                     const bool alignment = a.size() == 2;
                     return [kind, alignment]() -> std::optional<std::string> {
                       ck::PaperKind = kind;
                       ck::AlignmentMode = alignment ? 1 : 0;
                       ck::CancelRun = 0;
                       ck::SwapPaperWindow();
                       ck::AlignmentMode = 0;
                       return "CancelRun " + std::to_string(ck::CancelRun);
                     };
                   }});
  }
  {
    const std::string usage = "EFTPaperWindow voucherNumber";
    out.push_back({"EFTPaperWindow", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     long number = 0;
                     const std::string t = a.size() == 1 ? a[0] : std::string();
                     const auto r = std::from_chars(t.data(), t.data() + t.size(), number);
                     if (a.size() != 1 || r.ec != std::errc() || r.ptr != t.data() + t.size() || number < 0)
                       throw ArgumentError("usage: " + usage);
                     return [number]() -> std::optional<std::string> {
                       ck::VoucherPaper = "Check";
                       ck::VoucherNumber = number;
                       ck::EFTPaperWindow();
                       return "VoucherPaperMark " + rt::clip(ck::VoucherPaperMark.str()) + " FirstCheck " +
                              ck::FirstCheck.to_string();
                     };
                   }});
  }
  {
    const std::string usage = "APCheckReprintWindow checkNumber...";
    out.push_back({"APCheckReprintWindow", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     if (a.empty()) throw ArgumentError("usage: " + usage);
                     const std::vector<std::string> numbers = a;
                     return [numbers]() -> std::optional<std::string> {
                       ck::PayQueue.free();
                       ck::PaidQueue.free();
                       ck::ReprintDone = 0;
                       ck::CancelRun = 0;
                       rt::ULong vendor = 0;
                       for (const auto& n : numbers) {
                         const bool voucher = n.rfind("EFT", 0) == 0;
                         auto& b = ck::PayQueue.buf;
                         b = {};
                         b.PayVendorID = ++vendor;
                         b.PayVendorName = "Vendor " + std::to_string(vendor);
                         b.PayCheckNo = voucher ? n.substr(3) : n;
                         b.PayEFT = voucher ? 3 : 0;
                         ck::PayQueue.add();
                       }
                       ck::APCheckReprintWindow();
                       std::string reprint, paid;
                       for (const auto& r : ck::PayQueue)
                         reprint += (reprint.empty() ? "" : ",") + std::to_string(r.PayVendorID);
                       for (const auto& r : ck::PaidQueue)
                         paid += (paid.empty() ? "" : ",") + rt::clip(r.PaidCheckNo.str());
                       return "reprint vendors " + reprint + " paid " + paid + " first " + ck::FirstCheck.to_string() + " " +
                              flags();
                     };
                   }});
  }
}

}  // namespace klv::robot
