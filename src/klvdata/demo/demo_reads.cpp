// The demo company's reads of whole tables for a few fields (demo_reads.hpp): a view of the
// file projected onto those fields, read by pages of a few hundred rows.
#include "klvdata/demo/demo_reads.hpp"

#include "platform/db/view.hpp"

namespace klvdata::demo {

int read_fields(klv::db::File& file, klv::db::Key* key, std::vector<std::string> fields,
                const std::function<bool()>& row) {
  klv::db::View view(file);
  if (key) view.order(*key);
  view.project(file, std::move(fields));
  // Pages of a few hundred rows: a page's buffer is cleared whole for each view, however
  // few rows the file has (2,000 rows of a jobs' record cleared for its 400 jobs, every read).
  view.page_size(250);
  int rc = view.open();
  while (rc == 0 && (rc = view.next()) == 0)
    if (!row()) return 0;
  return rc == klv::db::RecordNotAvailable ? 0 : rc;
}

}  // namespace klvdata::demo
