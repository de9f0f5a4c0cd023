#include <gtest/gtest.h>

#include "kit/value.hpp"

TEST(value, put_appends_a_new_name_and_keeps_the_place_of_an_existing_one) {
  const kit::Record r = kit::Record{}.put("a", 1).put("b", 2);
  const kit::Record changed = r.put("a", 3);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed.entries()[0].name.text, "a");
  EXPECT_EQ(changed.get("a"), kit::Value(3));
  EXPECT_EQ(r.get("a"), kit::Value(1));
}
