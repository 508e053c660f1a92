# Rendering throughput of the keyer and the time to build a tone table.
add_executable(keyer_bench ${CMAKE_CURRENT_LIST_DIR}/keyer_bench.cpp)
target_link_libraries(keyer_bench PRIVATE keyer benchmark::benchmark)
