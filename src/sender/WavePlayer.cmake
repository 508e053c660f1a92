if(TARGET winmm AND TARGET vcl_core AND TARGET keyer)
  add_library(sender STATIC ${CMAKE_CURRENT_SOURCE_DIR}/WavePlayer.cpp)
  target_include_directories(sender PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(sender PUBLIC keyer winmm globalmem mmerrmsg vcl_core)
  keylark_add_test(WavePlayer_test QT SOURCES ${PROJECT_SOURCE_DIR}/tests/WavePlayer_test.cpp
    LIBS sender)
endif()

if(TARGET sender AND TARGET keylark_private_pulse)
  keylark_add_test(WavePlayer_pulse_test QT TIMEOUT 180 SOURCES
    ${PROJECT_SOURCE_DIR}/tests/WavePlayer_pulse_test.cpp LIBS sender keylark_private_pulse)
endif()
