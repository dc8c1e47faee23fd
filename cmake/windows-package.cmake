# bootmenu.exe's entry takes the arguments as UTF-16 (wmain), its resources, and the ZIP
# package a Windows user downloads (cpack -G ZIP), in one folder.
target_link_options(bootmenu PRIVATE -municode)

# Its resources: the icon, the manifest (long paths, UTF-8 as the ANSI code page) and the
# version Explorer shows.
enable_language(RC)
set(BOOTMENU_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," BOOTMENU_VERSION_COMMAS ${BOOTMENU_VERSION4})
set(BOOTMENU_RC_DIR ${PROJECT_SOURCE_DIR}/packaging/windows)
set(BOOTMENU_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/bootmenu.manifest)
configure_file(packaging/windows/bootmenu.manifest.in ${BOOTMENU_MANIFEST} @ONLY)
configure_file(packaging/windows/bootmenu.rc.in ${CMAKE_CURRENT_BINARY_DIR}/bootmenu.rc @ONLY)
target_sources(bootmenu PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/bootmenu.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/bootmenu.rc APPEND PROPERTY OBJECT_DEPENDS
  ${BOOTMENU_MANIFEST} ${BOOTMENU_RC_DIR}/bootmenu.ico)
# The release is stripped: the debug build keeps its symbols for the tests' reports.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  target_link_options(bootmenu PRIVATE -s)
endif()

# The ZIP is a Windows download: its own README, whose links stay inside it (the pages and
# pictures they name go in with it), the demo with a restart program for cmd.exe instead of
# the POSIX one, and the DOSBox restart program.
install(TARGETS bootmenu RUNTIME DESTINATION .)
install(FILES packaging/windows/README.md LICENSE DESTINATION .)
install(FILES docs/windows.md docs/information-screens.md DESTINATION docs)
install(FILES docs/images/menu.png docs/images/f4.png DESTINATION docs/images)
install(DIRECTORY demo/ DESTINATION demo PATTERN restart-demo EXCLUDE)
install(FILES packaging/windows/restart-demo.cmd DESTINATION demo)
install(FILES examples/dosbox-restart.cmd DESTINATION examples)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME bootmenu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
