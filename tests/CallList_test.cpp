/*
 * Pins the built-in call sign list by comparing it with the list file and by counting its lengths,
 * strokes, digits and repeats. The counts work on Calls(), a copy without the empty entries, while
 * the size, order and file tests read List() itself. Editing a single entry therefore means
 * changing the file too, and usually several of the expected tables, whose totals have to agree
 * with one another.
 */
#include "CallList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

const std::vector<std::string>& List() { return BuiltInCallSigns(); }

// Keeps list order and repeated calls, so a call that occurs three times counts three times in the
// tests built on this.
std::vector<std::string> Calls() {
  std::vector<std::string> calls;
  for (const std::string& e : List())
    if (!e.empty()) calls.push_back(e);
  return calls;
}

bool HasStroke(const std::string& c) { return c.find('/') != std::string::npos; }
// Compares with '0' and '9' directly, which needs no locale and is defined for negative char
// values, unlike std::isdigit.
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
int Digits(const std::string& c) {
  return static_cast<int>(std::count_if(c.begin(), c.end(), IsDigit));
}

int CountIf(const std::function<bool(const std::string&)>& pred) {
  const auto calls = Calls();
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), pred));
}

TEST(CallList, HoldsAllEntriesWithFourEmptyInAnUnsortedOrder) {
  ASSERT_EQ(List().size(), 6004u);
  EXPECT_EQ(std::count(List().begin(), List().end(), std::string()), 4);
  EXPECT_EQ(Calls().size(), 6000u);
  EXPECT_FALSE(std::is_sorted(List().begin(), List().end()));
  // Reversed iterators rule out a descending order as well.
  EXPECT_FALSE(std::is_sorted(List().rbegin(), List().rend()));
  // The same object every time: nothing rebuilds or copies the list.
  EXPECT_EQ(&BuiltInCallSigns(), &List());
}

TEST(CallList, MatchesTheListFileLineForLine) {
  // Binary mode keeps line ends as stored, so a carriage return in the file would show up as a
  // mismatch.
  std::ifstream in(KEYLARK_CALLS_FILE, std::ios::binary);
  ASSERT_TRUE(in) << KEYLARK_CALLS_FILE;
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  ASSERT_FALSE(s.empty());
  // The loop below relies on this: without a final newline find would return npos, end + 1 would
  // wrap to 0 and the loop would start over without end.
  ASSERT_EQ(s.back(), '\n');
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < s.size();) {
    const std::size_t end = s.find('\n', start);
    lines.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(lines, List());
}

TEST(CallList, UsesOnlyUpperCaseLettersDigitsAndStroke) {
  EXPECT_EQ(CountIf([](const std::string& c) {
              return !std::all_of(c.begin(), c.end(), [](char ch) {
                return (ch >= 'A' && ch <= 'Z') || IsDigit(ch) || ch == '/';
              });
            }),
            0);
}

TEST(CallList, LengthsMatchTheTable) {
  // The counts add up to the 6000 non-empty entries, and lengths 4 to 6 give 1278 + 2711 + 1872 =
  // 5861. A length not listed would add a key and fail the comparison.
  const std::map<std::size_t, int> expected = {{3, 13}, {4, 1278}, {5, 2711}, {6, 1872}, {7, 39},
                                               {8, 52}, {9, 21},   {10, 12},  {11, 2}};
  std::map<std::size_t, int> got;
  for (const std::string& c : Calls()) ++got[c.size()];
  EXPECT_EQ(got, expected);
  EXPECT_EQ(CountIf([](const std::string& c) { return c.size() >= 4 && c.size() <= 6; }), 5861);
}

TEST(CallList, StrokesStandInsideLongerCallsOnly) {
  EXPECT_EQ(CountIf([](const std::string& c) { return !HasStroke(c); }), 5864);
  EXPECT_EQ(
      CountIf([](const std::string& c) { return !HasStroke(c) && (c.size() < 3 || c.size() > 7); }),
      0);
  EXPECT_EQ(CountIf(HasStroke), 136);
  EXPECT_EQ(CountIf([](const std::string& c) { return std::count(c.begin(), c.end(), '/') == 2; }),
            4);
  EXPECT_EQ(CountIf([](const std::string& c) { return std::count(c.begin(), c.end(), '/') > 2; }),
            0);
  EXPECT_EQ(
      CountIf([](const std::string& c) { return HasStroke(c) && (c.size() < 6 || c.size() > 11); }),
      0);
  EXPECT_EQ(CountIf([](const std::string& c) { return c.front() == '/' || c.back() == '/'; }), 0);
}

TEST(CallList, CharactersAfterTheFirstStrokeMatchTheTable) {
  // Key: characters after the first "/" (4 stands for 4 to 8).
  std::map<std::size_t, int> got;
  for (const std::string& c : Calls()) {
    if (!HasStroke(c)) continue;
    // In a call of 8 characters with its first stroke at index 5, 8 - 5 - 1 = 2 characters follow.
    // A second stroke counts as one of them.
    const std::size_t after = c.size() - c.find('/') - 1;
    // Counts of 0 or above 8 keep their own key, so they fail the comparison instead of vanishing
    // into the group.
    ++got[after >= 4 && after <= 8 ? 4 : after];
  }
  EXPECT_EQ(got, (std::map<std::size_t, int>{{1, 71}, {2, 8}, {3, 14}, {4, 43}}));
}

TEST(CallList, DigitsMatchTheTable) {
  std::map<int, int> got;
  for (const std::string& c : Calls()) ++got[Digits(c)];
  // There is no key 0: a call without a digit would fail here.
  EXPECT_EQ(got, (std::map<int, int>{{1, 5375}, {2, 603}, {3, 22}}));
  EXPECT_EQ(CountIf([](const std::string& c) { return IsDigit(c.front()); }), 175);
  EXPECT_EQ(CountIf([](const std::string& c) { return IsDigit(c.back()); }), 48);
}

TEST(CallList, RepeatsMatchTheTable) {
  std::map<std::string, int> occurrences;
  for (const std::string& c : Calls()) ++occurrences[c];
  EXPECT_EQ(occurrences.size(), 4570u);
  std::map<int, int> calls_by_occurrences;
  for (const auto& [call, n] : occurrences)
    if (n > 1) ++calls_by_occurrences[n];
  EXPECT_EQ(calls_by_occurrences, (std::map<int, int>{{2, 564},
                                                      {3, 167},
                                                      {4, 73},
                                                      {5, 31},
                                                      {6, 16},
                                                      {7, 2},
                                                      {8, 5},
                                                      {9, 3},
                                                      {10, 3},
                                                      {12, 1}}));

  std::set<std::string> seen;
  int repeats = 0;
  int empty_repeats = 0;
  for (const std::string& e : List()) {
    if (!seen.insert(e).second) {
      ++repeats;
      empty_repeats += e.empty();
    }
  }
  // 6000 calls less 4570 different ones leave 1430 repeats; the four empty entries add 3, as the
  // first of them is new to the set.
  EXPECT_EQ(repeats, 1433);
  EXPECT_EQ(empty_repeats, 3);
}

}  // namespace
