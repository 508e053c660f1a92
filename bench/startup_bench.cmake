# Start-up, memory and idle CPU of the program under an X server (run bench/startup_bench.sh).
find_package(X11)
if(X11_FOUND)
  add_executable(startup_bench ${CMAKE_CURRENT_SOURCE_DIR}/startup_bench.cpp)
  target_link_libraries(startup_bench PRIVATE X11::X11)
endif()
