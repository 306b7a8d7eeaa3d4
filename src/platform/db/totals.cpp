// Grouped totals and set updates.
#include "platform/db/totals.hpp"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"

namespace klv::db {

using namespace internal;

namespace {

struct Col {
  const Field* field;
  int element;
};

// A value of a result row, kept after its statement was reset: a number in place, a text
// as its place and length among the kept texts. The rows are kept one after another in
// one array of these (a vendor's payments make tens of thousands of groups: a row of its
// own, and a string in every value, was most of the time of reading them).
struct Cell {
  ColumnType type = ColumnType::Null;
  std::uint32_t length = 0;  // of a text
  union {
    std::int64_t i = 0;
    double r;
    std::uint64_t at;  // where a text starts among the kept texts
  };
};

// The kept rows of a query: `width` values each.
struct KeptRows {
  std::vector<Cell> cells;
  std::string texts;
  std::size_t width = 0;

  std::size_t size() const { return width == 0 ? 0 : cells.size() / width; }
  void clear() {
    cells.clear();
    texts.clear();
    width = 0;
  }
};

// A kept row read as a statement's current row, so that the fields are read from it by the
// same conversions as from the engine.
class KeptRow final : public Statement {
public:
  KeptRow(const KeptRows& rows, std::size_t row) : row_(rows.cells.data() + row * rows.width), rows_(rows) {}
  void bind_null(int) override {}
  void bind_int(int, std::int64_t) override {}
  void bind_real(int, double) override {}
  void bind_text(int, std::string_view) override {}
  bool step() override { return false; }
  void reset() override {}
  ColumnType column_type(int c) override { return row_[static_cast<std::size_t>(c)].type; }
  std::int64_t column_int(int c) override {
    const Cell& v = row_[static_cast<std::size_t>(c)];
    if (v.type == ColumnType::Integer) return v.i;
    if (v.type == ColumnType::Real) return static_cast<std::int64_t>(v.r);
    if (v.type == ColumnType::Text) return std::atoll(std::string(text(v)).c_str());
    return 0;
  }
  double column_real(int c) override {
    const Cell& v = row_[static_cast<std::size_t>(c)];
    if (v.type == ColumnType::Real) return v.r;
    if (v.type == ColumnType::Integer) return static_cast<double>(v.i);
    if (v.type == ColumnType::Text) return std::atof(std::string(text(v)).c_str());
    return 0;
  }
  std::string_view column_text(int c) override {
    const Cell& v = row_[static_cast<std::size_t>(c)];
    if (v.type == ColumnType::Text || v.type == ColumnType::Blob) return text(v);
    if (v.type == ColumnType::Null) return {};
    // A number read as text: a string of its own while the row is read.
    if (shown_.empty()) shown_.resize(rows_.width);
    std::string& s = shown_[static_cast<std::size_t>(c)];
    if (s.empty()) s = v.type == ColumnType::Integer ? std::to_string(v.i) : std::to_string(v.r);
    return s;
  }
  int column_count() override { return static_cast<int>(rows_.width); }

private:
  std::string_view text(const Cell& v) const { return std::string_view(rows_.texts).substr(v.at, v.length); }

  const Cell* row_;
  const KeptRows& rows_;
  std::vector<std::string> shown_;
};

int finish_error(int code, const File* f) {
  set_error(code, f);
  return code;
}

Col find_col(const File& f, std::string_view name) {
  std::string_view base = name;
  int element = 0;
  if (auto lb = name.find('['); lb != std::string_view::npos && name.back() == ']') {
    base = name.substr(0, lb);
    element = std::stoi(std::string(name.substr(lb + 1, name.size() - lb - 2))) - 1;
  }
  const Field* fl = f.find_field(base);
  if (!fl || element < 0 || element >= fl->count)
    throw DbError(DriverError, 0, "no field " + std::string(name) + " in " + f.label());
  return {fl, element};
}

}  // namespace

struct Totals::Impl {
  File* src;
  std::vector<Col> by;
  std::vector<std::pair<Col, rt::Value>> where;
  std::vector<std::pair<Total, Col>> totals;
  std::vector<std::string> names_by, names_where, names_totals;
  std::vector<Total> kinds;
  // The groups, read whole when the query runs: the statement is reset at once, so that
  // no read of the engine stays open while the caller works through them (on the
  // embedded engine an open read holds its snapshot, and a write of the connection after
  // another station's commit was then refused at once with 32, the busy wait never run).
  KeptRows rows;
  std::size_t next_row = 0;
  bool open = false;
  std::int64_t count = 0;

