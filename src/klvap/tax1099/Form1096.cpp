// Form 1096 on pre-printed stock: one form for each 1099 form type of the run (1099-NEC,
// 1099-MISC, 1099-INT, in that order), with the filer's block, the number of forms, the
// federal income tax withheld and the total reported that the form reports left in the
// module state, the form type's mark and, when the options row says so, the final-return
// mark; the marks moved by the options' nudge.
#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/Forms1099.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/picture.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap::tax1099 {

using namespace klvap::window_names;

namespace {

// The final-return mark: in the box at the right end of the line above the form-type boxes.
constexpr Long Final1096X = 7135, Final1096Y = 3448;

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : clip(s.substr(a));
}

BandLayout Detail1096() {
  return DetailBand(8000, {
      {"SYS:CompanyName", 437, 979, Natural, Natural, "@s40"},
      {"SYS:Address1", 437, 1479},
      {"SYS:Address2", 437, 1656},
      {"PayerThree", 437, 1990},
      {"APL:LienCPFilename", 437, 2323},
      {"SYS:Phone", 3115, 2323, Natural, Natural, "@s20"},
      {"APL:LienUPFilename", 427, 2656},
      {"SYS:Fax", 3115, 2656, Natural, Natural, "@s20"},
      {"SYS:FedTaxID", 427, 2990, Natural, Natural, "@s12"},
      {"Count1099", 3229, 2990, Natural, Natural, "@n5", Align::Right},
      {"Withheld1099", 4937, 2990, Natural, Natural, "@s20"},
      {"Total1099", 6240, 2990, 896, Natural, "@n21.2b", Align::Right},
      {"IntPrinted", 6375, 3771, Natural, Natural, "@s1"},
      {"MiscPrinted", 781, 4448, Natural, Natural, "@s1"},
      {"NecPrinted", 1208, 4448, 187, 198, "@s1"},
      {"FinalReturn", Final1096X, Final1096Y, Natural, Natural, "@s1"},
  });
}

int HeightSpaces1096(const std::string& setting) {
  const std::string s = clip(setting);
  if (s == "Higher") return 1;
  if (s == "Normal") return 2;
  if (s == "Lower") return 3;
  if (s == "Lowest") return 4;
  return 0;
}

}  // namespace

void Print1096() {
  const klv::abc::BufferGuard keepCompany(SYS);
  const klv::abc::BufferGuard keepLimits(APL);
  FormLocals l;
  auto& m = Module();
  const auto layout = [&l](klv::report::Report& r) {
    BuildBand(r, Detail1096(), l);
    r.add_band("SPACE", 107).fixed_height = true;
    r.add_band("PAGEBREAK", 0).break_after = true;
  };
  const auto body = [&l, &m](previewkit::ReportRun& run) {
    auto& r = run.report;
    APLIMITS.clear();
    APL.LimitID = static_cast<klv::rt::ULong>(std::strtoul(clip(REPORTFILTER.str()).c_str(), nullptr, 10));
    if (APLIMITS.get(APLIMITS.KeyLimitID) != 0) return;
    // The checkbox nudge, in tenths of an inch (negative: left or up).
    const auto dx = static_cast<Long>(APL.RefFrom.to_double() * 100), dy = static_cast<Long>(APL.FPTo.to_double() * 100);
    for (auto& c : r.band("DETAILBAND").controls)
      if (c.equate == "?NecPrinted" || c.equate == "?MiscPrinted" || c.equate == "?IntPrinted" ||
          c.equate == "?FinalReturn") {
        c.x += dx;
        c.y += dy;
      }
    SYSTEMS.set();
    if (SYSTEMS.next() != 0) SYSTEMS.clear();
    const std::string city = clip(SYS.City.str()), state = clip(SYS.State.str());
    l.PayerThree = (city.empty() ? state : city + ", " + state) + " " + clip(SYS.Zip.str());
    l.FinalReturn = APL.DuplicateNumber == 1 ? "X" : "";
    const std::string types = m.Form1096Types.str();
    bool printed = false;
    struct Type {
      char letter;
      klv::rt::ULong count;
      klv::rt::Dec total, withheld;
    };
    const Type order[] = {{'N', m.NecCount, klv::rt::Dec(m.NecTotal), klv::rt::Dec(m.NecWithheld)},
                          {'M', m.MiscCount, klv::rt::Dec(m.MiscTotal), klv::rt::Dec(m.MiscWithheld)},
                          {'I', m.IntCount, klv::rt::Dec(m.IntTotal), klv::rt::Dec(m.IntWithheld)}};
    for (const auto& t : order) {
      if (types.find(t.letter) == std::string::npos) continue;
      if (printed) run.print("PAGEBREAK");
      for (int i = HeightSpaces1096(APL.NameTo.str()); i > 0; --i) run.print("SPACE");
      l.Count1099 = static_cast<klv::rt::Short>(t.count);
      l.Total1099 = t.total;
      l.Withheld1099 = trimmed(klv::rt::format(klv::rt::Value(t.withheld), "@n-17.2"));
      l.NecPrinted = t.letter == 'N' ? "X" : "";
      l.MiscPrinted = t.letter == 'M' ? "X" : "";
      l.IntPrinted = t.letter == 'I' ? "X" : "";
      // What the form reports read afterwards: the marks as the last form printed them.
      m.NecPrinted = l.NecPrinted.str();
      m.MiscPrinted = l.MiscPrinted.str();
      m.IntPrinted = l.IntPrinted.str();
      m.Count1099 = l.Count1099;
      m.Total1099 = t.total;
      run.print("DETAILBAND");
      printed = true;
    }
  };
  RunFormReport("Print1096", "Form 1096", "1096.pdf", 500, 250, 7500, 10260, layout, body);
}

}  // namespace klvap::tax1099
