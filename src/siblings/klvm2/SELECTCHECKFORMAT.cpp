// The choice of a form stock of the kind FULLNAME names (vendor label stocks and the rest),
// starting at the current one, answered in FULLNAME.
#include "siblings/klvm2/SELECTCHECKFORMAT.hpp"

#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/list_source.hpp"

namespace klvm2 {

namespace {

using klv::ui::ControlKind;
using klv::ui::Level;

// Offers the form stocks of one kind in a small modal list and hands the pick back through
// FULLNAME. SELECTCHECKFORMAT splits FULLNAME into kind and current stock, the window fills its
// queue from the stock list, and the accepted row ends up in chosen, which the caller copies out
// after Run returns.
struct StockRow {
  klv::rt::Text<20> Stock;
  static constexpr auto fields() { return klv::rt::queue_fields(&StockRow::Stock); }
};

struct StockWindow : klv::abc::WindowManager {
  StockWindow(const std::vector<std::string>& stocks, const std::string& current) {
    for (const auto& s : stocks) {
      rows.buf.Stock = s;
      rows.add();
      // The record count after the add is the new row's 1-based position; a current stock that is
      // not in the list leaves start at 1.
      if (s == current) start = static_cast<long>(rows.records());
    }
  }
  klv::ui::Window w{"Select a Label Format"};
  klv::rt::Queue<StockRow> rows;
  long start = 1;
  // Set by Select alone, so closing the window in another way leaves it empty and the answer
  // blank.
  std::string chosen;

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    w.add(ControlKind::List, "?List").list_format("80L(2)|M~Label Stock~@s20@").rows(klv::ui::queue_source(rows));
    w.add(ControlKind::Button, "?Select", "&Select").make_default();
    w.add(ControlKind::Button, "?Cancel", "&Cancel");
    window = &w;
    CancelControl = "?Cancel";
    Open();
    w.select("?List", start);
    return Level::Benign;
  }

  Level TakeAccepted() override {
    if (w.field() == "?Select") {
      const long row = w.control("?List").selected;
      // Without a valid selected row, Select does nothing and the window stays open.
      if (row >= 1 && row <= static_cast<long>(rows.records())) {
        rows.get(row);
        chosen = klv::rt::clip(rows.buf.Stock.str());
        w.post(klv::ui::Event::CloseWindow);
      }
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

std::vector<std::string> FormStocks(const std::string& kind) {
  if (kind == "VL") return {"5160", "5161", "5366", "5385"};
  return {};
}

void SELECTCHECKFORMAT() {
  using namespace klvdata;
  const std::string given = klv::rt::clip(FULLNAME.str());
  // "VL5161" splits into kind "VL" and current stock "5161", which opens the list on row 2; "VL"
  // alone opens it on row 1.
  const std::string kind = given.substr(0, std::min<std::size_t>(2, given.size()));
  const auto stocks = FormStocks(kind);
  // Blanked before the early return, so an unknown kind answers blank as well.
  FULLNAME = "";
  if (stocks.empty()) return;
  StockWindow window(stocks, given.size() > 2 ? given.substr(2) : std::string());
  window.Run();
  FULLNAME = window.chosen;
}

}  // namespace klvm2
