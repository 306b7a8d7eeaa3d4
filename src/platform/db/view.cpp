// Views: one SQL query per view, read in pages with keyset paging over the view's order.
#include "platform/db/view.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/db/database.hpp"
#include "platform/db/internal.hpp"
#include "platform/rt/encoding.hpp"

namespace klv::db {

using namespace internal;
using rt::Ref;
using rt::Syntax;
using rt::Value;

// Ties names such as "PFX:Field" to the storage in the file's buffer, so an expression compiled
// with them reads whatever record is there when it is tested. View::prepare() relies on these same
// addresses to recognise columns in a filter.
void bind_record(rt::Bindings& bindings, const File& file) {
  void* buf = file.buffer();
  for (const Field& f : file.fields()) {
    if (f.count == 1) {
      bindings.bind(file.prefix() + ":" + f.name, f.ref(buf, 0));
    } else {
      // Elements are named from 1 but addressed from 0: the name ending in "[1]" is bound to
      // element 0.
      for (int e = 0; e < f.count; ++e)
        bindings.bind(file.prefix() + ":" + f.name + "[" + std::to_string(e + 1) + "]", f.ref(buf, e));
    }
  }
}

namespace {

bool iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // toupper is undefined for negative values, so each char goes through unsigned char
           // first.
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

bool is_text(const Field& f) { return f.type == Ref::Type::Text || f.type == Ref::Type::CText; }

// A value bound to a statement.
struct Param {
  ColumnType type = ColumnType::Integer;
  std::int64_t i = 0;
  double r = 0;
  std::string s;  // UTF-8

  static Param integer(std::int64_t v) { Param p; p.type = ColumnType::Integer; p.i = v; return p; }
  static Param real(double v) { Param p; p.type = ColumnType::Real; p.r = v; return p; }
  static Param text(std::string utf8) { Param p; p.type = ColumnType::Text; p.s = std::move(utf8); return p; }
  // The type chooses which member is sent. Any type not listed goes as null, and the other members
  // are ignored.
  void bind(Statement& st, int n) const {
    switch (type) {
      case ColumnType::Integer: st.bind_int(n, i); break;
      case ColumnType::Real: st.bind_real(n, r); break;
      case ColumnType::Text: st.bind_text(n, s); break;
      default: st.bind_null(n); break;
    }
  }
  // Keeps the value in the type the database returned, so that binding it again in a paging
  // condition compares like with like.
  static Param column(Statement& st, int c) {
    switch (st.column_type(c)) {
      case ColumnType::Integer: return integer(st.column_int(c));
      case ColumnType::Real: return real(st.column_real(c));
      case ColumnType::Text: return text(std::string(st.column_text(c)));
      default: { Param p; p.type = ColumnType::Null; return p; }
    }
  }
};

// The order values of a row, as a mark holds them.
struct KeySpan {
  const Param* first = nullptr;
  std::size_t n = 0;
};

// The order values of a page's rows, shared with the marks taken of its rows: a mark is a
// row's span within the block, so taking one copies nothing. A page read while marks
// still hold the block fills a new one.
struct KeyBlock {
  // The spans in rows point into this vector, so it must not be resized while spans into it are in
  // use. step() sizes it first and fills the spans afterwards.
  std::vector<Param> keys;  // the rows' values, the order's parts a row
  std::vector<KeySpan> rows;
};

// A mark of values that are not a page's (the row last returned came from a mark).
struct OwnKeys {
  std::vector<Param> keys;
  // Points into the keys of the same object, so the two have to live and be shared together.
  KeySpan span;
};

// The cast holds because both branches of View::mark() store the address of a KeySpan. A new way
// of making marks must do the same.
const KeySpan& span_of(const View::Mark& mark) { return *static_cast<const KeySpan*>(mark.keys.get()); }

// Takes off blanks only, as fixed texts are padded, whereas trim() takes off white space at both
// ends.
std::string clip(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Text whose order against stored text is the same in SQL as in the code page: plain
// ASCII from the blank up.
bool order_safe(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= ' ' && static_cast<unsigned char>(c) < 0x80; });
}

// A number as a count of 10^-scale units, when it is whole in those units.
std::optional<std::int64_t> scaled(const Value& v, int scale) {
  try {
    rt::Dec d;
    if (v.kind() == Value::Kind::Int) d = rt::Dec(v.as_int());
    else if (v.kind() == Value::Kind::Dec) d = v.as_dec();
    else if (v.kind() == Value::Kind::Real) d = rt::Dec::from_double(v.as_real());
    else d = rt::to_number(v.as_text());
    // The number is moved to stored units and must be whole there. With scale 2, 12.34 becomes
    // 1234, while 12.345 becomes 1234.5 and is given up.
    rt::Dec s = rt::Dec::mul(d, rt::dec_pow10(scale));
    if (rt::Dec::cmp(s.trunc(0), s) != 0) return std::nullopt;
    rt::Int128 u = s.units(0);
    // Units are bound as 64-bit integers, so a larger count is refused rather than cut.
    if (u > INT64_MAX || u < INT64_MIN) return std::nullopt;
    return static_cast<std::int64_t>(u);
  } catch (...) {
    // A conversion that throws counts as "not exact", so callers have one failure to handle.
    return std::nullopt;
  }
}

}  // namespace

// The view's definition (files, order, filter, ranges), what prepare() derives from it, and the
// reading position. srcs[0] is the primary file and joins follow in the order they were added,
// which is also the order of their columns in the select.
struct View::Impl {
  struct Src {
    File* file;
    Key* key = nullptr;  // the join key (nullptr for the primary)
    std::vector<std::string> links;
    JoinKind kind = JoinKind::Outer;
    std::vector<std::string> projection;
    std::string alias;
    // Field and element, from 0. The select lists them in this order and step() reads them back by
    // counting columns, so both must walk the list alike.
    std::vector<std::pair<const Field*, int>> cols;  // columns read
    RecordStore page;
    // Record position and version for each row of the page. Position 0 marks a row for which an
    // outer join found nothing.
    std::vector<std::int64_t> pos, ver;
    std::uint64_t gen = 0;  // the table's write generation when the page was read
  };
  struct OrderItem {
    std::string expr;
    bool desc;
    std::size_t src = 0;           // the file whose buffer holds the value
    const Field* field = nullptr;  // nullptr: the file's record position
    int element = 0;
    // Set when expr folds the column with upper(). key_param() then has to fold the value compared
    // with it as well.
    bool upper = false;
    // The select's column that holds the part's value as it is (its field, or the primary
    // row's position, read among the rows' columns); -1: the part's own column after them.
    int column = -1;
  };
  struct Range {
    std::string field;
    Value lo, hi;
  };

  std::vector<Src> srcs;
  Key* key = nullptr;
  std::vector<std::string> order_texts;
  std::string filter_text;
  std::vector<Range> ranges;
  std::size_t page_rows = 100;

