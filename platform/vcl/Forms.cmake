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

add_library(vcl_forms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/Dialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/Forms.cpp ${CMAKE_CURRENT_LIST_DIR}/Forms.h
  ${CMAKE_CURRENT_LIST_DIR}/Graphics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Spin.cpp ${CMAKE_CURRENT_LIST_DIR}/Spin.h
  ${CMAKE_CURRENT_LIST_DIR}/StdCtrls.cpp ${CMAKE_CURRENT_LIST_DIR}/StdCtrls.h
  ${CMAKE_CURRENT_LIST_DIR}/ThemeMgr.cpp ${CMAKE_CURRENT_LIST_DIR}/ThemeMgr.h)
set_target_properties(vcl_forms PROPERTIES AUTOMOC ON)
target_link_libraries(vcl_forms PUBLIC vcl_core Qt6::Widgets)

# Helpers for window tests: answering message boxes, and a test main with the program's
# TApplication (tests that use it link vcl_app_test_main and declare themselves with add_test).
add_library(vcl_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/DialogDriver.cpp)
target_include_directories(vcl_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(vcl_test_support PUBLIC vcl_forms Qt6::Widgets Qt6::Test GTest::gtest)

add_library(vcl_app_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/vcl_app_test_main.cpp)
target_link_libraries(vcl_app_test_main PUBLIC vcl_forms GTest::gtest GTest::gmock)

keylark_add_test(vcl_spin_test SOURCES ${PROJECT_SOURCE_DIR}/tests/vcl_Spin_test.cpp LIBS vcl_forms vcl_test_support QT)
keylark_add_test(vcl_graphics_test SOURCES ${PROJECT_SOURCE_DIR}/tests/vcl_Graphics_test.cpp LIBS vcl_forms QT)
keylark_add_test(vcl_dialogs_test SOURCES ${PROJECT_SOURCE_DIR}/tests/vcl_Dialogs_test.cpp LIBS vcl_forms vcl_test_support QT)

# The error box for an exception left by a handler needs the TApplication as the application.
add_executable(vcl_application_test ${PROJECT_SOURCE_DIR}/tests/vcl_Application_test.cpp)
target_link_libraries(vcl_application_test PRIVATE vcl_app_test_main vcl_test_support)
add_test(NAME vcl_application_test COMMAND vcl_application_test)
set_tests_properties(vcl_application_test PROPERTIES TIMEOUT 60
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KEYLARK_AUDIO=none")
