/*
 * Checks that a string holder keeps one list of its own for life: reading hands out that very
 * list, while SetStrings and LoadBuiltInCalls refill it in place. The caller's list stays separate
 * in both directions. As a QObject, a holder with an owner is deleted along with it.
 */
#include "Stringhl.h"

#include "CallList.h"

#include <gtest/gtest.h>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

TEST(StringHolder, StartsEmptyWithOrWithoutOwner) {
  TStringHolder alone;
  EXPECT_TRUE(alone.Strings().empty());
  EXPECT_EQ(alone.parent(), nullptr);

  QObject owner;
  // No delete is needed: the owner on the stack deletes its children when it goes out of scope.
  auto* owned = new TStringHolder(&owner);
  EXPECT_TRUE(owned->Strings().empty());
  EXPECT_EQ(owned->parent(), &owner);
}

TEST(StringHolder, ReadingGivesTheOwnedListItself) {
  TStringHolder holder;
  TStringList& list = holder.Strings();
  EXPECT_EQ(&list, &holder.Strings());
  EXPECT_EQ(&list, &std::as_const(holder).Strings());
  list.push_back("DL1ABC");
  list.push_back("");
  EXPECT_EQ(holder.Strings(), (TStringList{"DL1ABC", ""}));
}

TEST(StringHolder, WritingCopiesAndKeepsItsOwnList) {
  TStringHolder holder;
  // The address is kept to show later that SetStrings filled this list and did not swap in
  // another, so references taken earlier stay valid.
  const TStringList* owned = &holder.Strings();
  holder.Strings() = {"OLD1"};

  TStringList given = {"K1ABC", "", "K1ABC", "G4XYZ/P"};
  holder.SetStrings(given);
  EXPECT_EQ(&holder.Strings(), owned);
  EXPECT_EQ(holder.Strings(), (TStringList{"K1ABC", "", "K1ABC", "G4XYZ/P"}));

  given[0] = "CHANGED";
  given.push_back("MORE");
  EXPECT_EQ(holder.Strings(), (TStringList{"K1ABC", "", "K1ABC", "G4XYZ/P"}));

  holder.Strings()[1] = "W1AW";
  EXPECT_EQ(given[1], "");

  // Writing its own list back leaves the holder unchanged.
  holder.SetStrings(holder.Strings());
  EXPECT_EQ(holder.Strings(), (TStringList{"K1ABC", "W1AW", "K1ABC", "G4XYZ/P"}));
}

TEST(StringHolder, DestroyingTheHolderLeavesTheGivenListAlone) {
  TStringList given = {"PA3ABC", "", "VK2XYZ"};
  auto holder = std::make_unique<TStringHolder>();
  holder->SetStrings(given);
  holder.reset();
  EXPECT_EQ(given, (TStringList{"PA3ABC", "", "VK2XYZ"}));
  given.push_back("ZL1AA");
  EXPECT_EQ(given.size(), 4u);
}

TEST(StringHolder, IsDestroyedWithItsOwner) {
  auto owner = std::make_unique<QObject>();
  // QPointer turns null when its object is destroyed, so the check never touches freed memory.
  QPointer<TStringHolder> holder = new TStringHolder(owner.get());
  holder->Strings() = {"JA1XYZ"};
  owner.reset();
  EXPECT_TRUE(holder.isNull());
}

TEST(StringHolder, LoadFillsTheOwnedListInOrderKeepingEmptyEntries) {
  TStringHolder holder;
  const TStringList* owned = &holder.Strings();
  // Old entries show that loading replaces them: appending would give 6006 here and 12010 after
  // the second load.
  holder.Strings() = {"STALE", "ENTRIES"};

  LoadBuiltInCalls(holder);
  EXPECT_EQ(&holder.Strings(), owned);
  EXPECT_EQ(holder.Strings(), BuiltInCallSigns());
  EXPECT_EQ(holder.Strings().size(), 6004u);
  EXPECT_EQ(std::count(holder.Strings().begin(), holder.Strings().end(), std::string()), 4);

  // Loading again replaces, never appends.
  LoadBuiltInCalls(holder);
  EXPECT_EQ(holder.Strings().size(), 6004u);
}

}  // namespace
