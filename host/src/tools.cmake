# host-invoke: runs one command through the bridge from a shell, for
# developers and scripts. Built, not installed.
add_executable(host-invoke ${CMAKE_CURRENT_LIST_DIR}/tools/host_invoke.cpp)
target_link_libraries(host-invoke PRIVATE velloran_core)
target_compile_options(host-invoke PRIVATE -Wall -Wextra)
