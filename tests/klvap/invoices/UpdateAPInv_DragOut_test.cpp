// Dragging an attachment out of the trade invoice form's list: the file it offers, under
// the name it had when attached, dropped or cancelled; a plain press drags nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "invoice_form_fixture.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "platform/ui/drag_out.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_UpdateAPInv_DragOut_test {

namespace {

using namespace invtest;
using klv::ui::DragResult;
using klv::ui::Window;

std::string content_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(InvoiceFormTest, AnAttachmentDraggedOutIsOfferedAsItsFile) {
  const auto id = add_invoice(7, "A-17", {});
  const std::string scan = (root / "-scan 01.pdf").string();
  std::ofstream(scan) << "scanned invoice";
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id));
  BoxDriver script;
  script.clipboard = "kept text";
  script.choose("?SHEET1", "Attachments")
      .press("?INSERTIMAGE")
      .choose_file(scan)
      .then([](Window& w) {
        auto& list = w.control("?IMAGELIST");
        const auto& props = klv::ui::extras(list).properties;
        EXPECT_EQ(std::any_cast<int>(props.at("FieldEquate")), list.number());
        EXPECT_TRUE(props.count("DataObject"));
        EXPECT_TRUE(props.count("DragData"));
      })
      .select_row("?IMAGELIST", 1)  // a press without a drag offers nothing
      .drag_out("?IMAGELIST", 1)
      .drag_out("?IMAGELIST", 1, false)
      .press("?CANCEL");
  run_form(ChangeRecord);
  script.verify_done();
  ASSERT_EQ(script.dragged_out.size(), 2u);
  const auto& [offered, result] = script.dragged_out[0];
  EXPECT_EQ(result, DragResult::Dropped);
  ASSERT_EQ(offered.files.size(), 1u);
  EXPECT_EQ(offered.text, offered.files[0]);
  const std::filesystem::path file(offered.text);
  // Written under its own name, less the leading "-", outside the company's folders.
  EXPECT_EQ(file.filename(), "scan 01.pdf");
  EXPECT_NE(file.parent_path(), root);
  EXPECT_EQ(content_of(offered.text), "scanned invoice");
  EXPECT_EQ(script.dragged_out[1].second, DragResult::Cancelled);
  EXPECT_EQ(script.dragged_out[1].first.text, offered.text);  // the second drag replaced the copy
  EXPECT_EQ(content_of(offered.text), "scanned invoice");
  EXPECT_TRUE(std::filesystem::exists(scan));  // the attached file itself is left alone
  // The drag put the path on the clipboard and emptied it when it ended.
  EXPECT_EQ(script.clipboard, "");
}

}  // namespace

}  // namespace invoices_UpdateAPInv_DragOut_test
