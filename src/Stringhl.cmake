# TStringHolder and the built-in call-sign list it carries. The list is compiled
# in: data/calls.txt becomes a generated source at build time.
set(KEYLARK_CALLS_LIST ${PROJECT_SOURCE_DIR}/data/calls.txt)
set(KEYLARK_CALLS_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/CallList.cpp)
add_custom_command(OUTPUT ${KEYLARK_CALLS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${KEYLARK_CALLS_LIST} -DOUTPUT=${KEYLARK_CALLS_SOURCE}
          -P ${PROJECT_SOURCE_DIR}/cmake/EmbedCalls.cmake
  DEPENDS ${KEYLARK_CALLS_LIST} ${PROJECT_SOURCE_DIR}/cmake/EmbedCalls.cmake
  COMMENT "Embedding the built-in call-sign list"
  VERBATIM)

add_library(stringhl STATIC Stringhl.cpp ${KEYLARK_CALLS_SOURCE})
set_target_properties(stringhl PROPERTIES AUTOMOC ON)
target_include_directories(stringhl PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(stringhl PUBLIC Qt6::Core)

keylark_add_test(CallList_test SOURCES ${PROJECT_SOURCE_DIR}/tests/CallList_test.cpp LIBS stringhl)
keylark_add_test(Stringhl_test SOURCES ${PROJECT_SOURCE_DIR}/tests/Stringhl_test.cpp LIBS stringhl QT)
# The list test also compares the compiled-in entries with the file they came from.
target_compile_definitions(CallList_test PRIVATE KEYLARK_CALLS_FILE="${KEYLARK_CALLS_LIST}")
