# The host around the command core: the embedded page, the shell and the
# executable. The toolkit-free parts build without GTK so their tests always run.

include(GNUInstallDirs)

set(VELLORAN_HOST_SRC ${CMAKE_CURRENT_LIST_DIR})
set(VELLORAN_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)

# --- Embedded page: lookup and decompression (no toolkit) -------------------
add_library(velloran_resources STATIC ${VELLORAN_HOST_SRC}/resources/page_table.cpp)
target_include_directories(velloran_resources PUBLIC ${VELLORAN_HOST_SRC})
target_link_libraries(velloran_resources PUBLIC PkgConfig::BROTLI)

# --- Scripts added to every page load, compiled in from scripts/*.js --------
set(page_script_dir ${VELLORAN_HOST_SRC}/platform/scripts)
set(page_scripts ${page_script_dir}/bridge.js ${page_script_dir}/events.js ${page_script_dir}/startup.js
                 ${page_script_dir}/link_opener.js ${page_script_dir}/first_script_probe.js)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page_scripts}
             ${VELLORAN_HOST_SRC}/platform/page_scripts_data.hpp.in)
file(READ ${page_script_dir}/bridge.js BRIDGE_JS)
file(READ ${page_script_dir}/events.js EVENTS_JS)
file(READ ${page_script_dir}/startup.js STARTUP_JS)
file(READ ${page_script_dir}/link_opener.js LINK_OPENER_JS)
file(READ ${page_script_dir}/first_script_probe.js FIRST_SCRIPT_PROBE_JS)
configure_file(${VELLORAN_HOST_SRC}/platform/page_scripts_data.hpp.in
               ${VELLORAN_GENERATED}/page_scripts_data.hpp @ONLY)

# --- The page's Content-Security-Policy, compiled in from its text file -----
set(csp_source ${VELLORAN_HOST_SRC}/platform/content_security_policy.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${csp_source}
             ${VELLORAN_HOST_SRC}/platform/content_security_policy_data.hpp.in)
file(READ ${csp_source} CONTENT_SECURITY_POLICY)
configure_file(${VELLORAN_HOST_SRC}/platform/content_security_policy_data.hpp.in
               ${VELLORAN_GENERATED}/content_security_policy_data.hpp @ONLY)

# --- Host logic without a toolkit: start-up document, routing, shell rules --
add_library(velloran_host_logic STATIC
  ${VELLORAN_HOST_SRC}/app/command_line.cpp
  ${VELLORAN_HOST_SRC}/app/startup_document.cpp
  ${VELLORAN_HOST_SRC}/app/command_router.cpp
  ${VELLORAN_HOST_SRC}/app/instance_id.cpp
  ${VELLORAN_HOST_SRC}/platform/shell_request.cpp
  ${VELLORAN_HOST_SRC}/platform/local_image_route.cpp
  ${VELLORAN_HOST_SRC}/platform/close_prompt.cpp
  ${VELLORAN_HOST_SRC}/platform/page_scripts.cpp
  ${VELLORAN_HOST_SRC}/platform/page_key.cpp
  ${VELLORAN_HOST_SRC}/platform/content_security_policy.cpp
  ${VELLORAN_HOST_SRC}/platform/spelling_languages.cpp)
target_include_directories(velloran_host_logic PUBLIC ${VELLORAN_HOST_SRC} PRIVATE ${VELLORAN_GENERATED})
target_link_libraries(velloran_host_logic PUBLIC velloran_core nlohmann_json::nlohmann_json)

if(NOT VELLORAN_BUILD_APP)
  return()
endif()

# --- Embedded page: the table generated from the page's build ---------------
if(NOT EXISTS ${VELLORAN_UI_DIST}/index.html)
  message(FATAL_ERROR "${VELLORAN_UI_DIST}/index.html is missing: build the page first (make ui)")
endif()

add_executable(velloran_embed_page
  ${VELLORAN_HOST_SRC}/resources/embed_page.cpp
  ${VELLORAN_HOST_SRC}/resources/page_table.cpp)
target_include_directories(velloran_embed_page PRIVATE ${VELLORAN_HOST_SRC})
target_link_libraries(velloran_embed_page PRIVATE PkgConfig::BROTLI)

# CONFIGURE_DEPENDS: a new or removed file of the page's build re-runs CMake,
# so the generator always sees the whole set.
file(GLOB_RECURSE page_files CONFIGURE_DEPENDS ${VELLORAN_UI_DIST}/*)
set(page_out ${VELLORAN_GENERATED}/page)
add_custom_command(
  OUTPUT ${page_out}/page.stamp
  BYPRODUCTS ${page_out}/page.bin ${page_out}/page_blob.S ${page_out}/page_table_data.cpp
  COMMAND velloran_embed_page ${VELLORAN_UI_DIST} ${page_out}
  COMMAND ${CMAKE_COMMAND} -E touch ${page_out}/page.stamp
  DEPENDS velloran_embed_page ${page_files}
  COMMENT "Compressing the page's build into the executable"
  VERBATIM)
set_source_files_properties(${page_out}/page_blob.S PROPERTIES OBJECT_DEPENDS ${page_out}/page.stamp)
add_library(velloran_page STATIC ${page_out}/page_blob.S ${page_out}/page_table_data.cpp ${page_out}/page.stamp)
target_link_libraries(velloran_page PUBLIC velloran_resources)

# --- The GTK + WebKitGTK shell and the executable ----------------------------
add_executable(velloran-pro
  ${VELLORAN_HOST_SRC}/app/main.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/window.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/page_channel.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/navigation_policy.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/task_pool.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/close_flow.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/automation.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/page_scheme.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/local_image_scheme.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/dialogs.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/file_watcher.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/vault_watch.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/trash.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/clipboard_image.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/url_opener.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/print_handler.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/recent_documents.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/instance.cpp
  ${VELLORAN_HOST_SRC}/platform/gtk/spell_checking.cpp)
target_link_libraries(velloran-pro PRIVATE velloran_host_logic velloran_page PkgConfig::GTK)

include(${CMAKE_CURRENT_LIST_DIR}/../data/install.cmake)

# --- Start-up benchmark floor: a bare window on an empty page ---------------
if(VELLORAN_BUILD_BENCH)
  add_executable(startup_floor ${CMAKE_CURRENT_LIST_DIR}/../bench/startup_floor.cpp)
  target_link_libraries(startup_floor PRIVATE PkgConfig::GTK)
  # The product's benchmark probe, so both windows are marked by the same script.
  target_include_directories(startup_floor PRIVATE ${VELLORAN_GENERATED})
  set_target_properties(startup_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bench)
endif()
