/*
 * Tests for the kit value model. A Record is an ordered map from Names to Values, and put and
 * put_in return new records while leaving the original as it was. The tests also cover qualified
 * names, the sorted order, truthiness, and comparing and adding integers and doubles across kinds.
 * Arithmetic on nil must fail with missing_value, and double_text must produce a fixed text form.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/failure.hpp"
#include "kit/value.hpp"

namespace {

// Full names of a record's entries in stored order, so tests can check both order and qualifiers.
std::vector<std::string> names(const kit::Record& r) {
  std::vector<std::string> out;
  for (const auto& e : r.entries())
    out.emplace_back(e.name.full());
  return out;
}

}  // namespace

TEST(value, put_appends_a_new_name_and_keeps_the_place_of_an_existing_one) {
  const kit::Record r = kit::Record{}.put("a", 1).put("b", 2);
  // Replacing "a" keeps it first instead of moving it after "b".
  const kit::Record changed = r.put("a", 3);
  EXPECT_EQ(names(changed), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(changed.get("a"), kit::Value(3));
  EXPECT_EQ(r.get("a"), kit::Value(1)) << "the record given to put is unchanged";
}

TEST(value, put_in_creates_the_nested_record_and_appends_to_it) {
  const kit::Record r = kit::Record{}.put("id3v2-offset", 0);
  const std::vector<kit::Name> header{"mpeg", "sonavik.mpeg/header"};
  const std::vector<kit::Name> version{"mpeg", "sonavik.mpeg/version"};
  // The path's first name "mpeg" does not exist yet, so put_in creates that nested record. The
  // second call appends to it, and once still holds one entry afterwards.
  const kit::Record once = r.put_in(header, kit::Seq{-1, -5});
  const kit::Record twice = once.put_in(version, 1);

  EXPECT_EQ(names(twice), (std::vector<std::string>{"id3v2-offset", "mpeg"}));
  const auto* mpeg = twice.find("mpeg")->as<kit::Record>();
  ASSERT_NE(mpeg, nullptr);
  EXPECT_EQ(names(*mpeg),
            (std::vector<std::string>{"sonavik.mpeg/header", "sonavik.mpeg/version"}));
  EXPECT_EQ(once.find("mpeg")->as<kit::Record>()->size(), 1u);
}

TEST(value, names_are_equal_only_with_the_same_qualifier) {
  const kit::Record r = kit::Record{}.put("keyword", "Xing");
  // The plain "keyword" and the qualified "sonavik.xing/keyword" are different names: find gives
  // nullptr and get gives nil.
  EXPECT_EQ(r.find("sonavik.xing/keyword"), nullptr);
  EXPECT_TRUE(r.get("sonavik.xing/keyword").is_nil());
  // unit is the part before "/", and text is the part after it.
  EXPECT_EQ(kit::Name("sonavik.xing/keyword").unit(), "sonavik.xing");
  EXPECT_EQ(kit::Name("sonavik.xing/keyword").text(), "keyword");
}

TEST(value, sorted_puts_a_prefix_first_and_unqualified_names_before_qualified_ones) {
  kit::Record r;
  for (const char* n :
       {"xing-tag?", "mpeg-valid?", "lame-tag?", "a.b/z", "xing", "mpeg", "lame", "id3v2-offset"}) {
    // put leaves r as it is, so each result is assigned back.
    r = r.put(n, true);
  }
  // Unqualified names come first in alphabetical order, with "lame" before "lame-tag?". The
  // qualified "a.b/z" comes last even though it starts with "a".
  EXPECT_EQ(names(r.sorted()),
            (std::vector<std::string>{"id3v2-offset", "lame", "lame-tag?", "mpeg", "mpeg-valid?",
                                      "xing", "xing-tag?", "a.b/z"}));
}

TEST(value, a_truth_test_counts_nil_and_false_as_false_and_zero_as_true) {
  EXPECT_FALSE(kit::truthy(kit::Value{}));
  EXPECT_FALSE(kit::truthy(false));
  EXPECT_TRUE(kit::truthy(0));
  EXPECT_TRUE(kit::truthy(""));
}

TEST(value, integers_and_doubles_stay_distinct_kinds_but_compare_as_numbers) {
  // Same number, different kinds, so the values are not equal.
  EXPECT_NE(kit::Value(0), kit::Value(0.0));
  EXPECT_TRUE(kit::num_less(kit::Value(417), kit::Value(417.5)));
  EXPECT_FALSE(kit::num_less(kit::Value(2881), kit::Value(417.0)));
  EXPECT_EQ(kit::num_add(kit::Value(36), kit::Value(120)), kit::Value(156));
  // Two integers add to an integer; with a double operand the sum is a double.
  EXPECT_EQ(kit::num_add(kit::Value(1), kit::Value(0.5)), kit::Value(1.5));
}

// A nil operand fails with kind missing_value in either position.
TEST(value, arithmetic_with_no_value_raises_a_missing_value_failure) {
  try {
    (void)kit::num_less(kit::Value(2881), kit::Value{});
    FAIL() << "expected a failure";
  } catch (const kit::Failure& f) {
    EXPECT_EQ(f.kind(), kit::kinds::missing_value);
  }
  EXPECT_THROW((void)kit::num_add(kit::Value{}, kit::Value(120)), kit::Failure);
}

TEST(value, double_text_is_the_shortest_form_with_a_point) {
  // Whole numbers keep ".0", so integer and double results print differently.
  EXPECT_EQ(kit::double_text(417.0), "417.0");
  EXPECT_EQ(kit::double_text(0.0), "0.0");
  EXPECT_EQ(kit::double_text(1729.0), "1729.0");
  EXPECT_EQ(kit::double_text(0.1), "0.1");
}
