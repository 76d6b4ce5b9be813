# The Debian package, `make package`: CPack's DEB generator over the install
# rules (host/data/install.cmake), with the dependencies dpkg-shlibdeps finds
# in the executable.

set(VELLORAN_MAINTAINER "Velloran Pro developers <developers@velloran.com>" CACHE STRING
    "The Debian package's maintainer, name and address")

# Debian wants a changelog in every package; a native package's is its own.
set(changelog_out ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${changelog_out}/changelog @ONLY)
add_custom_command(
  OUTPUT ${changelog_out}/changelog.gz
  COMMAND gzip -9nkf ${changelog_out}/changelog
  DEPENDS ${changelog_out}/changelog
  VERBATIM)
add_custom_target(velloran_changelog ALL DEPENDS ${changelog_out}/changelog.gz)
include(GNUInstallDirs)
install(FILES ${changelog_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velloran-pro)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velloran-pro)
set(CPACK_PACKAGE_VENDOR "Velloran Pro developers")
set(CPACK_PACKAGE_CONTACT ${VELLORAN_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Programs it runs rather than links: making it the default app for Markdown
# files (xdg-mime) and the spell checker's fallback dictionary.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hunspell-en-us")
# The long description; CPack puts the summary (the project's description)
# above it and indents it the way the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velloran Pro opens, edits and saves Markdown files in tabs and shows a live
rendered preview beside the source, with TeX math, diagrams, highlighted
code, footnotes and task lists.

It browses and searches one folder of notes, exports documents as HTML, PDF
or Word files, and offers themes, a heading outline, find and replace, and a
command palette.")
include(CPack)
