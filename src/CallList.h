#pragma once
#include <string>
#include <vector>

// The built-in call-sign list, compiled in from data/calls.txt: every entry in the
// list's order, repeats and the empty entries kept. The vector is a function-local
// static, so it is complete before its first use and lives until the program ends.
const std::vector<std::string>& BuiltInCallSigns();
