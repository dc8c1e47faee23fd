#!/usr/bin/env bash
# The line after the failure report names the directory as the system gives it: a drive C
# whose name holds a non-ASCII letter (UTF-8) is shown as it is, not read as code page 437.
source "$(dirname "$0")/lib.sh"
use_demo
DRIVE_C="$WORK/Ärger"
mkdir "$DRIVE_C"
mv "$WORK/c/autoexec.bat" "$DRIVE_C/"
expect_f1_names_drive_c "the directory's name is not as the system gives it"
pass
