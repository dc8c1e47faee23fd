# Install rules and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

set(BOOTMENU_MAINTAINER "The bootmenu authors <bootmenu-authors@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")

install(TARGETS bootmenu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual page, Debian changelog and README compressed as Debian Policy wants documentation:
# gzip -9, no name or time.
set(bootmenu_gzipped)
foreach(doc bootmenu.1 packaging/changelog README.md)
  get_filename_component(name ${doc} NAME)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/${doc} > ${gz}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${doc} VERBATIM)
  list(APPEND bootmenu_gzipped ${gz})
endforeach()
add_custom_target(bootmenu_docs ALL DEPENDS ${bootmenu_gzipped})

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/bootmenu.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.md.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The example: the demo configuration (its restart script executable, so --restart
# ./restart-demo works in a copy of it).
install(DIRECTORY demo/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/demo
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  PATTERN restart-demo PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The restart programs for emulators, where programs live (nothing a program needs may be
# under the documentation, which a system may leave out): BOOTMENU_RESTART names them there.
install(PROGRAMS examples/dosbox-restart examples/qemu-restart
  DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/bootmenu)

# Shell completion: bash's where bash-completion looks (its pkg-config file says where, under
# this installation's data directory), zsh's among the vendor completions.
set(bash_completion_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_program(PKG_CONFIG_PROGRAM pkg-config)
if(PKG_CONFIG_PROGRAM)
  execute_process(COMMAND ${PKG_CONFIG_PROGRAM} --define-variable=datadir=@DATADIR@
      --variable=completionsdir bash-completion
    OUTPUT_VARIABLE found_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found ERROR_QUIET)
  if(found EQUAL 0 AND found_dir MATCHES "^@DATADIR@/")
    string(REPLACE "@DATADIR@" ${CMAKE_INSTALL_DATADIR} bash_completion_dir ${found_dir})
  endif()
endif()
set(BOOTMENU_BASH_COMPLETION_DIR ${bash_completion_dir} CACHE STRING
  "Where the bash completion is installed (relative: under the prefix)")
install(FILES completion/bootmenu.bash DESTINATION ${BOOTMENU_BASH_COMPLETION_DIR}
  RENAME bootmenu)
install(FILES completion/_bootmenu DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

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
the user's choice, for example the emulator itself. The same actions work
from the command line without a terminal: list the slots, show the active
one, apply one, save drive C's pair as a slot, describe a slot and show what
applying it would change.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BOOTMENU_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Disk images as drive C need mtools (and fsck.fat checks them), virtual disks qemu-img;
# qemu-storage-daemon (with FUSE) writes them in place; the restart programs start DOSBox or
# QEMU.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mtools, dosfstools, qemu-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox, qemu-system-x86, qemu-system-common, fuse3")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