  void resolve() {
    by.clear();
    where.clear();
    totals.clear();
    for (auto& n : names_by) by.push_back(find_col(*src, n));
    for (std::size_t i = 0; i < names_where.size(); ++i) where.emplace_back(find_col(*src, names_where[i]), where_values[i]);
    for (std::size_t i = 0; i < names_totals.size(); ++i) {
      Col c = find_col(*src, names_totals[i]);
      if (c.field->type == rt::Ref::Type::Decimal && c.field->wide)
        throw DbError(DriverError, 0, "a decimal of more than 18 digits cannot be totalled: " + names_totals[i]);
      totals.emplace_back(kinds[i], c);
    }
  }
  std::vector<rt::Value> where_values;

  // Binds the where values as ?first..; returns the next parameter.
  int bind_where(Statement& s, int first) {
    std::vector<std::max_align_t> scratch((src->record_ops().size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    void* rec = scratch.data();
    src->record_ops().clear(rec);
    int p = first;
    for (auto& [c, v] : where) {
      c.field->ref(rec, c.element).set(v);
      bind_field(s, p++, *c.field, rec, c.element);
    }
    return p;
  }

  std::string col(const Dialect& d, const Col& c, const std::string& alias) const {
    return alias + "." + d.quote(c.field->column(c.element));
  }

  // "s.a = ?1 AND s.b = ?2" for the where values from parameter `first`.
  std::string where_sql(const Dialect& d, const std::string& alias, int first) const {
    std::string w;
    for (std::size_t i = 0; i < where.size(); ++i) {
      if (i) w += " AND ";
      w += col(d, where[i].first, alias) + " = " + qparam(static_cast<int>(i) + first);
    }
    return w;
  }

  std::string aggregate(const Dialect& d, Total k, const Col& c, const std::string& alias) const {
    std::string e = col(d, c, alias);
    switch (k) {
      case Total::Sum: return "SUM(" + e + ")";
      case Total::Max: return "MAX(" + e + ")";
      case Total::Min: return "MIN(" + e + ")";
      case Total::First: break;
    }
    return e;  // First is handled by the caller
  }
};

Totals::Totals(File& source) : impl_(std::make_unique<Impl>()) { impl_->src = &source; }
Totals::~Totals() = default;

Totals& Totals::by(std::string_view field) {
  impl_->names_by.emplace_back(field);
  impl_->open = false;
  return *this;
}
Totals& Totals::where(std::string_view field, rt::Value value) {
  impl_->names_where.emplace_back(field);
  impl_->where_values.push_back(std::move(value));
  impl_->open = false;
  return *this;
}
Totals& Totals::total(Total kind, std::string_view field) {
  impl_->names_totals.emplace_back(field);
  impl_->kinds.push_back(kind);
  impl_->open = false;
  return *this;
}

int Totals::open() {
  Impl& m = *impl_;
  m.open = false;
  try {
    ThreadContext& c = thread_context();
    ensure_schema(c, *m.src);
    m.resolve();
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    std::string table = d.quote(m.src->table());
    std::string group, sel;
    for (std::size_t i = 0; i < m.by.size(); ++i) {
      group += (i ? ", " : "") + m.col(d, m.by[i], "s");
      sel += m.col(d, m.by[i], "s") + ", ";
    }
    sel += "COUNT(*)";
    bool has_first = false;
    for (auto& [k, col] : m.totals) {
      if (k == Total::First) {
        has_first = true;
        if (d.bare_columns) sel += ", " + m.col(d, col, "s");
        else sel += ", (array_agg(" + m.col(d, col, "s") + " ORDER BY s." + d.quote("_pos") + "))[1]";
      } else {
        sel += ", " + m.aggregate(d, k, col, "s");
      }
    }
    // First: the engine gives the other columns of the row holding MIN(_pos) (a bare column
    // beside a single MIN is taken from that row).
    if (has_first) sel += ", MIN(s." + d.quote("_pos") + ")";
    std::string sql = "SELECT " + sel + " FROM " + table + " AS s";
    if (!m.where.empty()) sql += " WHERE " + m.where_sql(d, "s", 1);
    if (!group.empty()) sql += " GROUP BY " + group + " ORDER BY " + group;
    if (has_first) {
      bool others = false;
      for (auto& t : m.totals) others |= t.first != Total::First;
      if (others) throw DbError(DriverError, 0, "first() cannot be mixed with other totals in one query");
    }
    Statement& st = conn.prepare(sql);
    st.reset();
    m.bind_where(st, 1);
    m.rows.clear();
    m.next_row = 0;
    m.count = 0;
    try {
      while (st.step()) {
        const int n = st.column_count();
        m.rows.width = static_cast<std::size_t>(n);
        for (int i = 0; i < n; ++i) {
          Cell& v = m.rows.cells.emplace_back();
          v.type = st.column_type(i);
          if (v.type == ColumnType::Integer) {
            v.i = st.column_int(i);
          } else if (v.type == ColumnType::Real) {
            v.r = st.column_real(i);
          } else if (v.type != ColumnType::Null) {
            const std::string_view t = st.column_text(i);
            v.at = m.rows.texts.size();
            v.length = static_cast<std::uint32_t>(t.size());
            m.rows.texts.append(t);
          }
        }
      }
    } catch (...) {
      st.reset();
      m.rows.clear();
      throw;
    }
    st.reset();
    m.open = true;
    return finish_error(0, m.src);
  } catch (const DbError& e) {
    set_error(e.code(), m.src, e.driver_code(), e.what());
    return e.code();
  }
}

int Totals::next() {
  Impl& m = *impl_;
  if (!m.open) return finish_error(RecordNotAvailable, m.src);
  try {
    if (m.next_row >= m.rows.size()) {
      m.open = false;
      m.rows.clear();
      return finish_error(RecordNotAvailable, m.src);
    }
    KeptRow s(m.rows, m.next_row++);
    void* rec = m.src->buffer();
    int col = 0;
    for (auto& b : m.by) read_field(s, col++, *b.field, rec, b.element);
    m.count = s.column_int(col++);
    for (auto& [k, t] : m.totals) read_field(s, col++, *t.field, rec, t.element);
    return finish_error(0, m.src);
  } catch (const DbError& e) {
    set_error(e.code(), m.src, e.driver_code(), e.what());
    return e.code();
  }
}

std::int64_t Totals::count() const { return impl_->count; }

int Totals::update(File& target, std::string_view target_field, const std::vector<std::string_view>& match, rt::Value absent,
                   std::int64_t* changed) {
  Impl& m = *impl_;
  if (changed) *changed = 0;
  try {
    ThreadContext& c = thread_context();
    ensure_schema(c, *m.src);
    ensure_schema(c, target);
    m.resolve();
    if (m.totals.empty() || match.size() != m.by.size())
      throw DbError(DriverError, 0, "an update needs a total and one target field for each group field");
    if (c.tx_active) {
      bool listed = false;
      for (const File* f : c.tx_files) listed |= f->table() == target.table();
      if (!listed) throw DbError(DriverError, 0, target.label() + " is not among the transaction's files");
    }
    Col tcol = find_col(target, target_field);
    {
      const Field& a = *tcol.field;
      const Field& b = *m.totals.front().second.field;
      // Stored values are copied as they are: a decimal's units must mean the same.
      if (a.type != b.type || a.places != b.places || a.wide || b.wide)
        throw DbError(DriverError, 0, "the total of " + b.name + " does not fit " + target.label() + ":" + a.name);
    }
    std::vector<Col> tmatch;
    for (auto n : match) tmatch.push_back(find_col(target, n));
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    std::string tname = d.quote(target.table());
    // The group's total for the target row; ?1: the absent value, ?2..: the where values.
    std::string cond;
    for (std::size_t i = 0; i < m.by.size(); ++i)
      cond += (i ? " AND " : "") + m.col(d, m.by[i], "s") + " = " + tname + "." + d.quote(tmatch[i].field->column(tmatch[i].element));
    if (!m.where.empty()) cond += " AND " + m.where_sql(d, "s", 2);
    auto& [kind, scol] = m.totals.front();
    std::string value = kind == Total::First
                            ? "SELECT " + m.col(d, scol, "s") + " FROM " + d.quote(m.src->table()) + " AS s WHERE " + cond +
                                  " ORDER BY s." + d.quote("_pos") + " LIMIT 1"
                            : "SELECT " + m.aggregate(d, kind, scol, "s") + " FROM " + d.quote(m.src->table()) + " AS s WHERE " + cond;
    std::string figure = "COALESCE((" + value + "), ?1)";
    std::string tc = d.quote(tcol.field->column(tcol.element));
    const std::string pos = d.quote("_pos");
    std::string sql = "UPDATE " + tname + " SET " + tc + " = " + figure + ", " + d.quote("_ver") + " = " + d.quote("_ver") +
                      " + 1 WHERE " + tc + " IS DISTINCT FROM " + figure;
    auto bind = [&](Statement& s) {
      std::vector<std::max_align_t> scratch((target.record_ops().size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
      void* rec = scratch.data();
      target.record_ops().clear(rec);
      tcol.field->ref(rec, tcol.element).set(absent);
      bind_field(s, 1, *tcol.field, rec, tcol.element);
      return m.bind_where(s, 2);
    };
    if (d.update_listed_rows) {
      // The rows whose value differs, read first with the groups made in one pass over the
      // source and joined to the target; then only those are written, each with its
      // group's figure taken again as it is at the write (a row another station changed
      // in between is written as it then is, or left when it no longer differs).
      std::string keys, on;
      for (std::size_t i = 0; i < m.by.size(); ++i) {
        const std::string k = d.quote("k" + std::to_string(i));
        keys += (i ? ", " : "") + m.col(d, m.by[i], "s");
        on += (i ? " AND " : "") + std::string("g.") + k + " = t." + d.quote(tmatch[i].field->column(tmatch[i].element));
      }
      std::string named;
      for (std::size_t i = 0; i < m.by.size(); ++i) named += m.col(d, m.by[i], "s") + " AS " + d.quote("k" + std::to_string(i)) + ", ";
      std::string groups = "SELECT " + std::string(kind == Total::First ? "DISTINCT ON (" + keys + ") " : "") + named +
                           (kind == Total::First ? m.col(d, scol, "s") : m.aggregate(d, kind, scol, "s")) + " AS " +
                           d.quote("v") + " FROM " + d.quote(m.src->table()) + " AS s";
      if (!m.where.empty()) groups += " WHERE " + m.where_sql(d, "s", 2);
      groups += kind == Total::First ? " ORDER BY " + keys + ", s." + pos : " GROUP BY " + keys;
      Statement& list = conn.prepare("SELECT t." + pos + " FROM " + tname + " AS t LEFT JOIN (" + groups + ") AS g ON " + on +
                                     " WHERE t." + tc + " IS DISTINCT FROM COALESCE(g." + d.quote("v") + ", ?1)");
      list.reset();
      bind(list);
      std::string positions;
      try {
        while (list.step()) positions += (positions.empty() ? "" : ",") + std::to_string(list.column_int(0));
      } catch (...) {
        list.reset();
        throw;
      }
      list.reset();
      if (positions.empty()) {
        if (changed) *changed = 0;
        return finish_error(0, &target);
      }
      const int array_param = 2 + static_cast<int>(m.where.size());
      sql += " AND " + pos + " = ANY(CAST(" + qparam(array_param) + " AS BIGINT[]))";
      Statement& s = conn.prepare(sql);
      s.reset();
      bind(s);
      s.bind_text(array_param, "{" + positions + "}");
      s.step();
      s.reset();
    } else {
      Statement& s = conn.prepare(sql);
      s.reset();
      bind(s);
      s.step();
      s.reset();
    }
    std::int64_t n = conn.changes();
    if (changed) *changed = n;
    if (n) ++table_generation(c, target.table_id());  // scans and views of the target read afresh
    return finish_error(0, &target);
  } catch (const DbError& e) {
    set_error(e.code(), &target, e.driver_code(), e.what());
    return e.code();
  }
}

int add_to_rows(File& target, std::string_view match, std::string_view field,
                const std::vector<std::pair<std::int64_t, std::int64_t>>& amounts,
                std::vector<std::int64_t>* not_written) {
  try {
    ThreadContext& c = thread_context();
    ensure_schema(c, target);
    const Col mcol = find_col(target, match);
    const Col fcol = find_col(target, field);
    using Type = rt::Ref::Type;
    const Type mt = mcol.field->type;
    if (mt != Type::Byte && mt != Type::Short && mt != Type::UShort && mt != Type::Long && mt != Type::ULong)
      throw DbError(DriverError, 0, target.label() + ":" + mcol.field->name + " is not a whole number");
    if (fcol.field->type != Type::Decimal || fcol.field->wide)
      throw DbError(DriverError, 0, "amounts are added to a decimal of up to 18 digits, not to " + target.label() + ":" +
                                        fcol.field->name);
    if (c.tx_active && !c.tx_all) {
      bool listed = false;
      for (const File* f : c.tx_files) listed |= f->table() == target.table();
      if (!listed) throw DbError(DriverError, 0, target.label() + " is not among the transaction's files");
    }
    // Pairs of one value added up, in the order first met.
    std::vector<std::pair<std::int64_t, std::int64_t>> sums;
    std::unordered_map<std::int64_t, std::size_t> at;
    for (const auto& [value, amount] : amounts) {
      const auto [it, added] = at.emplace(value, sums.size());
      if (added)
        sums.emplace_back(value, amount);
      else
        sums[it->second].second += amount;
    }
    // A sum of this size or more does not fit the field.
    std::int64_t limit = 1;
    for (int i = 0; i < fcol.field->digits; ++i) limit *= 10;
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    const std::string table = d.quote(target.table());
    const std::string figure = table + "." + d.quote(fcol.field->column(fcol.element));
    const std::string key = table + "." + d.quote(mcol.field->column(mcol.element));
    const std::string ver = d.quote("_ver");
    std::unordered_set<std::int64_t> written;
    auto run = [&](Statement& s) {
      try {
        while (s.step()) written.insert(s.column_int(0));
      } catch (...) {
        s.reset();
        throw;
      }
      s.reset();
    };
    if (!d.pairs_from_arrays.empty()) {
      // The pairs as two arrays, a few thousand a statement.
      constexpr std::size_t kPart = 4096;
      const std::string v = "m." + d.quote("v");
      Statement& s = conn.prepare("UPDATE " + table + " SET " + d.quote(fcol.field->column(fcol.element)) + " = " + figure +
                                  " + " + v + ", " + ver + " = " + table + "." + ver + " + 1 FROM " + d.pairs_from_arrays +
                                  " WHERE " + key + " = m." + d.quote("k") + " AND abs(" + figure + " + " + v + ") < " +
                                  qparam(3) + " RETURNING m." + d.quote("k"));
      for (std::size_t from = 0; from < sums.size(); from += kPart) {
        std::string values = "{", adds = "{";
        for (std::size_t i = from; i < std::min(sums.size(), from + kPart); ++i) {
          values += (i == from ? "" : ",") + std::to_string(sums[i].first);
          adds += (i == from ? "" : ",") + std::to_string(sums[i].second);
        }
        s.reset();
        s.bind_text(1, values + "}");
        s.bind_text(2, adds + "}");
        s.bind_int(3, limit);
        run(s);
      }
    } else {
      Statement& s = conn.prepare("UPDATE " + table + " SET " + d.quote(fcol.field->column(fcol.element)) + " = " + figure +
                                  " + " + qparam(2) + ", " + ver + " = " + ver + " + 1 WHERE " + key + " = " + qparam(1) +
                                  " AND abs(" + figure + " + " + qparam(2) + ") < " + qparam(3) + " RETURNING " + key);
      for (const auto& [value, amount] : sums) {
        s.reset();
        s.bind_int(1, value);
        s.bind_int(2, amount);
        s.bind_int(3, limit);
        run(s);
      }
    }
    if (not_written)
      for (const auto& [value, amount] : sums)
        if (!written.count(value)) not_written->push_back(value);
    if (!written.empty()) ++table_generation(c, target.table_id());  // scans and views of the file read afresh
    return finish_error(0, &target);
  } catch (const DbError& e) {
    set_error(e.code(), &target, e.driver_code(), e.what());
    return e.code();
  }
}

}  // namespace klv::db
