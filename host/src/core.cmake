find_package(Threads REQUIRED)

# The installed desktop entry, compiled in: a program run from its build
# folder writes a copy that starts it when it is made the default app.
set(desktop_entry ${CMAKE_CURRENT_LIST_DIR}/../data/velloran-pro.desktop)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${desktop_entry}
             ${CMAKE_CURRENT_LIST_DIR}/commands/desktop_entry_data.hpp.in)
file(READ ${desktop_entry} VELLORAN_DESKTOP_ENTRY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/commands/desktop_entry_data.hpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/core/desktop_entry_data.hpp @ONLY)

# The version, from the top project() alone: the bridge answers it, the shell
# and the tests read it from here.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.hpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/version/version.hpp @ONLY)

# The bridge's decoding and dispatch and the commands: plain
# synchronous C++ with no toolkit, shared by the application, the tests,
# the benchmarks and host-invoke.
add_library(velloran_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bridge/arguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge/command_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge/document_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge/message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/atomic_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/conflict_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/data_dir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/default_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/desktop_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/disk_stamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/document_recovery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/documents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/file_history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/file_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/first_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/image_import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/json_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/local_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/os_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/recent_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/recovery_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/session_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/settings_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/stamped_documents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/sync_conflicts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/temporary_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/unicode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/vault.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/vault_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/vault_search_match.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/vault_search_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/vault_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/vault_watcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/watched_files.cpp
)
target_include_directories(velloran_core
  PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_BINARY_DIR}/generated/version
  PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated/core)
target_link_libraries(velloran_core PUBLIC nlohmann_json::nlohmann_json PkgConfig::ICU PkgConfig::XXHASH Threads::Threads)
target_compile_options(velloran_core PRIVATE -Wall -Wextra)