  // Prepared at open.
  bool opened = false;
  // base_text is the select and its joins, from_text the joins alone for the counting queries, and
  // where_text the conditions without any paging. sql_first reads the first page forward.
  std::string base_text, from_text, where_text, sql_first;
  // The values of where_text in placeholder order. They are bound first, from 1, and the order
  // values and the page limit are numbered after them.
  std::vector<Param> params;
  std::vector<OrderItem> order;
  std::optional<rt::Expression> filter_expr;  // the filter compiled at open, kept for set()
  bool test_rows = false;                      // part of the filter is tested on each row
  const ThreadContext* context = nullptr;      // the thread's the view was prepared on
  // The opposite of test_rows once prepared. While it is false the query may return rows the
  // filter refuses, so count() has to read the rows instead of asking for a COUNT.
  bool all_in_sql = true;
  std::string filter_err;
  const Dialect* dialect = nullptr;

  // Reading.
  bool have_last = false;
  bool exhausted = false;
  bool page_forward = true;
  bool from_current = false;     // the next page starts at the values in start_keys
  std::vector<Param> start_keys;
  // Order values of the row last handed out or resumed from. Every turn, refreshed page and new
  // page continues from here while have_last is set.
  std::vector<Param> last_keys;
  std::shared_ptr<KeyBlock> page_keys = std::make_shared<KeyBlock>();  // the page's rows' order values
  bool last_on_page = false;     // last_keys are those of page row page_i - 1
  // Rows on the page, and the next one to hand out. Setting both to 0 makes step() read a page.
  std::size_t page_n = 0, page_i = 0;
  // The connection generation the view was prepared on. After a reconnection step() refuses to
  // read until the view is prepared again.
  std::uint64_t conn_gen = 0;
  std::int64_t rows_read = 0;

  // Streaming (stream()): the query without pages, on a connection of the view's own.
  bool stream_wanted = false;
  std::unique_ptr<Connection> stream_conn;
  std::string stream_sql;
  Statement* stream_st = nullptr;  // the read under way
  bool streaming = false;          // the next page comes from the read under way

  // Row i of the page into the files' buffers, each file's current record.
  void take(ThreadContext& c, std::size_t i) {
    for (auto& s : srcs) {
      s.file->record_ops().copy(s.file->buffer(), s.page.at(i));
      FileState& fs = file_state(c, *s.file);
      fs.cur_pos = s.pos[i];
      fs.cur_ver = s.ver[i];
      // The row as read, so that a put writes only what the caller changes.
      fs.loaded.reserve(1, s.file->record_ops().size);
      s.file->record_ops().copy(fs.loaded.at(0), s.page.at(i));
      // Position 0 means that the join found no row, so there is no stored record to compare a
      // later put with.
      fs.have_loaded = fs.cur_pos != 0;
    }
  }

  // Ends the read under way (its statement reset: the engine lets go of what it held).
  void end_stream() {
    // The statement belongs to stream_conn, so this has to run before that connection is dropped,
    // as close() does.
    if (stream_st) stream_st->reset();
    stream_st = nullptr;
    streaming = false;
  }

  std::string col(std::size_t src, const Field& f, int element) const {
    std::string c = srcs[src].alias + "." + dialect->quote(f.column(element));
    // A missing row of an outer join gives nulls, which no comparison matches. They are turned
    // into '' or 0, the same values the cleared buffer shows for that row.
    if (src > 0 && srcs[src].kind == JoinKind::Outer) c = "COALESCE(" + c + (is_text(f) ? ", '')" : ", 0)");
    return c;
  }

  // Finds "PFX:Field" among the view's files.
  std::optional<std::pair<std::size_t, const Field*>> lookup(std::string_view name) const {
    auto colon = name.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    for (std::size_t i = 0; i < srcs.size(); ++i) {
      // A prefix that matches without the field does not end the search, as a later file may share
      // the prefix.
      if (!iequal(srcs[i].file->prefix(), name.substr(0, colon))) continue;
      const Field* f = srcs[i].file->find_field(name.substr(colon + 1));
      // Array fields are not found by this look-up, so a join link, a range or an order text
      // cannot name one.
      if (f && f->count == 1) return std::make_pair(i, f);
    }
    return std::nullopt;
  }

  // ---- filter translation

  struct Sql {
    enum class Type { Bool, Num, Text } type = Type::Bool;
    std::string text;              // for columns and conditions
    // A constant term has its value here and leaves text empty. It becomes a parameter only when
    // constant_for() knows which column it is compared with.
    bool constant = false;
    Value value;                   // the constant
    int scale = 0;                 // Num columns: decimal places of the stored units
    bool upper = false;            // Text: upper() of a column (ASCII folding only)
  };

  // Maps a field's address in its file's buffer to the file's index, the field and the element. A
  // filter name is recognised as a column by where it points, not by its spelling.
  std::map<const void*, std::pair<std::size_t, std::pair<const Field*, int>>> by_ptr;

  // The placeholder's number is the count of parameters after the push. If the SQL text it goes
  // into is thrown away, params must be cut back too, or later placeholders and values no longer
  // match.
  std::string emit(const Param& p) {
    params.push_back(p);
    return qparam(params.size());
  }

  // Turns one operand into a column expression or a constant. nullopt means that SQL could not be
  // relied on to give the same result, and the comparison is then tested on each row in the code.
  std::optional<Sql> term(const Syntax& s) {
    switch (s.kind) {
      case Syntax::Kind::Number: {
        Sql r;
        r.type = Sql::Type::Num;
        r.constant = true;
        r.value = s.literal;
        return r;
      }
      case Syntax::Kind::Text: {
        Sql r;
        r.type = Sql::Type::Text;
        r.constant = true;
        r.value = s.literal;
        return r;
      }
      case Syntax::Kind::Name: {
        const rt::Binding& b = s.binding;
        // A computed name is evaluated once, here, and its result serves the whole query. set()
        // evaluates it again.
        if (b.computed()) {
          Sql r;
          r.constant = true;
          r.value = (*b.compute)();
          r.type = r.value.kind() == Value::Kind::Text ? Sql::Type::Text : Sql::Type::Num;
          return r;
        }
        auto it = by_ptr.find(b.ref.ptr);
        if (it != by_ptr.end() && it->second.second.first->type == b.ref.type) {
          const Field& f = *it->second.second.first;
          Sql r;
          r.text = col(it->second.first, f, it->second.second.second);
          switch (f.type) {
            case Ref::Type::Text: r.type = Sql::Type::Text; break;
            case Ref::Type::CText: return std::nullopt;  // keeps trailing blanks in storage
            case Ref::Type::SReal: return std::nullopt;
            case Ref::Type::Real: return std::nullopt;
            case Ref::Type::Decimal:
              // Wide decimals are stored as text, where "10" sorts before "9", so their
              // comparisons stay in the code.
              if (f.wide) return std::nullopt;
              r.type = Sql::Type::Num;
              // The column holds units: with 2 places, 1.50 is stored as 150. The scale lets
              // constant_for() bring the other side to the same units.
              r.scale = f.places;
              break;
            default: r.type = Sql::Type::Num; break;
          }
          return r;
        }
        // Any other variable: its value now.
        Sql r;
        r.constant = true;
        r.value = b.ref.get();
        r.type = r.value.kind() == Value::Kind::Text ? Sql::Type::Text : Sql::Type::Num;
        return r;
      }
      case Syntax::Kind::Call: {
        if ((s.name == "UPPER" || s.name == "CLIP") && s.children.size() == 1) {
          auto a = term(s.children[0]);
          if (!a || a->type != Sql::Type::Text) return std::nullopt;
          // A function of a constant is worked out here, so the query only carries the result.
          if (a->constant) {
            a->value = Value(s.name == "UPPER" ? rt::upper(a->value.as_text()) : clip(a->value.as_text()));
            return a;
          }
          if (s.name == "UPPER") {
            a->text = "upper(" + a->text + ")";
            a->upper = true;
          }
          // CLIP needs no SQL on a column, since bind_field stores Text fields without their
          // trailing blanks.
          return a;
        }
        return std::nullopt;
      }
      case Syntax::Kind::Unary:
        // A minus sign in front of a number is folded into the constant. Other unary operands are
        // left to the code.
        if (s.op == rt::ExprOp::Neg && s.children[0].kind == Syntax::Kind::Number) {
          Sql r;
          r.type = Sql::Type::Num;
          r.constant = true;
          r.value = Value(rt::Dec::sub(rt::Dec(0), s.children[0].literal.as_dec()));
          return r;
        }
        return std::nullopt;
      default: return std::nullopt;
    }
  }

