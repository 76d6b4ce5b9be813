# What installing puts beside the executable: the desktop entry, the AppStream
# metadata, the icons, the manual page and the copyright file. The Debian
# package (packaging/debian.cmake) is made from these same rules.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

set(VELLORAN_DATA ${CMAKE_CURRENT_LIST_DIR})
set(data_out ${CMAKE_CURRENT_BINARY_DIR}/data)
set(VELLORAN_UI_COPYRIGHT "${CMAKE_SOURCE_DIR}/ui/licenses/copyright" CACHE FILEPATH
    "The copyright file the page's build writes: the program's licence and those of what the page bundles")
if(NOT EXISTS ${VELLORAN_UI_COPYRIGHT})
  message(FATAL_ERROR "${VELLORAN_UI_COPYRIGHT} is missing: build the page first (make ui)")
endif()

install(TARGETS velloran-pro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VELLORAN_DATA}/velloran-pro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELLORAN_DATA}/com.velloran.pro.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VELLORAN_DATA}/velloran-pro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Desktops that draw no SVG, and sizes where a rendered drawing reads better
# than one scaled on the fly.
set(icon_files)
foreach(size 16 32 48 64 128 256)
  set(png ${data_out}/icons/${size}x${size}/velloran-pro.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data_out}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${VELLORAN_DATA}/velloran-pro.svg
    DEPENDS ${VELLORAN_DATA}/velloran-pro.svg
    VERBATIM)
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page is made from --help, so it cannot drift from the options.
# help2man would read "Velloran Pro 0.1.0" as the program "Velloran" at
# version "Pro 0.1.0", so it is told both in GNU's "program (package)
# version" form. Its default C locale would turn "…" into "???". Debian
# installs man pages compressed (gzip -n: no time stamp, the same bytes on
# every build).
set(man_page ${data_out}/velloran-pro.1)
add_custom_command(
  OUTPUT ${man_page}.gz
  COMMAND ${HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --name=${PROJECT_DESCRIPTION}
          "--version-string=velloran-pro (Velloran Pro) ${PROJECT_VERSION}"
          --output=${man_page} $<TARGET_FILE:velloran-pro>
  COMMAND ${GZIP} -9nf ${man_page}
  DEPENDS velloran-pro
  VERBATIM)
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${VELLORAN_UI_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velloran-pro)

add_custom_target(velloran_install_data ALL DEPENDS ${icon_files} ${man_page}.gz)
