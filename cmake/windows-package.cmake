# bootmenu.exe's entry takes the arguments as UTF-16 (wmain), and the ZIP package a Windows
# user downloads (cpack -G ZIP): the program, README, LICENSE, the demo configuration and the
# DOSBox restart example, in one folder.
target_link_options(bootmenu PRIVATE -municode)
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
