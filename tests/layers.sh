#!/usr/bin/env bash
# Checks the direction of the layers by the #include lines of src/:
#   text <- the seam (src/platform/*.hpp) <- dos, disk, terminal <- a platform folder
#   the seam, text <- console <- slots <- switching, maintain, info <- menu <- cli <- main.cpp
# dos, disk and terminal use the seam and text, not each other. A folder includes its own
# headers and those of the layers below it; only a platform folder (src/platform/<name>/)
# (posix/, windows/) includes the operating system's headers, and of the platform folders only its own, generic/
# (what every platform shares) and, for the stdlib build, fake/ (its machine). Outside the
# platform folders, a header in <...> must be one of the C++ standard library's (no ".h"), or
# the compiler's vector intrinsics (generic/ takes getopt_long from every C library), and no #if asks which operating system this is.
# Screens (slots and above) do not touch Console::platform: console's functions stand for it.
# Usage: layers.sh SOURCE_DIR [FILE...]: the FILEs (tests that use only the fake platform)
# are held to the rule of main.cpp, with dos, disk and terminal besides, and the tests' support.
set -euo pipefail
root=$1
shift
cd "$root"

# What each folder may include besides itself.
declare -A below=(
    [text]=""
    [platform]="text"
    [dos]="platform text"
    [disk]="platform text"
    [terminal]="platform text"
    [platform-folder]="dos disk terminal platform text"
    [console]="platform text"
    [slots]="console platform text"
    [switching]="slots console platform text"
    [maintain]="slots console platform text"
    [info]="slots console platform text"
    [menu]="switching maintain info slots console platform text"
    [cli]="menu switching maintain info slots console platform text"
    [main]="cli menu switching maintain info slots console platform text"
    [test]="cli menu switching maintain info slots console dos disk terminal platform text"
)

failures=0
fail() {
    echo "$1: $2" >&2
    failures=$((failures + 1))
}

# check FILE LAYER OWN_PLATFORM_FOLDER ("" outside src/platform/<name>/)
check() {
    local file=$1 layer=$2 own=$3 line target top
    while IFS= read -r line; do
        if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^>]+)\> ]]; then
            target=${BASH_REMATCH[1]}
            if [[ $own != posix && $own != windows && $target == *.h ]]; then
                case $target in
                    gtest/*|gmock/*|benchmark/*) ;;
                    *intrin.h|arm_neon.h) ;;  # the compiler's vector instructions, not the system's
                    getopt.h) [[ $own == generic ]] || fail "$file" "includes the system header <$target>" ;;
                    *) fail "$file" "includes the system header <$target>" ;;
                esac
            fi
        elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            target=${BASH_REMATCH[1]}
            top=${target%%/*}
            if [[ $target != */* ]]; then
                continue  # a file beside it
            fi
            if [[ $top == platform && $target == platform/*/* ]]; then
                # A platform folder's own header: only that folder uses it.
                local folder=${target#platform/}
                folder=${folder%%/*}
                if [[ $folder != "$own" && -n $own && $folder == generic ]]; then
                    continue  # what every platform shares
                fi
                if [[ $folder != "$own" && ! ($folder == fake && (-n ${TEST_FILE:-} || $own == stdlib)) ]]; then
                    fail "$file" "includes $target, inside a platform folder"
                fi
                continue
            fi
            if [[ $top == "$layer" ]]; then
                continue
            fi
            if [[ " ${below[$layer]} " != *" $top "* ]]; then
                case $top in
                    support) [[ $layer == test ]] || fail "$file" "includes $target" ;;
                    *) fail "$file" "includes $target: $layer may not use $top" ;;
                esac
            fi
        fi
    done <"$file"
}

while IFS= read -r file; do
    relative=${file#src/}
    layer=${relative%%/*}
    own=""
    if [[ $relative == platform/*/* ]]; then
        own=${relative#platform/}
        own=${own%%/*}
        layer=platform-folder
    fi
    check "$file" "$layer" "$own"
done < <(cd "$root" && find src/text src/platform src/dos src/disk src/terminal src/console src/slots \
    src/switching src/maintain src/info src/menu src/cli -name '*.[ch]pp' | sort)
check src/main.cpp main ""

# Which operating system this is, is asked only inside its own platform folder.
while IFS= read -r hit; do
    fail "${hit%%:*}" "asks which operating system this is outside src/platform/<os>/ (${hit#*:})"
done < <(cd "$root" && grep -rnE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__linux__|__unix__|__APPLE__)' \
    src --include='*.[ch]pp' | grep -vE '^src/platform/(posix|windows)/' | cut -d: -f1,2 || true)

# Screens reach the machine through the console's functions, never through Console::platform.
while IFS= read -r hit; do
    fail "${hit%%:*}" "uses the machine directly (${hit#*:})"
done < <(cd "$root" && grep -rnE '\.platform\b *(\.|->)' src/slots src/switching src/maintain src/info src/menu src/cli |
    cut -d: -f1,2 || true)

for file in "$@"; do
    TEST_FILE=1 check "$file" test ""
done

if ((failures > 0)); then
    echo "$failures use(s) against the direction of the layers" >&2
    exit 1
fi
echo "layers: every include and use follows the direction of the layers"
