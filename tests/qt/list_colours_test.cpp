// A selected row's colours: on the desktop's highlight its text takes the highlight's text
// colour (the row's own selected text colour would not read on it); a row that gives its
// own selected fill shows its own selected text colour on it.
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include "qt/list_model.hpp"

namespace klv::qt::test {
namespace {

struct OpenDelegate : ListDelegate {
  using ListDelegate::ListDelegate;
  using ListDelegate::initStyleOption;
};

TEST(QtListColours, AHighlightedRowReadsInTheHighlightsTextColourUnlessItGivesItsOwnFill) {
  const QColor light_green(128, 255, 128), yellow(255, 255, 0), navy(0, 0, 128);
  QStandardItemModel model(3, 1);
  model.setData(model.index(0, 0), light_green, ListModel::SelectedFg);  // own text, desktop's fill
  model.setData(model.index(1, 0), yellow, ListModel::SelectedFg);       // own text on its own fill
  model.setData(model.index(1, 0), navy, ListModel::SelectedBg);
  OpenDelegate delegate;
  const QPalette desktop;
  struct Case {
    int row;
    bool selected;
    QColor text, fill;
  };
  for (const Case& c : {Case{0, true, desktop.color(QPalette::HighlightedText), desktop.color(QPalette::Highlight)},
                        Case{1, true, yellow, navy}, Case{2, true, desktop.color(QPalette::HighlightedText),
                                                              desktop.color(QPalette::Highlight)},
                        Case{1, false, desktop.color(QPalette::HighlightedText), desktop.color(QPalette::Highlight)}}) {
    QStyleOptionViewItem option;
    option.palette = desktop;
    if (c.selected) option.state |= QStyle::State_Selected;
    delegate.initStyleOption(&option, model.index(c.row, 0));
    EXPECT_EQ(option.palette.color(QPalette::HighlightedText), c.text) << "row " << c.row;
    EXPECT_EQ(option.palette.color(QPalette::Highlight), c.fill) << "row " << c.row;
  }
}

}  // namespace
}  // namespace klv::qt::test
