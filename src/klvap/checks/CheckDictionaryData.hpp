#pragma once
// The check form dictionary's field tables (name and default picture), in order.
#include <string>
#include <vector>

namespace klvap::checks::dictionary_data {

struct FieldRow {
  std::string name;
  std::string picture;
};

const std::vector<FieldRow>& APCPrintSingles();  // the 45 single fields of APCPrint
const std::vector<FieldRow>& JCCostFields();     // 11
const std::vector<FieldRow>& APVendorFields();   // 70
const std::vector<FieldRow>& JCHeaderFields();   // 157
const std::vector<FieldRow>& DataFields();       // the 7 "@Data" company variables

}  // namespace klvap::checks::dictionary_data
