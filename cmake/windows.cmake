# The Windows console build: Unicode Win32 calls, and the C and C++ runtimes linked into
# every program, so bootmenu.exe (and the tests) need no DLL beside them.
target_compile_definitions(bm_platform PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
  _WIN32_WINNT=0x0601)
add_link_options(-static)

# Owner-only files take a security descriptor from the advanced API. The multimedia library,
# which counts joysticks, is loaded only when F4 asks (platform/windows/equipment.cpp).
target_link_libraries(bm_platform PUBLIC advapi32)