  // A constant compared with a term of `like`'s type; nullopt when it cannot be exact.
  // `ordered`: the comparison orders (<, >) rather than tests equality.
  std::optional<std::string> constant_for(const Sql& like, const Value& v, bool ordered, bool* never = nullptr) {
    if (like.type == Sql::Type::Text) {
      if (v.kind() != Value::Kind::Text) return std::nullopt;  // a text against a number compares as numbers
      std::string t = clip(v.as_text());
      // Outside plain ASCII the stored text may sort differently from the code page, and SQL's
      // upper() folds ASCII letters only. Such a value is refused for ordering and against an
      // upper() column, but still serves for plain equality.
      if ((ordered || like.upper) && !order_safe(t)) return std::nullopt;
      return emit(Param::text(rt::cp1252_to_utf8(t)));
    }
    if (v.kind() == Value::Kind::Real) return std::nullopt;
    auto u = scaled(v, like.scale);
    if (!u) {
      // A two-place column cannot equal 1.005, so equality has a known answer without a parameter.
      // The returned string is then empty, and the caller must look at never before using it.
      if (never && !ordered) {
        *never = true;
        return std::string();
      }
      return std::nullopt;
    }
    return emit(Param::integer(*u));
  }

  std::optional<std::string> condition(const Syntax& s) {
    switch (s.kind) {
      // One part that does not translate gives up the whole group. Parameters already emitted for
      // the other parts stay behind until translate() cuts them off.
      case Syntax::Kind::Logic: {
        std::string r = "(";
        for (std::size_t i = 0; i < s.children.size(); ++i) {
          auto c = condition(s.children[i]);
          if (!c) return std::nullopt;
          if (i) r += s.op == rt::ExprOp::And ? " AND " : " OR ";
          r += *c;
        }
        return r + ")";
      }
      case Syntax::Kind::Unary:
        if (s.op == rt::ExprOp::Not) {
          auto c = condition(s.children[0]);
          if (!c) return std::nullopt;
          // NOT is exact only because conditions are never null here: columns are declared NOT
          // NULL and col() replaces the nulls of an outer join.
          return "(NOT " + *c + ")";
        }
        break;
      case Syntax::Kind::Binary: {
        const char* op = nullptr;
        switch (s.op) {
          case rt::ExprOp::Eq: op = "="; break;
          case rt::ExprOp::Ne: op = "<>"; break;
          case rt::ExprOp::Lt: op = "<"; break;
          case rt::ExprOp::Le: op = "<="; break;
          case rt::ExprOp::Gt: op = ">"; break;
          case rt::ExprOp::Ge: op = ">="; break;
          default: return std::nullopt;
        }
        auto a = term(s.children[0]);
        auto b = term(s.children[1]);
        if (!a || !b) return std::nullopt;
        bool ordered = s.op != rt::ExprOp::Eq && s.op != rt::ExprOp::Ne;
        // Neither side depends on the row, so the comparison is decided now by the expression
        // engine's own rules and enters the query as a fixed truth.
        if (a->constant && b->constant) {
          auto c = rt::compare(a->value, b->value);
          bool t = s.op == rt::ExprOp::Eq ? c == 0 : s.op == rt::ExprOp::Ne ? c != 0 : s.op == rt::ExprOp::Lt ? c < 0
                 : s.op == rt::ExprOp::Le ? c <= 0 : s.op == rt::ExprOp::Gt ? c > 0 : c >= 0;
          return std::string(t ? "(1=1)" : "(1=0)");
        }
        if (a->constant || b->constant) {
          const Sql& colside = a->constant ? *b : *a;
          const Sql& constside = a->constant ? *a : *b;
          bool never = false;
          auto p = constant_for(colside, constside.value, ordered, &never);
          // No stored value can equal the constant, so <> holds for each row and = for none.
          if (never) return std::string(s.op == rt::ExprOp::Ne ? "(1=1)" : "(1=0)");
          if (!p) return std::nullopt;
          // The sides keep the order they had in the filter, so the operator does not have to be
          // turned round for "5 < column".
          return a->constant ? "(" + *p + " " + op + " " + b->text + ")" : "(" + a->text + " " + op + " " + *p + ")";
        }
        if (a->type != b->type) return std::nullopt;
        // Units of different scales do not compare: 1.5 is 150 with two places and 1500 with
        // three.
        if (a->type == Sql::Type::Num && a->scale != b->scale) return std::nullopt;
        // Two text columns are compared for plain equality only, because ordering and folding
        // could differ from the code page's.
        if (a->type == Sql::Type::Text && (ordered || a->upper != b->upper || a->upper)) return std::nullopt;
        return "(" + a->text + " " + op + " " + b->text + ")";
      }
      case Syntax::Kind::Call:
        if (s.name == "INLIST" && s.children.size() >= 2) {
          auto x = term(s.children[0]);
          // The first argument has to be a column and the others constants; other forms of INLIST
          // are tested in the code.
          if (!x || x->constant) return std::nullopt;
          std::string list;
          for (std::size_t i = 1; i < s.children.size(); ++i) {
            auto v = term(s.children[i]);
            if (!v || !v->constant) return std::nullopt;
            bool never = false;
            auto p = constant_for(*x, v->value, false, &never);
            // A value the column cannot hold can never match, so it is left out of the list.
            if (never) continue;
            if (!p) return std::nullopt;
            if (!list.empty()) list += ", ";
            list += *p;
          }
          // Every value was left out, so no row can match.
          if (list.empty()) return std::string("(1=0)");
          return "(" + x->text + " IN (" + list + "))";
        }
        break;
      case Syntax::Kind::Name:
      case Syntax::Kind::Number:
      case Syntax::Kind::Text: {
        auto t = term(s);
        if (!t) return std::nullopt;
        if (t->constant) {
          // A bare value counts as true when it is a text with something other than blanks, or a
          // number other than 0. The column form below follows the same rule.
          bool truth = t->value.kind() == Value::Kind::Text ? !clip(t->value.as_text()).empty()
                                                            : rt::compare(t->value, Value(0)) != 0;
          return std::string(truth ? "(1=1)" : "(1=0)");
        }
        return "(" + t->text + (t->type == Sql::Type::Text ? " <> '')" : " <> 0)");
      }
      default: break;
    }
    return std::nullopt;
  }

