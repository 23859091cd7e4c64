# The Debian package of an installed tree (make deb: cpack -G DEB in the
# native tree): qel_VERSION_ARCH.deb, with the copyright and changelog
# Debian asks of every package, and the programs stripped.
set(deb ${CMAKE_BINARY_DIR}/debian)
string(TIMESTAMP QEL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(QEL_MAINTAINER "QEL developers <qel-developers@users.noreply.invalid>")
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/changelog.in ${deb}/changelog @ONLY)
add_custom_command(OUTPUT ${deb}/changelog.gz
  COMMAND gzip -9nc ${deb}/changelog > ${deb}/changelog.gz
  DEPENDS ${deb}/changelog VERBATIM)
add_custom_target(qel_debian_changelog ALL DEPENDS ${deb}/changelog.gz)
install(FILES ${deb}/changelog.gz ${CMAKE_SOURCE_DIR}/cmake/package/copyright DESTINATION share/doc/qel)
# A Linux module of another processor rides in every package: qel joins it
# to archives, nothing here runs it.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/package/lintian-overrides DESTINATION share/lintian/overrides RENAME qel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qel)
set(CPACK_PACKAGE_VERSION ${QEL_TOOL_VERSION})
set(CPACK_PACKAGE_CONTACT "${QEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small self-extracting installers for Windows and Linux")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "qel packs a folder into a QEL archive (stored or compressed, solid,
encrypted, split into volumes), lists, tests and extracts such archives,
and joins an archive and its install script to an installer module: a
small program that shows the script's dialogs and installs the files.

The package carries the installer modules for 32-bit Windows and for
Linux on x86-64 and arm64, so one machine builds installers for all of
them.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps would read the arm64 module as a program of this package
# and find no arm64 libraries: the dependencies are those of qel and the
# x86-64 module as Debian 12 builds them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.3), libstdc++6 (>= 12)")
set(CPACK_STRIP_FILES bin/qel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)
