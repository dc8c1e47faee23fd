# bootmenu.exe's entry takes the arguments as UTF-16 (wmain), and the ZIP package a Windows
# user downloads (cpack -G ZIP): the program, README, LICENSE, the demo configuration and the
# DOSBox restart example, in one folder.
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

install(TARGETS bootmenu RUNTIME DESTINATION .)
install(FILES README.md LICENSE docs/windows.md DESTINATION .)
install(DIRECTORY demo/ DESTINATION demo)
install(FILES examples/dosbox-restart.bat DESTINATION examples)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME bootmenu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
