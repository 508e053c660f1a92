#pragma once
// A random generator whose draws the test gives.
#include "Random.h"

#include <deque>
#include <initializer_list>
#include <vector>

// Draws given one by one by a test; records every bound asked for, in order.
// A draw with no scripted value left, or a value outside its bound, throws std::logic_error,
// so that a draw the code should not make shows up in the test.
class ScriptedRandom : public IRandom {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<int> draws) : draws_(draws) {}
  void Push(std::initializer_list<int> draws) { draws_.insert(draws_.end(), draws); }
  void Push(int draw) { draws_.push_back(draw); }
  int Random(int n) override;
  void Randomize() override { ++randomizeCount_; }

  const std::vector<int>& Bounds() const { return bounds_; }
  void ClearBounds() { bounds_.clear(); }
  std::size_t Remaining() const { return draws_.size(); }
  int RandomizeCount() const { return randomizeCount_; }

 private:
  std::deque<int> draws_;
  std::vector<int> bounds_;
  int randomizeCount_ = 0;
};
