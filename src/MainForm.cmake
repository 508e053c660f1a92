if(TARGET sender AND TARGET vcl_forms AND TARGET utils AND TARGET stringhl)
  add_library(mainform STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/MainForm.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MainFormTune.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MainFormTimer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MainFormClose.cpp)
  target_include_directories(mainform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(mainform PUBLIC sender vcl_forms vcl_classes utils stringhl Qt6::Widgets)

  keylark_add_test(MainFormTune_test QT SOURCES ${PROJECT_SOURCE_DIR}/tests/MainFormTune_test.cpp
    LIBS mainform vcl_test_support)
  keylark_add_test(MainForm_test QT SOURCES ${PROJECT_SOURCE_DIR}/tests/MainForm_test.cpp
    LIBS mainform vcl_test_support)
  keylark_add_test(MainFormSettings_test QT SOURCES ${PROJECT_SOURCE_DIR}/tests/MainFormSettings_test.cpp
    LIBS mainform vcl_test_support)
  keylark_add_test(Keylark_restart_test QT SOURCES ${PROJECT_SOURCE_DIR}/tests/Keylark_restart_test.cpp
    LIBS mainform)
  keylark_add_test(MainFormTimer_test QT SOURCES ${PROJECT_SOURCE_DIR}/tests/MainFormTimer_test.cpp
    LIBS mainform vcl_test_support)
  keylark_add_test(MainFormClose_test QT SOURCES ${PROJECT_SOURCE_DIR}/tests/MainFormClose_test.cpp
    LIBS mainform vcl_test_support)
endif()
