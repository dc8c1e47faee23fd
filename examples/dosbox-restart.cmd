@echo off
rem A restart program for bootmenu on Windows: starts DOSBox on drive C, so the configuration
rem just applied is the one that runs. bootmenu starts it with the slot number as its only
rem argument, once both start-up files are written:
rem     bootmenu --drive-c D:\dos --restart %CD%\examples\dosbox-restart.cmd
rem Drive C is BOOTMENU_DRIVE_C (C:\ when it is not set), mounted as C:. DOSBox does not read
rem CONFIG.SYS (its own settings stand in for it); it runs AUTOEXEC.BAT. DOSBox is started as
rem "dosbox" (on PATH), or as DOSBOX names it.
setlocal
if "%~1"=="" (echo usage: dosbox-restart SLOT & exit /b 2)
set "drive=%BOOTMENU_DRIVE_C%"
if "%drive%"=="" set "drive=C:\"
rem Ending in "\." the folder's name has no backslash before the quote that closes it.
if "%drive:~-1%"=="\" (set "drive=%drive%.") else set "drive=%drive%\."
set "program=%DOSBOX%"
if "%program%"=="" set "program=dosbox"
echo Restarting with configuration %~1
rem The slot's own DOSBox settings, dosbox.NNN.conf beside the slot files, after the user's
rem own configuration (DOSBOX_CONF, else the one DOSBox names with -printconf): DOSBox reads
rem its default configuration only when no -conf is given, so that one is named first.
set "number=00%~1"
set "number=%number:~-3%"
if not exist "dosbox.%number%.conf" goto plain
if "%DOSBOX_CONF%"=="" for /f "usebackq delims=" %%c in (`"%program%" -printconf 2^>nul`) do set "DOSBOX_CONF=%%c"
echo With DOSBox's settings of dosbox.%number%.conf
if "%DOSBOX_CONF%"=="" goto slotonly
if not exist "%DOSBOX_CONF%" goto slotonly
"%program%" -noconsole -conf "%DOSBOX_CONF%" -conf "dosbox.%number%.conf" -c "mount c ""%drive%""" -c "c:" -c "call autoexec.bat"
exit /b %errorlevel%
:slotonly
"%program%" -noconsole -conf "dosbox.%number%.conf" -c "mount c ""%drive%""" -c "c:" -c "call autoexec.bat"
exit /b %errorlevel%
:plain
"%program%" -noconsole -c "mount c ""%drive%""" -c "c:" -c "call autoexec.bat"
exit /b %errorlevel%
