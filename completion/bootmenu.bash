# bash completion for bootmenu: options, slot numbers with their descriptions (from
# "bootmenu --list=tsv" in the directory and with the drive C the line names so far),
# directories for -C, directories and disk images for --drive-c, files and programs. Built on
# bash-completion's own helpers (_init_completion, _filedir), as every completion it loads.

# A word of the line as typed, as the program gets it: quotes and backslashes taken off, a
# leading ~ or ~/ made the home directory. Nothing in it is run or expanded otherwise.
_bootmenu_dequote() {
    local word=$1 value="" quote="" c i
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote="" || value+=$c
        elif [[ $c == '\' ]]; then
            # In double quotes a backslash escapes only $ ` " and itself: elsewhere it stays.
            if [[ $quote == '"' && ${word:i+1:1} != [\$\`\"\\] ]]; then
                value+=$c
            else
                ((i++))
                value+=${word:i:1}
            fi
        elif [[ $quote == '"' ]]; then
            [[ $c == '"' ]] && quote="" || value+=$c
        elif [[ $c == "'" || $c == '"' ]]; then
            quote=$c
        else
            value+=$c
        fi
    done
    if [[ $word == "~" || $word == "~/"* ]]; then
        value=$HOME${value:1}
    fi
    printf '%s' "$value"
}

# The slots as "N:description" in number order while several match what is typed; the number
# alone once one does, so that it is what goes onto the line. filled: only the slots with
# files (for the actions that need them). Where drive C is no drive C (yet), the slots are
# still listed, against the directory of the slots as drive C.
_bootmenu_slots() {
    local filled=$1
    shift
    local -a found=()
    local number state description
    while IFS=$'\t' read -r number state description; do
        [[ $number == "$cur"* ]] || continue
        [[ $filled == 1 && $state == empty ]] && continue
        found+=("$number:${description:-($state)}")
    done < <("${words[0]}" "$@" --list=tsv 2>/dev/null ||
        "${words[0]}" "$@" --drive-c . --list=tsv 2>/dev/null)
    if ((${#found[@]} == 1)); then
        COMPREPLY=("${found[0]%%:*}")
    else
        COMPREPLY=("${found[@]}")
        compopt -o nosort 2>/dev/null
    fi
}

_bootmenu() {
    local cur prev words cword split
    _init_completion -s || return

    # Where the slots are, as the line says so far: -C and --drive-c passed on as the program
    # would get them.
    local -a where=()
    local i
    for ((i = 1; i < cword - 1; i++)); do
        case ${words[i]} in
            -C | --drive-c)
                where+=("${words[i]}" "$(_bootmenu_dequote "${words[i + 1]}")")
                ;;
            -C?*)
                where+=(-C "$(_bootmenu_dequote "${words[i]#-C}")")
                ;;
            --drive-c=*)
                where+=(--drive-c "$(_bootmenu_dequote "${words[i]#--drive-c=}")")
                ;;
        esac
    done

    case $prev in
        --apply | --show | --diff)
            _bootmenu_slots 1 "${where[@]}"
            return
            ;;
        --save | --describe)
            _bootmenu_slots 0 "${where[@]}"
            return
            ;;
        -C)
            _filedir -d
            return
            ;;
        --drive-c)
            _filedir '@(img|ima|vfd|dsk|flp|raw|hdd|qcow2|vdi|vmdk|vhd|vhdx)'
            return
            ;;
        --printer)
            _filedir
            return
            ;;
        --restart)
            [[ $cur == */* ]] || COMPREPLY=($(compgen -c -- "$cur"))
            _filedir
            return
            ;;
        --list)
            if [[ $split == true ]]; then
                COMPREPLY=($(compgen -W "text tsv" -- "$cur"))
                return
            fi
            ;;
    esac
    [[ $split == true ]] && return
    if [[ $cur == -* || -z $cur ]]; then
        COMPREPLY=($(compgen -W "--list --list=tsv --active --current --apply --save --force
            --describe --show --diff -q --quiet -C --drive-c --printer --restart --help
            --version" -- "$cur"))
    fi
}

complete -F _bootmenu bootmenu