  // The conditions of the ranges and of the filter compiled at open, with the values
  // they compare with (bound names' and variables' as they stand now) as parameters. False
  // when the filter does not translate whole: its rows are then tested in the code, the
  // parts of a top-level AND that translate still narrowing the query.
  bool translate(std::vector<std::string>& where) {
    // Parameters are rebuilt from nothing, ranges first and then the filter, in the order their
    // placeholders appear in the text.
    params.clear();
    for (auto& r : ranges) {
      auto found = lookup(r.field);
      if (!found) throw std::invalid_argument("range names no field of the view: " + r.field);
      Sql like;
      like.type = is_text(*found->second) ? Sql::Type::Text : Sql::Type::Num;
      // Other number types are compared as whole numbers, with scale 0.
      like.scale = found->second->type == Ref::Type::Decimal ? found->second->places : 0;
      std::string e = col(found->first, *found->second, 0);
      auto lo = constant_for(like, r.lo, false);
      auto hi = constant_for(like, r.hi, false);
      // A bound that cannot be given exactly is refused rather than rounded, since rounding would
      // move the edge of the range. The caller reports it as an invalid filter.
      if (!lo || !hi) throw std::invalid_argument("range values do not fit the field " + r.field);
      where.push_back(e + " >= " + *lo + " AND " + e + " <= " + *hi);
    }
    if (!filter_expr) return true;
    const Syntax* root = filter_expr->syntax();
    std::size_t before = params.size();
    auto whole = root ? condition(*root) : std::optional<std::string>("(1=1)");
    if (whole) {
      where.push_back(*whole);
      return true;
    }
    // Drops what the failed attempt emitted and keeps the values of the ranges before it.
    params.resize(before);
    // Leaving a part out of an AND only lets more rows through, and the row test removes them.
    // Leaving a part out of an OR would lose rows, so an OR is not split.
    if (root->kind == Syntax::Kind::Logic && root->op == rt::ExprOp::And) {
      for (const Syntax& part : root->children) {
        // Each part is tried on its own. One that fails takes its parameters with it, so the parts
        // after it are numbered without gaps.
        std::size_t mark = params.size();
        auto c = condition(part);
        if (c) where.push_back(*c);
        else params.resize(mark);
      }
    }
    return false;
  }

  void set_where(const std::vector<std::string>& where) {
    where_text.clear();
    for (std::size_t i = 0; i < where.size(); ++i) where_text += (i ? " AND " : "") + where[i];
    sql_first = query(true, 0);
    // The streamed query has no limit and therefore no limit parameter. Its text must be renewed
    // together with sql_first, since both use the same params.
    if (stream_conn) stream_sql = query(true, 0, false);
  }

  // ---- order

  void add_order_text(const std::string& text) {
    std::vector<std::string> items;
    // Commas split the text only outside parentheses, so a comma within a call stays in its item.
    int depth = 0;
    std::string cur;
    for (char c : text) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ',' && depth == 0) {
        items.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    items.push_back(cur);
    for (std::string item : items) {
      item = trim(item);
      if (item.empty()) continue;
      bool desc = false;
      if (item[0] == '+' || item[0] == '-') {
        desc = item[0] == '-';
        item = trim(item.substr(1));
      }
      bool upper = false;
      // Takes the name out of the call: "UPPER(V:N)" has 10 characters, and 3 from position 6
      // leave "V:N".
      if (item.size() > 7 && iequal(item.substr(0, 6), "UPPER(") && item.back() == ')') {
        upper = true;
        item = trim(item.substr(6, item.size() - 7));
      }
      auto found = lookup(item);
      if (!found) throw std::invalid_argument("order names no field of the view: " + item);
      std::string e = col(found->first, *found->second, 0);
      if (upper && is_text(*found->second)) e = "upper(" + e + ")";
      // UPPER around a number changes nothing, so it is dropped both from the SQL and from the
      // folding in key_param().
      bool up = upper && is_text(*found->second);
      order.push_back({e, desc, found->first, found->second, 0, up});
    }
  }

  // Rows after (forward) or before the values ?first.. in the view's order; `strict`
  // leaves out the row with exactly those values.
  // Only the first `parts` parts of the order take part (all when 0).
  std::string after_condition(std::size_t first_param, bool forward, bool strict, std::size_t parts = 0) const {
    auto param = [&](std::size_t i) { return qparam(first_param + i); };
    // An ascending part read forward needs greater values, and so does a descending part read
    // backward. The other two cases need smaller ones.
    auto greater = [&](std::size_t i) { return order[i].desc != forward; };
    const std::size_t n = parts ? std::min(parts, order.size()) : order.size();
    std::string e;
    // Built from the last part outward. For two ascending parts a and b with values 1 and 2,
    // strict and forward, it gives (a > ?1 OR (a = ?1 AND (b > ?2))). Only the innermost part
    // takes "=" when the row itself is to be included.
    for (std::size_t i = n; i-- > 0;) {
      std::string op = greater(i) ? ">" : "<";
      if (i + 1 == n) e = "(" + order[i].expr + " " + op + (strict ? "" : "=") + " " + param(i) + ")";
      else e = "(" + order[i].expr + " " + op + " " + param(i) + " OR (" + order[i].expr + " = " + param(i) + " AND " + e + "))";
    }
    // The nested condition already implies this bound. It is stated apart because a plain range on
    // the first part is easier for the database to serve from an index than an OR.
    std::string bound = order[0].expr + (greater(0) ? " >= " : " <= ") + param(0);
    return bound + " AND " + e;
  }

  // The query of one way of reading: `from` 0 from the first (or last) row, 1 after the
  // last row returned, 2 at or after the values of the current records.
  std::string query(bool forward, int from, bool paged = true) const {
    std::string w = where_text;
    // After a seek() start_keys may cover only the leading parts of the order. The last row's
    // values always cover them all.
    const std::size_t parts = from == 1 ? order.size() : start_keys.size();
    if (from) {
      if (!w.empty()) w += " AND ";
      w += after_condition(params.size() + 1, forward, from == 1, parts);
    }
    std::string order_by;
    for (std::size_t i = 0; i < order.size(); ++i)
      order_by += (i ? ", " : "") + order[i].expr + ((order[i].desc == forward) ? " DESC" : "");
    // Placeholders run in the order conditions, order values, limit. With 2 parameters and 3 order
    // parts the values are 3 to 5 and the limit is 6. step() binds in the same order.
    std::size_t limit = params.size() + (from ? parts : 0) + 1;
    return base_text + (w.empty() ? "" : " WHERE " + w) + " ORDER BY " + order_by + (paged ? " LIMIT " + qparam(limit) : "");
  }

