/*
 * Checks the real generator's bounds, evenness and seeding, then the scripted one, which hands out
 * values queued by a test and throws when a draw cannot be met.
 */
#include "Random.h"
#include "ScriptedRandom.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

TEST(Random, BoundOfZeroOrLessGivesZero) {
  TRandom r;
  for (int n : {0, -1, -1000}) EXPECT_EQ(r.Random(n), 0);
}

TEST(Random, EveryValueBelowTheBoundComesWithEqualChance) {
  TRandom r;
  r.Seed(12345);
  for (int bound : {1, 2, 3, 7, 26, 100}) {
    std::vector<int> counts(bound, 0);
    const int draws = 20000 * bound;
    for (int i = 0; i < draws; ++i) {
      int v = r.Random(bound);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, bound);
      ++counts[v];
    }
    // Each count has a standard deviation of at most about 141, so the 5% margin of 1000 is some
    // seven deviations wide.
    for (int v = 0; v < bound; ++v)
      EXPECT_NEAR(counts[v], 20000, 20000 * 0.05) << bound << " " << v;
  }
}

TEST(Random, SameSeedSameDraws) {
  TRandom a, b;
  a.Seed(7);
  b.Seed(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Random(1000), b.Random(1000));
}

TEST(Random, RandomizeChangesTheSequence) {
  TRandom a, b;
  b.Randomize();
  int same = 0;
  for (int i = 0; i < 50; ++i) same += a.Random(1 << 30) == b.Random(1 << 30);
  EXPECT_LT(same, 3);
}

TEST(ScriptedRandom, GivesScriptedDrawsAndRecordsBounds) {
  ScriptedRandom r{3, 0, 0};
  EXPECT_EQ(r.Random(8), 3);
  // A bound of 0 still uses up a scripted value; otherwise the draw with bound 5 would find one
  // left.
  EXPECT_EQ(r.Random(0), 0);
  EXPECT_EQ(r.Random(2), 0);
  EXPECT_EQ(r.Bounds(), (std::vector<int>{8, 0, 2}));
  EXPECT_THROW(r.Random(5), std::logic_error);  // nothing scripted left
  r.Push(5);
  EXPECT_THROW(r.Random(5), std::logic_error);  // outside its bound
}
