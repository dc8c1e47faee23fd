# The Windows console build: Unicode Win32 calls, and the C and C++ runtimes linked into
# every program, so bootmenu.exe (and the tests) need no DLL beside them.
target_compile_definitions(bm_platform PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
  _WIN32_WINNT=0x0601)
add_link_options(-static)

# Test discovery runs the tests under Wine while building: the prefix must be ready first.
if(BOOTMENU_TESTS)
  execute_process(COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-prefix
    RESULT_VARIABLE wine_prefix_result)
  if(NOT wine_prefix_result EQUAL 0)
    message(FATAL_ERROR "scripts/wine-prefix failed (is wine installed? WINEPREFIX set?)")
  endif()
endif()
# Joysticks are counted through the multimedia library; owner-only files take a security
# descriptor from the advanced API.
target_link_libraries(bm_platform PUBLIC winmm advapi32)
