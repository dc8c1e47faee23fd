# Unit test files of POSIX code (they include platform/posix/) and those built on POSIX calls
# are left out (the reason beside each);
# the Windows platform's own tests in tests/windows/ are added, with Windows forms of the file
# checks. The other test files skip their few POSIX-only cases on Windows.
set(posix_only_tests
  copy_fault_test.cpp          # a forked child killed in the middle of a copy
  drive_c_image_test.cpp       # disk images through mtools; owners and groups
  environment_test.cpp         # file-size limits (setrlimit); mode bits of the scratch files
  file_safety_test.cpp         # symbolic links, fifos, owners and mode bits
  files_test.cpp               # mode bits, symbolic links, case-sensitive names, file-size limits
  interpreter_test.cpp         # owners and groups, mode bits, symbolic links of the built-in interpreter
  maintain_test.cpp            # file-size limits (setrlimit) during F3's rewrite
  support/disk_images.cpp      # mtools
  support/file_size_limit.cpp  # setrlimit
)
get_target_property(unit_sources bootmenu_tests SOURCES)
foreach(source ${posix_only_tests})
  list(REMOVE_ITEM unit_sources ${CMAKE_CURRENT_SOURCE_DIR}/${source})
endforeach()
foreach(source ${unit_sources})
  if(source MATCHES "_test\\.cpp$")
    file(STRINGS ${source} posix_code REGEX "#include \"platform/posix/")
    if(posix_code)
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
