# The settings store: values and the window's placement in the registry.
add_library(utils STATIC ${CMAKE_CURRENT_LIST_DIR}/Utils.cpp)
target_include_directories(utils PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(utils PUBLIC registry Qt6::Widgets)

keylark_add_test(Utils_test SOURCES ${PROJECT_SOURCE_DIR}/tests/Utils_test.cpp LIBS utils QT)
