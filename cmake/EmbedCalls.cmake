# Turns the call-sign list (one entry a line, every line ending in LF, an empty
# line an empty entry) into a C++ source that defines BuiltInCallSigns().
# Run in script mode: cmake -DINPUT=<calls.txt> -DOUTPUT=<CallList.cpp> -P EmbedCalls.cmake
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "EmbedCalls: pass -DINPUT=<list> and -DOUTPUT=<source>")
endif()
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "EmbedCalls: ${INPUT} does not exist")
endif()

file(READ "${INPUT}" calls)

# Only these characters can stand in an entry; anything else (a CR, a blank, a
# lower-case letter) would reach the simulator unnoticed, so stop the build.
string(REGEX MATCH "[^A-Z0-9/\n]" bad "${calls}")
if(NOT bad STREQUAL "")
  message(FATAL_ERROR "EmbedCalls: ${INPUT} holds a character other than A-Z, 0-9, / and LF")
endif()
# A missing final LF would silently drop or merge the last entry.
if(calls STREQUAL "")
  message(FATAL_ERROR "EmbedCalls: ${INPUT} is empty; the list needs at least one entry")
endif()
string(LENGTH "${calls}" length)
math(EXPR last "${length} - 1")
string(SUBSTRING "${calls}" ${last} 1 final)
if(NOT final STREQUAL "\n")
  message(FATAL_ERROR "EmbedCalls: ${INPUT} must end in LF")
endif()

# Each line, empty or not, becomes one string literal.
string(REGEX REPLACE "([A-Z0-9/]*)\n" "    \"\\1\",\n" entries "${calls}")

file(WRITE "${OUTPUT}" "// Generated from data/calls.txt by cmake/EmbedCalls.cmake; edit the list, not this file.
#include \"CallList.h\"

#include <iterator>

namespace {
constexpr const char* kCalls[] = {
${entries}};
}  // namespace

const std::vector<std::string>& BuiltInCallSigns() {
  static const std::vector<std::string> calls(std::begin(kCalls), std::end(kCalls));
  return calls;
}
")
