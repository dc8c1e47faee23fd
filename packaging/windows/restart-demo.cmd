@echo off
rem The demo's restart program: after F10 bootmenu starts it with the slot number as its
rem only argument, once drive C's start-up files are written. A real one would start the
rem emulator or virtual machine again with the new files.
setlocal
set "drive=%BOOTMENU_DRIVE_C%"
if "%drive%"=="" set "drive=."
echo restarting with configuration %~1
set /p first=<"%drive%\config.sys"
echo drive C's config.sys now begins: %first%
