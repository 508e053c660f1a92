# The class-library layer beyond the random generator: date and time, message processing (Qt Core
# only), then the controls, dialogs and application object (Qt Widgets).
add_library(vcl_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormatDateTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormatSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtFormatParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SysUtils.cpp)
target_include_directories(vcl_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vcl_core PUBLIC Qt6::Core)

keylark_add_test(vcl_sysutils_test SOURCES ${PROJECT_SOURCE_DIR}/tests/vcl_SysUtils_test.cpp LIBS vcl_core)
keylark_add_test(vcl_messages_test SOURCES ${PROJECT_SOURCE_DIR}/tests/vcl_Messages_test.cpp LIBS vcl_core QT)
