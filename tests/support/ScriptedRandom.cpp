/*
 * Hands out scripted draws in order, recording each bound before the checks, so Bounds includes
 * one that threw. A bound of 0 or less accepts only 0.
 */
#include "ScriptedRandom.h"

#include <stdexcept>
#include <string>

int ScriptedRandom::Random(int n) {
  bounds_.push_back(n);
  if (draws_.empty()) throw std::logic_error("unexpected draw with bound " + std::to_string(n));
  const int draw = draws_.front();
  draws_.pop_front();
  const bool valid = n <= 0 ? draw == 0 : draw >= 0 && draw < n;
  if (!valid)
    throw std::logic_error("scripted draw " + std::to_string(draw) + " is outside bound " +
                           std::to_string(n));
  return draw;
}
