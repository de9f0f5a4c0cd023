/*
 * Checks m_assoc_in, which takes a record and alternating paths and values and sets each value at
 * its path. Later pairs override earlier ones, a two-part path creates the inner record, and a
 * path with no value behind it is ignored.
 */
#include <gtest/gtest.h>

#include "analyser/map.hpp"

using sonavik::map::m_assoc_in;
using sonavik::map::Path;

TEST(map, m_assoc_in_applies_each_pair_and_drops_a_trailing_path) {
  const kit::Record m = kit::Record{}.put("a", 1);
  const Path x{"x"};
  const Path nested{"n", "sonavik.mpeg/layer"};

  EXPECT_EQ(m_assoc_in(m), m);
  EXPECT_EQ(m_assoc_in(m, x), m);
  EXPECT_EQ(m_assoc_in(m, x, 2, nested), m.put("x", 2));
  EXPECT_EQ(m_assoc_in(m, x, 2, x, 3), m.put("x", 3));
  EXPECT_EQ(m_assoc_in(m, nested, 3).get("n"),
            kit::Value(kit::Record{}.put("sonavik.mpeg/layer", 3)));
}