  // The stored form of a value of an order part.
  static Param key_param(const OrderItem& o, const Value& v) {
    // A part without a field is a record position, which is a plain integer.
    if (!o.field) return Param::integer(v.as_int());
    switch (o.field->type) {
      case Ref::Type::Text:
      case Ref::Type::CText: {
        // Text fields are stored without trailing blanks and CText fields with them, so the value
        // is given the same form before it is compared.
        std::string t = o.field->type == Ref::Type::Text ? clip(v.as_text()) : v.as_text();
        // Only a to z are folded, to match what upper() does to the column in the database.
        if (o.upper)
          for (char& ch : t)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        return Param::text(rt::cp1252_to_utf8(t));
      }
      case Ref::Type::SReal:
      case Ref::Type::Real: return Param::real(v.as_real());
      case Ref::Type::Decimal: {
        // A value between two stored units compares as a real number of units.
        if (auto u = scaled(v, o.field->places)) return Param::integer(*u);
        // With two places, 1.125 becomes 112.5 units and falls between the stored 112 and 113, so
        // a seek still lands in the right spot.
        double r = v.as_real();
        for (int i = 0; i < o.field->places; ++i) r *= 10;
        return Param::real(r);
      }
      default: return Param::integer(v.as_int());
    }
  }

  // The order values of the records now in the buffers.
  std::vector<Param> current_keys(ThreadContext& c) const {
    // Reads the buffers as they are, including changes the caller made to them. The position comes
    // from the file's state, as it is not a field.
    std::vector<Param> keys;
    for (const OrderItem& o : order) {
      const File& f = *srcs[o.src].file;
      if (!o.field) {
        keys.push_back(Param::integer(file_state(c, f).cur_pos));
        continue;
      }
      keys.push_back(key_param(o, o.field->ref(f.buffer(), o.element).get()));
    }
    return keys;
  }
};

