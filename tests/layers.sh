#!/usr/bin/env bash
# Checks the direction of the layers by the #include lines of src/:
#   platform <- console <- slots <- switching, maintain, info <- menu <- cli <- main.cpp
# A folder includes its own headers and those of the layers below it; only a platform
# folder (src/platform/<name>/) includes the operating system's headers, and only its own
# folder and the seam (src/platform/*.hpp). Outside the platform folders, a header in <...>
# must be one of the C++ standard library's (no ".h"), or the compiler's vector intrinsics.
# Screens (slots and above) do not touch Console::platform: console's functions stand for it.
# Usage: layers.sh SOURCE_DIR [FILE...]: the FILEs (tests that use only the fake platform)
# are held to the rule of main.cpp.
set -euo pipefail
root=$1
shift
cd "$root"

# What each folder may include besides itself.
declare -A below=(
    [platform]=""
    [console]="platform"
    [slots]="console platform"
    [switching]="slots console platform"
    [maintain]="slots console platform"
    [info]="slots console platform"
    [menu]="switching maintain info slots console platform"
    [cli]="menu switching maintain info slots console platform"
    [main]="cli menu switching maintain info slots console platform"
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
            if [[ -z $own && $target == *.h ]]; then
                case $target in
                    gtest/*|gmock/*|benchmark/*) ;;
                    *intrin.h|arm_neon.h) ;;  # the compiler's vector instructions, not the system's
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
                if [[ $folder != "$own" && ! ($folder == fake && -n ${TEST_FILE:-}) ]]; then
                    fail "$file" "includes $target, inside a platform folder"
                fi
                continue
            fi
            if [[ $top == "$layer" ]]; then
                continue
            fi
            if [[ " ${below[$layer]} " != *" $top "* ]]; then
                case $top in
                    support) [[ $layer == main && -n ${TEST_FILE:-} ]] || fail "$file" "includes $target" ;;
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
    fi
    check "$file" "$layer" "$own"
done < <(cd "$root" && find src/platform src/console src/slots src/switching src/maintain src/info src/menu src/cli \
    -name '*.[ch]pp' | sort)
check src/main.cpp main ""

# Screens reach the machine through the console's functions, never through Console::platform.
while IFS= read -r hit; do
    fail "${hit%%:*}" "uses the machine directly (${hit#*:})"
done < <(cd "$root" && grep -rnE '\.platform\b *(\.|->)' src/slots src/switching src/maintain src/info src/menu src/cli |
    cut -d: -f1,2 || true)

for file in "$@"; do
    TEST_FILE=1 check "$file" main ""
done

if ((failures > 0)); then
    echo "$failures use(s) against the direction of the layers" >&2
    exit 1
fi
echo "layers: every include and use follows the direction of the layers"
