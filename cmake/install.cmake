# Install rules and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

set(BOOTMENU_MAINTAINER "The bootmenu authors <bootmenu-authors@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")

install(TARGETS bootmenu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual page and Debian changelog compressed as Debian wants them: gzip -9, no name or time.
set(man_gz ${CMAKE_CURRENT_BINARY_DIR}/bootmenu.1.gz)
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${man_gz}
  COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/bootmenu.1 > ${man_gz}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bootmenu.1 VERBATIM)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > ${changelog_gz}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(bootmenu_docs ALL DEPENDS ${man_gz} ${changelog_gz})

install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md packaging/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY demo/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/demo
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(PROGRAMS examples/dosbox-restart examples/qemu-restart
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bootmenu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "menu of twenty DOS boot configurations for an emulator's drive C")
set(CPACK_PACKAGE_DESCRIPTION
"bootmenu keeps up to twenty pairs of DOS start-up files (config.sys and
autoexec.bat) side by side in one directory and shows them as a full-screen
menu in the terminal. One key copies the chosen pair over the start-up files
of drive C, a directory such as the one a DOS emulator mounts or a FAT disk
image (through mtools), flushes it to disk and starts a restart program of
the user's choice, for example the emulator itself. The same actions work from the command line without a
terminal: list the slots, show the active one, apply one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BOOTMENU_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Disk images as drive C need mtools, virtual disks qemu-img; the examples start DOSBox or QEMU.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mtools, qemu-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox, qemu-system-x86")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
