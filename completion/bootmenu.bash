# bash completion for bootmenu: options, slot numbers with their descriptions (from
# "bootmenu --list=tsv" in the directory and with the drive C the line names so far),
# directories for -C, directories and disk images for --drive-c, files and programs.

# The slots as "N:description" while several match what is typed; the number alone once one
# does, so that it is what goes onto the line.
_bootmenu_slots() {
    local cur=$1
    shift
    local -a found=()
    local number state description
    while IFS=$'\t' read -r number state description; do
        [[ $number == "$cur"* ]] || continue
        found+=("$number:${description:-($state)}")
    done < <("${COMP_WORDS[0]}" "$@" --list=tsv 2>/dev/null)
    if ((${#found[@]} == 1)); then
        COMPREPLY=("${found[0]%%:*}")
    else
        COMPREPLY=("${found[@]}")
    fi
}

# Directories, and the files that look like disk images.
_bootmenu_drives() {
    local cur=$1 name
    COMPREPLY=()
    while IFS= read -r name; do
        if [[ -d $name ]]; then
            COMPREPLY+=("$name")
        else
            case ${name,,} in
                *.img | *.ima | *.vfd | *.dsk | *.flp | *.raw | *.hdd) COMPREPLY+=("$name") ;;
            esac
        fi
    done < <(compgen -f -- "$cur")
    compopt -o filenames 2>/dev/null
}

_bootmenu() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]:-}
    # "--list=t": bash splits it at the "=" into "--list", "=" and "t".
    local equals=0
    if [[ $cur == "=" ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        cur=""
        equals=1
    elif [[ $prev == "=" ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
        equals=1
    fi

    # Where the slots are, as the line says so far: -C and --drive-c are passed on.
    local -a where=()
    local i value
    for ((i = 1; i < COMP_CWORD - 1; i++)); do
        case ${COMP_WORDS[i]} in
            -C | --drive-c)
                value=${COMP_WORDS[i + 1]}
                [[ $value == "=" ]] && value=${COMP_WORDS[i + 2]:-}
                where+=("${COMP_WORDS[i]}" "${value/#\~/$HOME}")
                ;;
        esac
    done

    case $prev in
        --apply | --save | --describe | --show | --diff)
            _bootmenu_slots "$cur" "${where[@]}"
            return
            ;;
        -C)
            COMPREPLY=($(compgen -d -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
        --drive-c)
            _bootmenu_drives "$cur"
            return
            ;;
        --printer)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
        --restart)
            COMPREPLY=($(compgen -c -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
        --list)
            if ((equals)); then
                COMPREPLY=($(compgen -W "text tsv" -- "$cur"))
                return
            fi
            ;;
    esac
    if [[ $cur == -* || -z $cur ]]; then
        COMPREPLY=($(compgen -W "--list --list=tsv --active --current --apply --save --force
            --describe --show --diff -C --drive-c --printer --restart --help --version" -- "$cur"))
    fi
}

complete -F _bootmenu bootmenu
