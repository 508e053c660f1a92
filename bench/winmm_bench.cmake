# The pulse device against a private PulseAudio server: latency, CPU, gaps. A plain program:
#   winmm_bench [--seconds=N] [--program=build/keylark]   (default 20 s of continuous sending;
#   the program's close is measured with --program under an X display)
find_package(X11 REQUIRED)
add_executable(winmm_bench ${CMAKE_CURRENT_LIST_DIR}/winmm_bench.cpp)
target_link_libraries(winmm_bench PRIVATE winmm keylark_private_pulse Qt6::Core X11::X11)
