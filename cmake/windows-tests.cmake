# The tests of the Windows build, run under Wine: the unit tests, and bootmenu.exe in tmux.
# Every test needs the Wine prefix; the last one stops Wine's server.
add_test(NAME wine.prefix COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine.stop COMMAND wineserver -k)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

find_program(TMUX tmux)
if(TMUX)
  file(GLOB windows_e2e CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e-windows/*.sh)
  foreach(script ${windows_e2e})
    get_filename_component(case ${script} NAME_WE)
    if(NOT case MATCHES "^lib(_.+)?$")
      add_test(NAME e2e-windows.${case} COMMAND bash ${script} $<TARGET_FILE:bootmenu>)
      set_tests_properties(e2e-windows.${case} PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED wine
        RESOURCE_LOCK wine_drive_c SKIP_RETURN_CODE 77)
    endif()
  endforeach()
endif()
