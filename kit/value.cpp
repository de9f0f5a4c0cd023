/*
 * Implements Record as a vector of name and value entries searched linearly, plus truthiness,
 * mixed integer and double arithmetic, and the text of a double. `find` and `find_mutable` return
 * pointers into the entries, so they hold only until the record changes. `put_in` and `sorted`
 * come in pairs: the const& overload copies the record and forwards to the && one, which works on
 * that storage and moves it out. `number` turns an integer or double Value into one operand form
 * and throws `missing_value` for anything else.
 */
#include "kit/value.hpp"

#include <algorithm>  // stable_sort
#include <array>
#include <cmath>
#include <cstdio>   // snprintf
#include <cstdlib>  // strtod

#include "kit/failure.hpp"

namespace kit {

namespace {
constexpr std::string_view unit = "kit.value";

// Integers stay exact; a double operand turns the operation into doubles.
struct Number {
  bool is_double;
  std::int64_t i;
  double d;
};

// The place of a failure is that of the arithmetic that asked.
Number number(const Value& v, const char* operation = __builtin_FUNCTION(),
              int line = __builtin_LINE()) {
  if (const auto* i = v.as<std::int64_t>()) return {false, *i, static_cast<double>(*i)};
  if (const auto* d = v.as<double>()) return {true, 0, *d};
  throw Failure(kinds::missing_value,
                v.is_nil() ? "Cannot use no value as a number" : "Value is not a number",
                Place::here(unit, __builtin_FILE(), operation, line));
}
}  // namespace

// Unqualified names come before qualified ones; unqualified compare by full text, qualified first
// by unit, then by text.
bool name_less(const Name& a, const Name& b) {
  if (a.qualified() != b.qualified()) return !a.qualified();
  if (!a.qualified()) return a.full() < b.full();
  if (a.unit() != b.unit()) return a.unit() < b.unit();
  return a.text() < b.text();
}

Record::Record() = default;
Record::Record(const Record&) = default;
Record::Record(Record&&) noexcept = default;
Record& Record::operator=(const Record&) = default;
Record& Record::operator=(Record&&) noexcept = default;
Record::~Record() = default;

Record::Record(std::vector<Entry> entries) : entries_(std::move(entries)) {}

const Value* Record::find(const Name& key) const {
  for (const Entry& e : entries_)
    if (e.name == key) return &e.value;
  return nullptr;
}

Value* Record::find_mutable(const Name& key) {
  for (Entry& e : entries_)
    if (e.name == key) return &e.value;
  return nullptr;
}

Value Record::get(const Name& key) const {
  const Value* v = find(key);
  return v ? *v : Value{};
}

// A missing key reads as false, like nil or false.
bool Record::flag(const Name& key) const {
  const Value* v = find(key);
  return v != nullptr && truthy(*v);
}

// Reserves only while there is no storage yet, so a record that already has capacity keeps it.
void Record::reserve_first() {
  constexpr std::size_t typical_size = 12;
  if (entries_.capacity() == 0) entries_.reserve(typical_size);
}

Record Record::put_in(std::span<const Name> path, Value&& value) const& {
  return Record(*this).put_in(path, std::move(value));
}

Record Record::put_in(std::span<const Name> path, Value&& value) && {
  if (path.empty()) return std::move(*this);
  if (path.size() == 1) return std::move(*this).put(path.front(), std::move(value));
  Value* slot = find_mutable(path.front());
  // A missing or nil step gets a fresh record holding the rest of the path: path [a, b] on an
  // empty record yields a -> {b -> value}.
  if (slot == nullptr || slot->is_nil()) {
    return std::move(*this).put(path.front(), Record{}.put_in(path.subspan(1), std::move(value)));
  }
  auto* nested = std::get_if<Record>(&slot->v_);
  if (nested == nullptr) {
    throw Failure(kinds::missing_value, "Nested value is not a record", Place::here(unit));
  }
  *nested = std::move(*nested).put_in(path.subspan(1), std::move(value));
  return std::move(*this);
}

Record Record::sorted() const& {
  return Record(*this).sorted();
}

Record Record::sorted() && {
  // A record holds a handful of entries: a stable insertion sort of their
  // places, then one move of each entry, beats a general sort.
  const std::size_t n = entries_.size();
  constexpr std::size_t small = 16;
  if (n > small) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return name_less(a.name, b.name); });
    return std::move(*this);
  }
  // `order` holds entry indices ordered by name; a uint8_t suffices because n is at most 16.
  // Shifting only while strictly less keeps equal names in arrival order. Names c, a, b: i=0 gives
  // [0]; a precedes c, giving [1, 0]; b precedes c but not a, giving [1, 2, 0].
  std::array<std::uint8_t, small> order{};
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = i;
    for (; j > 0 && name_less(entries_[i].name, entries_[order[j - 1]].name); --j)
      order[j] = order[j - 1];
    order[j] = static_cast<std::uint8_t>(i);
  }
  std::vector<Entry> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(std::move(entries_[order[i]]));
  return Record(std::move(out));
}

Record Record::reordered(std::span<const Name> names) && {
  // Reorders only when the names match the entries in count and each one is found; otherwise the
  // record comes back unchanged.
  if (names.size() != entries_.size()) return std::move(*this);
  for (const Name& name : names)
    if (find(name) == nullptr) return std::move(*this);
  std::vector<Entry> out;
  out.reserve(names.size());
  for (const Name& name : names)
    out.emplace_back(name, std::move(*find_mutable(name)));
  return Record(std::move(out));
}

bool operator==(const Record& a, const Record& b) {
  // Compares entries position by position, so the same entries in another order are unequal.
  return a.entries_ == b.entries_;
}

bool truthy(const Value& v) {
  if (v.is_nil()) return false;
  if (const auto* b = v.as<bool>()) return *b;
  return true;
}

bool num_less(const Value& a, const Value& b) {
  const Number x = number(a);
  const Number y = number(b);
  // Two integers compare exactly; otherwise both compare as doubles, the integer converted by
  // `number`.
  if (!x.is_double && !y.is_double) return x.i < y.i;
  return x.d < y.d;
}

Value num_add(const Value& a, const Value& b) {
  const Number x = number(a);
  const Number y = number(b);
  // Only when both are integers does the sum stay an integer: 1 + 2.5 becomes the double 3.5.
  if (!x.is_double && !y.is_double) return Value(x.i + y.i);
  return Value(x.d + y.d);
}

std::string double_text(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Whole numbers below 10^15 are exact in a double and shortest as their
  // digits. Anything else takes the fewest significant digits that read back
  // as the same double; the general shortest-digits algorithm of the C++
  // library would add more than a tenth to the executable for values the
  // program never prints.
  constexpr double exact_below = 1e15;
  std::string text;
  // 42.0 becomes "42" here, and then "42.0" below.
  if (d == std::trunc(d) && std::fabs(d) < exact_below) {
    text = std::to_string(static_cast<std::int64_t>(d));
    // to_string of negative zero gives "0", so the sign is put back, ending as "-0.0".
    if (std::signbit(d) && d == 0) text.insert(0, 1, '-');
  } else {
    char buf[32];
    // Tries 1 to 17 significant digits and keeps the first that reads back equal: 0.1 stops at one
    // digit; 17 digits always round-trip.
    for (int digits = 1; digits <= 17; ++digits) {
      std::snprintf(buf, sizeof buf, "%.*g", digits, d);
      if (std::strtod(buf, nullptr) == d) break;
    }
    text = buf;
  }
  // Marks the text as a double unless it already has a point or exponent: "1e+20" stays, "3"
  // becomes "3.0".
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace kit
