# Unit test files built on POSIX calls (descriptors, modes, owners, fifos, signals, file-size
# limits, mtools images) or on POSIX code are left out; the Windows platform's own tests in
# tests/windows/ are added, with Windows forms of the file checks.
set(posix_only_regex [[#include <(grp|pwd|unistd|fcntl|poll|dirent|termios|signal)\.h>|#include <sys/|"platform/posix/|support/(file_size_limit|disk_images)\.hpp]])
get_target_property(unit_sources bootmenu_tests SOURCES)
foreach(source ${unit_sources})
  if(source MATCHES "\\.cpp$")
    file(STRINGS ${source} posix_include REGEX "${posix_only_regex}")
    if(posix_include)
      list(REMOVE_ITEM unit_sources ${source})
    endif()
  endif()
endforeach()
file(GLOB windows_unit_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/windows/*_test.cpp)
set_target_properties(bootmenu_tests PROPERTIES SOURCES "${unit_sources};${windows_unit_sources}")

# The tests of the Windows build, run under Wine: the unit tests, and bootmenu.exe in tmux.
# Every test needs the Wine prefix; the last one stops Wine's server.
add_test(NAME wine.prefix COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine.stop COMMAND wineserver -k)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

gtest_discover_tests(bootmenu_tests DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
  PROPERTIES FIXTURES_REQUIRED wine)

find_program(TMUX tmux)
if(TMUX)
  file(GLOB windows_e2e CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e-windows/*.sh)
  foreach(script ${windows_e2e})
    get_filename_component(case ${script} NAME_WE)
    if(NOT case MATCHES "^lib(_.+)?$")
      add_test(NAME e2e-windows.${case} COMMAND bash ${script} $<TARGET_FILE:bootmenu>)
      set_tests_properties(e2e-windows.${case} PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED wine
        RESOURCE_LOCK wine_drive_c)
    endif()
  endforeach()
endif()
