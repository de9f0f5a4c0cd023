// Values and records: immutable data with insertion-ordered records, the
// shape that the decoders fill and the writers print.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kit {

// A record key: a text, optionally qualified by the unit that owns it. A name
// does not own its text: keys are the program's constants (literals and
// constant tables), which outlive every record, so naming, copying and
// comparing a key never allocates.
class Name {
 public:
  constexpr Name() = default;
  // "sonavik.mpeg/bit-rate" is `bit-rate` qualified by `sonavik.mpeg`; a text
  // without a slash is unqualified. Implicit, so that keys read as literals.
  // NOLINTNEXTLINE(google-explicit-constructor)
  constexpr Name(std::string_view full) : full_(full) {
    if (const auto slash = full.find('/'); slash != std::string_view::npos && slash > 0) {
      unit_size_ = slash;
    }
  }
  // NOLINTNEXTLINE(google-explicit-constructor)
  constexpr Name(const char* full) : Name(std::string_view(full)) {}
  // A temporary's text would be gone before the record that holds the name.
  Name(std::string&&) = delete;

  constexpr bool qualified() const { return unit_size_ > 0; }
  // Empty when unqualified.
  constexpr std::string_view unit() const { return full_.substr(0, unit_size_); }
  constexpr std::string_view text() const {
    return qualified() ? full_.substr(unit_size_ + 1) : full_;
  }
  constexpr std::string_view full() const { return full_; }

  // Keys are mostly the very same constant, so equal addresses decide most
  // comparisons before any character is looked at; otherwise the last
  // characters tell most keys of one unit apart.
  friend constexpr bool operator==(const Name& a, const Name& b) {
    return a.full_.size() == b.full_.size() &&
           (a.full_.data() == b.full_.data() || a.full_.empty() ||
            (a.full_.back() == b.full_.back() && a.full_ == b.full_));
  }

 private:
  std::string_view full_;
  std::size_t unit_size_ = 0;
};

// Unqualified names first; then by qualifier, then by text, byte by byte,
// so that a name sorts before every longer name that begins with it.
bool name_less(const Name& a, const Name& b);

struct Nil {
  friend bool operator==(Nil, Nil) { return true; }
};
// A bare name, written without quotes (the error report's kinds and frames).
struct Symbol {
  std::string text;
  friend bool operator==(const Symbol&, const Symbol&) = default;
};
using Bytes = std::vector<std::uint8_t>;

class Value;
using Seq = std::vector<Value>;
struct Entry;

// Operations on a const record return a new record and leave it unchanged;
// the same operations on a record that nobody else holds (an rvalue) change
// it in place and hand it on, so a chain of puts copies nothing.
class Record {
 public:
  // Defined where Entry is complete.
  Record();
  Record(const Record&);
  Record(Record&&) noexcept;
  Record& operator=(const Record&);
  Record& operator=(Record&&) noexcept;
  ~Record();
  Record(std::vector<Entry> entries);  // NOLINT(google-explicit-constructor)

  // The value under `key`, or nullptr when the record lacks it.
  const Value* find(const Name& key) const;
  // The value under `key` when it is a T, else nullptr. Points into this
  // record, unlike get(), whose copy dies with the full expression.
  template <typename T>
  const T* find_as(const Name& key) const;
  // The value under `key`, or Nil when the record lacks it.
  Value get(const Name& key) const;
  // The truth test of the value under `key`; false when the record lacks it.
  bool flag(const Name& key) const;
  // A new entry goes last; an existing one keeps its place. The value is
  // made in its place from whatever makes a Value.
  template <typename V>
  Record put(const Name& key, V&& value) const&;
  template <typename V>
  Record put(const Name& key, V&& value) &&;
  // Sets the value at the end of `path`, creating nested records on the way.
  Record put_in(std::span<const Name> path, Value&& value) const&;
  Record put_in(std::span<const Name> path, Value&& value) &&;
  // Replaces the record under `key` by `f` of it, in place; anything else
  // under `key`, or nothing, is left alone.
  template <typename F>
  Record update(const Name& key, F f) &&;
  // Entries in ascending name order.
  Record sorted() const&;
  Record sorted() &&;
  // The entries in the order of `names` (distinct names) when the record
  // holds exactly those names; otherwise the record as it is.
  Record reordered(std::span<const Name> names) &&;

  const std::vector<Entry>& entries() const;
  std::size_t size() const;
  bool empty() const;
  friend bool operator==(const Record&, const Record&);

 private:
  Value* find_mutable(const Name& key);
  // Room for the first entries at once spares the moves of a growing vector.
  void reserve_first();

  std::vector<Entry> entries_;
};

class Value {
 public:
  using Variant =
      std::variant<Nil, bool, std::int64_t, double, std::string, Symbol, Seq, Record, Bytes>;

  Value() = default;
  Value(Nil) {}
  Value(bool b) : v_(b) {}  // NOLINT(google-explicit-constructor): values read as literals
  Value(int i) : v_(std::int64_t{i}) {}
  Value(std::int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Symbol s) : v_(std::move(s)) {}
  Value(Seq s) : v_(std::move(s)) {}
  Value(Record r) : v_(std::move(r)) {}
  Value(Bytes b) : v_(std::move(b)) {}

  const Variant& variant() const { return v_; }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(v_);
  }
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&v_);
  }
  bool is_nil() const { return is<Nil>(); }
  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  friend class Record;  // changes the nested records of a record it owns
  Variant v_;
};

struct Entry {
  Name name;
  Value value;
  template <typename V>
  Entry(const Name& n, V&& v) : name(n), value(std::forward<V>(v)) {}
  friend bool operator==(const Entry&, const Entry&) = default;
};

inline const std::vector<Entry>& Record::entries() const {
  return entries_;
}
inline std::size_t Record::size() const {
  return entries_.size();
}
inline bool Record::empty() const {
  return entries_.empty();
}

template <typename T>
const T* Record::find_as(const Name& key) const {
  const Value* v = find(key);
  return v ? v->as<T>() : nullptr;
}

template <typename V>
Record Record::put(const Name& key, V&& value) const& {
  return Record(*this).put(key, std::forward<V>(value));
}

template <typename V>
Record Record::put(const Name& key, V&& value) && {
  if (Value* v = find_mutable(key)) {
    *v = Value(std::forward<V>(value));
  } else {
    reserve_first();
    entries_.emplace_back(key, std::forward<V>(value));
  }
  return std::move(*this);
}

template <typename F>
Record Record::update(const Name& key, F f) && {
  if (Value* slot = find_mutable(key)) {
    if (auto* nested = std::get_if<Record>(&slot->v_)) *nested = f(std::move(*nested));
  }
  return std::move(*this);
}

// A truth test: Nil and false are false, every other value is true.
bool truthy(const Value& v);

// Numeric comparison and addition across integers and doubles. A Nil or
// non-numeric operand raises a missing-value failure.
bool num_less(const Value& a, const Value& b);
Value num_add(const Value& a, const Value& b);

// The shortest text that reads back as the same double, always with a point:
// 417.0, 0.5.
std::string double_text(double d);

}  // namespace kit
