# GoogleTest built from Debian's sources (/usr/src/googletest) with the toolchain of the
# build, for a target whose libraries Debian does not ship (Windows). Built without the
# project's warning options, which are for the project's own code.
set(BOOTMENU_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${BOOTMENU_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are not in ${BOOTMENU_GTEST_SOURCE} (package googletest)")
endif()
get_directory_property(saved_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${BOOTMENU_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${saved_options}")