// The primary goes in first, and the rest of the class relies on finding it at srcs[0].
View::View(File& primary) : impl_(std::make_unique<Impl>()) {
  Impl::Src s;
  s.file = &primary;
  impl_->srcs.push_back(std::move(s));
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
View::~View() = default;

// The links name fields of files already in the view and are paired with the key's leading
// components in order. prepare() checks them, so a wrong link is reported by open() and not here.
View& View::join(File& file, Key& key, std::vector<std::string> links, JoinKind kind) {
  if (&key.file() != &file) throw std::logic_error("join key of another file");
  Impl::Src s;
  s.file = &file;
  s.key = &key;
  s.links = std::move(links);
  s.kind = kind;
  impl_->srcs.push_back(std::move(s));
  // A changed definition makes the prepared query stale. Reading is refused until the view is
  // opened again, except that count() and records() open it themselves.
  impl_->opened = false;
  return *this;
}

View& View::project(File& file, std::vector<std::string> fields) {
  // Names replace an earlier projection of the file. An empty list means every field, and a file
  // that is not in the view is passed over.
  for (auto& s : impl_->srcs)
    if (s.file == &file) s.projection = std::move(fields);
  impl_->opened = false;
  return *this;
}

View& View::order(Key& key) {
  // A second key replaces the first, while order texts add up and come after the key.
  impl_->key = &key;
  impl_->opened = false;
  return *this;
}

View& View::order(std::string text) {
  impl_->order_texts.push_back(std::move(text));
  impl_->opened = false;
  return *this;
}

View& View::filter(std::string text) {
  // A new filter replaces the old one, whereas ranges add up and all have to hold.
  impl_->filter_text = std::move(text);
  impl_->opened = false;
  return *this;
}

View& View::range(std::string field, Value low, Value high) {
  impl_->ranges.push_back({std::move(field), std::move(low), std::move(high)});
  impl_->opened = false;
  return *this;
}

View& View::page_size(int rows) {
  // At least one row, since an empty page would be taken for the end. The limit is a bound
  // parameter, so a new size takes effect with the next page and without preparing again.
  impl_->page_rows = static_cast<std::size_t>(std::max(1, rows));
  return *this;
}

View& View::stream() {
  impl_->stream_wanted = true;
  impl_->opened = false;
  return *this;
}

// False also when streaming was asked for but no connection could be had, in which case the view
// reads by pages.
bool View::streams() const { return impl_->opened && impl_->stream_conn != nullptr; }

bool View::filter_in_sql() const { return impl_->all_in_sql; }
const std::string& View::filter_error() const { return impl_->filter_err; }
const std::string& View::sql() const { return impl_->sql_first; }

namespace {
int report(int code, const File* f, int driver = 0, std::string msg = {}) {
  set_error(code, f, driver, std::move(msg));
  return code;
}
}  // namespace

int View::open() {
  int rc = prepare();
  if (rc != 0) return rc;
  return rewind();
}

// Builds columns and joins, then the order, then the conditions, and last the SQL. This can be
// repeated at will, because all derived state is reset first. On failure the view is left
// unopened, with the error set.
int View::prepare() {
  Impl& m = *impl_;
  File* primary = m.srcs[0].file;
  try {
    ThreadContext& c = thread_context();
    for (auto& s : m.srcs) ensure_schema(c, *s.file);
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    m.dialect = &d;
    m.conn_gen = c.conn_gen;
    m.params.clear();
    m.order.clear();
    m.filter_expr.reset();
    m.test_rows = false;
    m.all_in_sql = true;
    m.filter_err.clear();
    m.by_ptr.clear();

    // Columns and joins.
    std::string select, from;
    for (std::size_t i = 0; i < m.srcs.size(); ++i) {
      auto& s = m.srcs[i];
      // Aliases t0, t1 and so on keep columns apart when the same field names or the same table
      // occur twice.
      s.alias = "t" + std::to_string(i);
      s.cols.clear();
      for (const Field& f : s.file->fields()) {
        bool wanted = s.projection.empty() ||
                      std::any_of(s.projection.begin(), s.projection.end(), [&](const std::string& p) { return iequal(p, f.name); });
        if (!wanted) continue;
        for (int e = 0; e < f.count; ++e) s.cols.emplace_back(&f, e);
      }
      // Every field is registered, including those a projection leaves out, since the filter may
      // still compare them in SQL.
      for (const Field& f : s.file->fields())
        for (int e = 0; e < f.count; ++e) m.by_ptr[f.ref(s.file->buffer(), e).ptr] = {i, {&f, e}};
      if (i) select += ", ";
      // Position and version lead each file's columns. step() counts on that, and reads a null
      // position as "no row joined".
      select += s.alias + "." + d.quote("_pos") + ", " + s.alias + "." + d.quote("_ver");
      for (auto& [f, e] : s.cols) select += ", " + s.alias + "." + d.quote(f->column(e));
      if (i == 0) {
        from = d.quote(s.file->table()) + " " + s.alias;
        continue;
      }
      const auto& comps = s.key->components();
      // Fewer links than components are allowed. Several rows may then join, and the remaining
      // components put them in order below.
      if (s.links.empty() || s.links.size() > comps.size()) throw std::invalid_argument("join on " + s.key->name() + ": links do not fit the key");
      if (s.key->folded()) throw std::invalid_argument("join on " + s.key->name() + ": a folded key serves look-ups only");
      std::string on;
      for (std::size_t k = 0; k < s.links.size(); ++k) {
        auto link = m.lookup(s.links[k]);
        // An ON clause can refer only to tables that stand before it, so a link must come from an
        // earlier file.
        if (!link || link->first >= i) throw std::invalid_argument("join link names no earlier field: " + s.links[k]);
        std::string lhs = s.alias + "." + d.quote(comps[k].field->column(comps[k].element));
        std::string rhs = m.srcs[link->first].alias + "." + d.quote(link->second->column(0));
        if (is_text(*comps[k].field) != is_text(*link->second)) rhs = "CAST(" + rhs + " AS TEXT)";
        if (comps[k].nocase) lhs += d.nocase;
        if (!on.empty()) on += " AND ";
        on += lhs + " = " + rhs;
      }
      // Rows whose key components are all empty are kept out of the join. For a number and a text
      // component this adds NOT (a=0 AND b=''), so a blank link does not find blank rows.
      if (s.key->exclude_empty()) {
        std::string empty = "NOT (";
        bool first = true;
        for (const auto& comp : comps) {
          if (!first) empty += " AND ";
          first = false;
          empty += s.alias + "." + d.quote(comp.field->column(comp.element)) + (is_text(*comp.field) ? "=''" : "=0");
        }
        on += " AND " + empty + ")";
      }
      from += (s.kind == JoinKind::Outer ? " LEFT JOIN " : " JOIN ") + d.quote(s.file->table()) + " " + s.alias + " ON " + on;
    }

    // Order: the key, the order texts, the primary row, then each join's further key
    // components and row.
    if (m.key) {
      if (&m.key->file() != primary) throw std::invalid_argument("order key of another file");
      if (m.key->folded()) throw std::invalid_argument("order by " + m.key->name() + ": a folded key serves look-ups only");
      for (const auto& comp : m.key->components()) {
        std::string e = "t0." + d.quote(comp.field->column(comp.element));
        if (comp.nocase) e += d.nocase;
        m.order.push_back({e, comp.descending, 0, comp.field, comp.element, false});
      }
    }
    for (const auto& t : m.order_texts) m.add_order_text(t);
    // The position makes the primary row unique in the order. Without it, rows with equal values
    // at the end of a page would be skipped when the next page starts strictly after them.
    m.order.push_back({"t0." + d.quote("_pos"), false, 0, nullptr, 0, false});
    for (std::size_t i = 1; i < m.srcs.size(); ++i) {
      auto& s = m.srcs[i];
      const auto& comps = s.key->components();
      // The linked components are the same for all rows joined to one primary row, so only those
      // after them can order the joined rows.
      for (std::size_t k = s.links.size(); k < comps.size(); ++k) {
        std::string e = m.col(i, *comps[k].field, comps[k].element);
        if (comps[k].nocase) e += d.nocase;
        m.order.push_back({e, comps[k].descending, i, comps[k].field, comps[k].element, false});
      }
      // Tells apart joined rows with equal keys, for the same reason as the primary's position. A
      // join without a row counts as 0, because a null would drop out of the paging comparisons.
      m.order.push_back({"COALESCE(" + s.alias + "." + d.quote("_pos") + ", 0)", false, i, nullptr, 0, false});
    }

    // Conditions: ranges, then the filter.
    std::string ftext = trim(m.filter_text);
    if (!ftext.empty()) {
      rt::Bindings& b = rt::Bindings::current();
      rt::Bindings::Scope scope(b);
      for (auto& s : m.srcs) bind_record(b, *s.file);
      auto compiled = rt::Expression::compile(ftext, b);
      if (!compiled) {
        m.filter_err = compiled.error.message();
        m.opened = false;
        return report(InvalidFilter, primary, 0, m.filter_err);
      }
      m.filter_expr = std::move(*compiled.expression);
    }
    std::vector<std::string> where;
    m.all_in_sql = m.translate(where);
    m.test_rows = !m.all_in_sql;

    // The read under way belongs to the old query, so it is ended before the new text is set.
    m.end_stream();
    if (m.stream_wanted && !m.stream_conn) {
      // A connection that cannot be made only means reading by pages.
      try {
        m.stream_conn = reading_connection(c);
        if (m.stream_conn && !d.long_read_setup.empty()) m.stream_conn->exec(d.long_read_setup);
      } catch (const DbError&) {
        m.stream_conn.reset();
      }
    }
    // A part that is a column of the primary file's as read (a collation orders it without
    // changing its value) is taken from that column; only the others are selected apart.
    for (auto& o : m.order) {
      o.column = -1;
      // Joined files are left out because their order value replaces nulls while the column read
      // does not, and a folded part because its value differs from the column.
      if (o.src != 0 || o.upper) continue;
      if (!o.field) {
        o.column = 0;  // the position
        continue;
      }
      const auto& cols = m.srcs[0].cols;
      // Columns 0 and 1 are position and version, so the field at index j is column j + 2.
      for (std::size_t j = 0; j < cols.size(); ++j)
        if (cols[j].first == o.field && cols[j].second == o.element) o.column = static_cast<int>(j) + 2;
    }
    m.base_text = "SELECT " + select;
    for (const auto& o : m.order)
      if (o.column < 0) m.base_text += ", " + o.expr;
    m.base_text += " FROM " + from;
    m.from_text = from;
    m.set_where(where);
    // Prepared now so that a statement the database refuses is reported by open() and not by the
    // first next().
    conn.prepare(m.sql_first);
    m.opened = true;
    m.conn_gen = c.conn_gen;
    m.context = &c;
  } catch (const DbError& e) {
    m.opened = false;
    return report(e.code(), primary, e.driver_code(), e.what());
  } catch (const std::invalid_argument& e) {
    m.opened = false;
    // Errors in joins, order texts and ranges arrive here too, so filter_error() may hold a
    // message that is not about the filter.
    m.filter_err = e.what();
    return report(InvalidFilter, primary, 0, e.what());
  }
  return 0;
}

int View::set() {
  Impl& m = *impl_;
  if (!m.opened) return report(RecordNotAvailable, m.srcs[0].file);
  // Bound names are read again: a changed value takes effect from here. A filter that
  // translated whole is translated again with the new values (its columns and order as
  // prepared); what then no longer translates whole is prepared afresh.
  if (m.all_in_sql) {
    try {
      ThreadContext& c = thread_context();
      // The short way needs the thread context and the connection the view was prepared on, since
      // dialect and statements come from them.
      if (m.context == &c && m.conn_gen == c.conn_gen) {
        std::vector<std::string> where;
        if (m.translate(where)) {
          m.set_where(where);
          thread_connection(c).prepare(m.sql_first);
          return rewind();
        }
      }
    } catch (const DbError& e) {
      return report(e.code(), m.srcs[0].file, e.driver_code(), e.what());
    } catch (const std::invalid_argument&) {
      // Prepared afresh below, which reports it.
    }
  }
  // Resets whatever the attempt above left in params.
  int rc = prepare();
  if (rc != 0) return rc;
  return rewind();
}

int View::rewind() {
  Impl& m = *impl_;
  m.end_stream();
  // Only a read from the first row can stream. Turning round, seeking and resuming all go through
  // end_stream() and continue by pages.
  m.streaming = m.stream_conn != nullptr;
  m.have_last = false;
  m.from_current = false;
  m.exhausted = false;
  // Nothing is read here; the first next() or previous() fetches the page.
  m.page_n = m.page_i = 0;
  return report(0, m.srcs[0].file);
}

int View::next() { return step(true); }
int View::previous() { return step(false); }

int View::reset_to_current() {
  Impl& m = *impl_;
  if (!m.opened) return report(RecordNotAvailable, m.srcs[0].file);
  try {
    ThreadContext& c = thread_context();
    // The values are taken now, so later changes to the buffers do not move the starting point.
    // The next step includes the row with exactly these values, if there is one.
    m.start_keys = m.current_keys(c);
  } catch (const DbError& e) {
    return report(e.code(), m.srcs[0].file, e.driver_code(), e.what());
  }
  m.end_stream();
  m.have_last = false;
  m.from_current = true;
  m.exhausted = false;
  m.page_n = m.page_i = 0;
  return report(0, m.srcs[0].file);
}

// Hands out the next row of the page, fetching a page when there is none, and repeats until a row
// passes the filter. The end is reported as RecordNotAvailable.
int View::step(bool forward) {
  Impl& m = *impl_;
  File* primary = m.srcs[0].file;
  if (!m.opened) return report(RecordNotAvailable, primary);
  try {
    send_held_rows();  // rows a bulk add holds back are read with the others
    ThreadContext& c = thread_context();
    Connection& conn = thread_connection(c);
    // The view's statements and generations belong to the connection it was prepared on, so after
    // a reconnection it must be opened again.
    if (c.conn_gen != m.conn_gen) return report(RecordNotAvailable, primary);
    if (forward != m.page_forward) {
      // Turning round: read on from the last row returned, the other way.
      m.end_stream();
      m.page_n = m.page_i = 0;
      // The end was reached in the other direction and says nothing about this one. last_keys is
      // kept, so after row 5 a turn gives row 4.
      m.exhausted = false;
      m.page_forward = forward;
    }
    for (;;) {
      // Rows this thread wrote since the page was read are read afresh (a streamed read
      // reads the rows as they stood when it began).
      if (!m.streaming)
        for (auto& s : m.srcs)
          if (m.page_i < m.page_n && s.gen != table_generation(c, s.file->table_id())) m.page_n = m.page_i = 0, m.exhausted = false;
      if (m.page_i >= m.page_n) {
        if (m.exhausted) return report(RecordNotAvailable, primary);
        const bool streamed = m.streaming && forward;
        if (streamed && !m.stream_st) {
          Statement& st = m.stream_conn->prepare(m.stream_sql);
          int n = 1;
          for (const Param& p : m.params) p.bind(st, n++);
          m.stream_st = &st;
        }
        // 1 starts strictly after the last row, 2 at or after start_keys, 0 at the first or last
        // row. The last row wins once one was returned, so start_keys serve only the first page
        // after a seek.
        int from = m.have_last ? 1 : (m.from_current ? 2 : 0);
        Statement& st = streamed ? *m.stream_st : conn.prepare(from == 0 && forward ? m.sql_first : m.query(forward, from));
        if (!streamed) {
          int n = 1;
          for (const Param& p : m.params) p.bind(st, n++);
          if (from)
            for (const Param& p : (from == 1 ? m.last_keys : m.start_keys)) p.bind(st, n++);
          st.bind_int(n, static_cast<std::int64_t>(m.page_rows));
        }
        for (auto& s : m.srcs) {
          // Noted before the rows are fetched, so a write that comes later shows up as a different
          // generation.
          s.gen = table_generation(c, s.file->table_id());
          s.page.reserve(m.page_rows, s.file->record_ops().size);
          s.pos.assign(m.page_rows, 0);
          s.ver.assign(m.page_rows, 0);
        }
        const std::size_t nkeys = m.order.size();
        if (m.page_keys.use_count() > 1) m.page_keys = std::make_shared<KeyBlock>();
        // last_keys still belong to the former page until a row of this one is handed out, so
        // mark() must copy them until then.
        m.last_on_page = false;
        std::vector<Param>& page_keys = m.page_keys->keys;
        // Sized for a full page before any row is read, so the pointers taken below stay valid.
        page_keys.resize(m.page_rows * nkeys);
        std::size_t row = 0;
        bool more = true;
        // The row count is tested first, so a full page does not step again. In a streamed read
        // that extra row would be consumed and lost.
        while (row < m.page_rows && (more = st.step())) {
          int col = 0;
          for (auto& s : m.srcs) {
            void* rec = s.page.at(row);
            // Fields that are not read, and whole records that were not joined, show as empty
            // instead of keeping values of an earlier page.
            s.file->record_ops().clear(rec);
            bool present = st.column_type(col) != ColumnType::Null;
            s.pos[row] = present ? st.column_int(col) : 0;
            s.ver[row] = present ? st.column_int(col + 1) : 0;
            col += 2;
            for (auto& [f, e] : s.cols) {
              if (present) read_field(st, col, *f, rec, e);
              // The column is counted even when no row was joined, or the next file's columns
              // would be read from the wrong place.
              ++col;
            }
          }
          ++m.rows_read;
          for (std::size_t k = 0; k < nkeys; ++k) {
            // Parts that are among the primary's columns are read from there. The others follow
            // the files' columns, in the order's sequence, so col moves on for those alone.
            const int at = m.order[k].column;
            page_keys[row * nkeys + k] = Param::column(st, at >= 0 ? at : col++);
          }
          ++row;
        }
        m.page_keys->rows.resize(row);
        for (std::size_t r = 0; r < row; ++r) m.page_keys->rows[r] = {page_keys.data() + r * nkeys, nkeys};
        if (streamed) {
          // The page is full and the read goes on; or it has ended, and lets go.
          m.page_n = row;
          m.page_i = 0;
          m.exhausted = !more;
          if (!more) m.stream_st = nullptr, st.reset();
          if (row == 0) return report(RecordNotAvailable, primary);
          continue;
        }
        st.reset();
        m.page_n = row;
        m.page_i = 0;
        // A short page is the last. With pages of 100, 250 rows take three queries, while 200 rows
        // also take three, the last one returning nothing.
        m.exhausted = row < m.page_rows;
        if (row == 0) return report(RecordNotAvailable, primary);
      }
      std::size_t i = m.page_i++;
      const KeySpan& keys = m.page_keys->rows[i];
      // Kept for rows the filter refuses as well, so the next page starts after the last row
      // looked at and not after the last one accepted.
      m.last_keys.assign(keys.first, keys.first + keys.n);
      m.have_last = true;
      m.last_on_page = true;
      // The filter reads its fields from the buffers, so the row has to be there before the test.
      // A refused row stays in the buffers until another replaces it.
      m.take(c, i);
      if (!m.test_rows || m.filter_expr->test()) return report(0, primary);
    }
  } catch (const DbError& e) {
    m.end_stream();
    return report(e.code(), primary, e.driver_code(), e.what());
  }
}

int View::seek(const std::vector<Value>& values) {
  Impl& m = *impl_;
  if (!m.opened) return report(RecordNotAvailable, m.srcs[0].file);
  m.start_keys.clear();
  // Values belong to the leading parts of the order, and any beyond its length are ignored. The
  // search then compares only the parts given: one value on an order of three finds the first row
  // at or after it.
  for (std::size_t i = 0; i < values.size() && i < m.order.size(); ++i)
    m.start_keys.push_back(Impl::key_param(m.order[i], values[i]));
  if (m.start_keys.empty()) return rewind();
  m.end_stream();
  m.have_last = false;
  // With have_last off, this makes step() start at the values, including rows equal to them.
  m.from_current = true;
  m.exhausted = false;
  m.page_n = m.page_i = 0;
  return report(0, m.srcs[0].file);
}

View::Mark View::mark() const {
  const Impl& m = *impl_;
  if (!m.have_last) return {};
  // page_i has already moved past the row handed out, hence the - 1. The pointer refers to the
  // row's span but shares ownership of the whole block, which keeps the values alive after the
  // view reads another page.
  if (m.last_on_page && m.page_i >= 1 && m.page_i <= m.page_keys->rows.size())
    return Mark{std::shared_ptr<const void>(m.page_keys, &m.page_keys->rows[m.page_i - 1])};
  auto own = std::make_shared<OwnKeys>();
  own->keys = m.last_keys;
  // Set after the copy, so the span points at the vector's final storage.
  own->span = {own->keys.data(), own->keys.size()};
  return Mark{std::shared_ptr<const void>(own, &own->span)};
}

int View::resume(const Mark& mark) {
  Impl& m = *impl_;
  if (!m.opened || !mark) return report(RecordNotAvailable, m.srcs[0].file);
  const KeySpan& keys = span_of(mark);
  // A mark is usable only with an order of as many parts as the one it was taken under.
  if (keys.n != m.order.size()) return report(RecordNotAvailable, m.srcs[0].file);
  m.end_stream();
  // From here on it is as if the marked row had just been returned: next() gives the one after it
  // and previous() the one before. The buffers are unchanged until then.
  m.last_keys.assign(keys.first, keys.first + keys.n);
  m.have_last = true;
  m.last_on_page = false;
  m.from_current = false;
  m.exhausted = false;
  m.page_n = m.page_i = 0;
  return report(0, m.srcs[0].file);
}

// Puts a marked row back into the buffers when it is still on the current page, without a query
// and without moving the reading position. False means the caller has to fetch the row another
// way.
bool View::recall(const Mark& mark) {
  Impl& m = *impl_;
  // With a filter tested in the code, the page may hold rows that were refused, so it cannot
  // answer for the view.
  if (!m.opened || !mark || m.test_rows || m.stream_conn) return false;
  const KeySpan& keys = span_of(mark);
  try {
    ThreadContext& c = thread_context();
    if (c.conn_gen != m.conn_gen) return false;
    // A write by this thread to one of the files may have changed the rows, so the page is no
    // longer used.
    for (auto& s : m.srcs)
      if (s.gen != table_generation(c, s.file->table_id())) return false;
    const auto same = [](const Param& a, const Param& b) {
      return a.type == b.type && a.i == b.i && a.r == b.r && a.s == b.s;
    };
    const std::size_t nkeys = m.order.size();
    if (keys.n != nkeys) return false;
    for (std::size_t i = 0; i < m.page_n && i < m.page_keys->rows.size(); ++i) {
      // The order values include every file's position, so a match identifies one row of the view.
      if (!std::equal(keys.first, keys.first + nkeys, m.page_keys->rows[i].first, same)) continue;
      m.take(c, i);
      report(0, m.srcs[0].file);
      return true;
    }
  } catch (const DbError&) {
  }
  return false;
}

std::int64_t View::count_before() {
  Impl& m = *impl_;
  // -1 means unknown: nothing was read yet, or part of the filter is not in the query, so a COUNT
  // would include refused rows.
  if (!m.opened || !m.all_in_sql || !m.have_last) return -1;
  try {
    ThreadContext& c = thread_context();
    Connection& conn = thread_connection(c);
    std::string w = m.where_text;
    if (!w.empty()) w += " AND ";
    // Asks for the rows strictly before the last one returned, using all parts of the order. The
    // first row therefore gives 0.
    w += m.after_condition(m.params.size() + 1, false, true);
    Statement& st = conn.prepare("SELECT COUNT(*) FROM " + m.from_text + " WHERE " + w);
    int n = 1;
    for (const Param& p : m.params) p.bind(st, n++);
    for (const Param& p : m.last_keys) p.bind(st, n++);
    std::int64_t rows = st.step() ? st.column_int(0) : 0;
    st.reset();
    report(0, m.srcs[0].file);
    return rows;
  } catch (const DbError& e) {
    report(e.code(), m.srcs[0].file, e.driver_code(), e.what());
    return -1;
  }
}

std::int64_t View::rows_read() const { return impl_->rows_read; }

std::int64_t View::count() {
  Impl& m = *impl_;
  if (!m.opened && open() != 0) return -1;
  // This way reads the whole view, and so replaces the records in the buffers and loses the
  // reading position. The COUNT below disturbs neither.
  if (!m.all_in_sql) return records();
  try {
    // Rows held back by a bulk add are sent first, so that the count includes them.
    send_held_rows();
    ThreadContext& c = thread_context();
    Connection& conn = thread_connection(c);
    Statement& st = conn.prepare("SELECT COUNT(*) FROM " + m.from_text + (m.where_text.empty() ? "" : " WHERE " + m.where_text));
    int n = 1;
    for (const Param& p : m.params) p.bind(st, n++);
    std::int64_t rows = st.step() ? st.column_int(0) : 0;
    st.reset();
    report(0, m.srcs[0].file);
    return rows;
  } catch (const DbError& e) {
    report(e.code(), m.srcs[0].file, e.driver_code(), e.what());
    return -1;
  }
}

int View::close() {
  Impl& m = *impl_;
  // The read has to end before its connection is dropped on the next line. The definition stays,
  // so the view can be opened again.
  m.end_stream();
  m.stream_conn.reset();
  m.opened = false;
  m.page_n = m.page_i = 0;
  return report(0, m.srcs[0].file);
}

// Counts by reading every row through next(), so the filter is applied in full. Afterwards the
// view stands before its first row.
std::int64_t View::records() {
  Impl& m = *impl_;
  if (!m.opened && open() != 0) return -1;
  if (rewind() != 0) return -1;
  std::int64_t n = 0;
  while (next() == 0) ++n;
  // Taken before rewind(), which sets the error to 0. Only RecordNotAvailable means that the end
  // was reached; another code makes the count -1.
  int code = errorcode();
  rewind();
  return code == RecordNotAvailable ? n : -1;
}

}  // namespace klv::db
