/*
 * Checks how lock counts and handle states show in the results of the global memory calls.
 */
#include "GlobalMem.h"

#include <gtest/gtest.h>

TEST(GlobalMem, ZeroInitialisedBlockLocksAndUnlocksWithCount) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 112000);
  ASSERT_NE(block, nullptr);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 112000; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(GlobalLock(block), bytes);  // a second lock gives the same address
  EXPECT_EQ(GlobalLockCount(block), 2);
  // The count goes from 2 to 1 here and to 0 on the next line; the result is non-zero only while a
  // lock remains.
  EXPECT_NE(GlobalUnlock(block), 0);
  EXPECT_EQ(GlobalUnlock(block), 0);
  EXPECT_EQ(GlobalUnlock(block), 0);  // never below zero
  EXPECT_EQ(GlobalLockCount(block), 0);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMem, NullHandleGivesNoAddress) {
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalUnlock(nullptr), 0);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

// Under AddressSanitizer a look at the freed block itself would fail this test.
TEST(GlobalMem, FreedHandleGivesNoAddressAndCannotBeFreedAgain) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(GlobalLock(block), nullptr);
  // Freed while still locked once; null means success.
  ASSERT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalUnlock(block), 0);
  EXPECT_EQ(GlobalLockCount(block), 0);
  // A failed free hands the handle back, so null and non-null tell success from failure.
  EXPECT_EQ(GlobalFree(block), block);
}
