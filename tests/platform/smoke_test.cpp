/*
 * Seeds the generator with 1 and pins its first three outputs.
 */
#include <gtest/gtest.h>

#include "platform/random.h"

TEST(Random, ClassicSequence) {
  plat::Lcg r(1);
  EXPECT_EQ(r.Next(), 41);
  EXPECT_EQ(r.Next(), 18467);
  EXPECT_EQ(r.Next(), 6334);
}
