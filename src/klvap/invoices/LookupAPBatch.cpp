// "Select an Invoice Batch": the unposted batches with their invoice counts (a batch that
// holds invoices in bold), and the chosen batch left in APB when the caller asked to
// select.
#include "klvap/invoices/LookupAPBatch.hpp"

#include <cstdlib>
#include <string>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/totals.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klvap {

namespace invoices {

unsigned long CountBatchInvoices(unsigned batch) {
  klv::abc::BufferGuard keep(klvdata::APIB);
  // The batch's range of the batch key, counted by the engine.
  klv::db::Totals t(klvdata::APINVB);
  t.by("BatchNo").where("BatchNo", klv::rt::Value(BatchNoText(batch)));
  if (t.open() != 0 || t.next() != 0) return 0;
  return static_cast<unsigned long>(t.count());
}

}  // namespace invoices

namespace {

using namespace klvap::window_names;
using klv::abc::BrowseRow;

struct BatchLookup;

// The batches; a batch that holds invoices is shown in bold.
struct BatchLookupList : BrowseClass {
  explicit BatchLookupList(BrowseWindow& w, klv::rt::ULong& quantity)
      : BrowseClass(w, "?BROWSE:1", APBATCH), BatchQuantity(quantity) {}
  klv::rt::ULong& BatchQuantity;
  void SetQueueRecord(BrowseRow& row) override {
    BatchQuantity = static_cast<klv::rt::ULong>(invoices::CountBatchInvoices(APB.BatchID));
    BrowseClass::SetQueueRecord(row);
    const long style = BatchQuantity > 0 ? 2 : 1;
    for (auto& s : row.styles) s = style;
  }
};

struct BatchLookup : BrowseWindow {
  klv::ui::Window win{"Select an Invoice Batch"};
  klv::rt::ULong BatchQuantity = 0;
  BatchLookupList BRW1{*this, BatchQuantity};
  klv::rt::Bindings::Scope scope;

  Level Init() override {
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    win.help = "LookupAPBatch";
    klv::rt::Bindings::current().bind("BatchQuantity", BatchQuantity);
    win.add(ControlKind::List, "?BROWSE:1")
        .list_format("44L(2)|M*Y~Batch ID~@s10@127L(2)|M*Y~Description~@s25@52R(2)|M*Y~Invoices~L(2)@n13@");
    win.add(ControlKind::Button, "?SELECT:2", "&Select");
    win.add(ControlKind::Button, "?CLOSE", "Close").hot_key(Key::F10);

    OpenRelated(APBATCH);
    OpenFile(APINVB);
    BRW1.AddSortOrder(APBATCH.KeyBatchID);
    BRW1.AddLocator(LocatorKind::Step, "APB:BatchID");
    BRW1.AddField("APB:BatchID");
    BRW1.AddField("APB:Description");
    BRW1.AddField([this] { return klv::rt::Value(BatchQuantity); });
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    BRW1.SelectControl = "?SELECT:2";
    BRW1.CloseControl = "?CLOSE";
    AddBrowse(BRW1);
    ProcedureName = "LookupAPBatch";
    Open();
    return Level::Benign;
  }
};

}  // namespace

void LookupAPBatch() { RunWindow<BatchLookup>(); }

}  // namespace klvap
