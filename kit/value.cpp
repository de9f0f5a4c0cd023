#include "kit/value.hpp"

#include <algorithm>
#include <charconv>  // to_chars
#include <cmath>

#include "kit/failure.hpp"

namespace kit {

namespace {
constexpr std::string_view unit = "kit.value";

Record as_record(const Value* v) {
  if (v == nullptr || v->is_nil()) return Record{};
  if (const auto* r = v->as<Record>()) return *r;
  throw Failure(kinds::missing_value, "Nested value is not a record", Place::here(unit));
}

// Integers stay exact; a double operand turns the operation into doubles.
struct Number {
  bool is_double;
  std::int64_t i;
  double d;
};

Number number(const Value& v, const Place& where) {
  if (const auto* i = v.as<std::int64_t>()) return {false, *i, static_cast<double>(*i)};
  if (const auto* d = v.as<double>()) return {true, 0, *d};
  throw Failure(kinds::missing_value,
                v.is_nil() ? "Cannot use no value as a number" : "Value is not a number", where);
}
}  // namespace

Name::Name(std::string_view full) {
  if (auto slash = full.find('/'); slash != std::string_view::npos && slash > 0) {
    unit = std::string(full.substr(0, slash));
    text = std::string(full.substr(slash + 1));
  } else {
    text = std::string(full);
  }
}

bool name_less(const Name& a, const Name& b) {
  if (a.qualified() != b.qualified()) return !a.qualified();
  if (a.unit != b.unit) return a.unit < b.unit;
  return a.text < b.text;
}

Record::Record() = default;
Record::Record(const Record&) = default;
Record::Record(Record&&) noexcept = default;
Record& Record::operator=(const Record&) = default;
Record& Record::operator=(Record&&) noexcept = default;
Record::~Record() = default;

Record::Record(std::vector<Entry> entries) : entries_(std::move(entries)) {}

const Value* Record::find(const Name& key) const {
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == key; });
  return it == entries_.end() ? nullptr : &it->value;
}

Value Record::get(const Name& key) const {
  const Value* v = find(key);
  return v ? *v : Value{};
}

Record Record::put(const Name& key, Value value) const& {
  return Record(*this).put(key, std::move(value));
}

Record Record::put(const Name& key, Value value) && {
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == key; });
  if (it == entries_.end()) {
    entries_.emplace_back(key, std::move(value));
  } else {
    it->value = std::move(value);
  }
  return std::move(*this);
}

Record Record::put_in(std::span<const Name> path, Value value) const {
  if (path.empty()) return *this;
  if (path.size() == 1) return put(path.front(), std::move(value));
  Value nested = as_record(find(path.front())).put_in(path.subspan(1), std::move(value));
  return put(path.front(), std::move(nested));
}

Record Record::sorted() const {
  Record out = *this;
  std::stable_sort(out.entries_.begin(), out.entries_.end(),
                   [](const Entry& a, const Entry& b) { return name_less(a.name, b.name); });
  return out;
}

bool operator==(const Record& a, const Record& b) {
  return a.entries_ == b.entries_;
}

bool truthy(const Value& v) {
  if (v.is_nil()) return false;
  if (const auto* b = v.as<bool>()) return *b;
  return true;
}

bool num_less(const Value& a, const Value& b) {
  const Number x = number(a, Place::here(unit));
  const Number y = number(b, Place::here(unit));
  if (!x.is_double && !y.is_double) return x.i < y.i;
  return x.d < y.d;
}

Value num_add(const Value& a, const Value& b) {
  const Number x = number(a, Place::here(unit));
  const Number y = number(b, Place::here(unit));
  if (!x.is_double && !y.is_double) return Value(x.i + y.i);
  return Value(x.d + y.d);
}

std::string double_text(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string text(buf, end);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace kit
