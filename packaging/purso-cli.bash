# bash completion for purso-cli
_purso_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="balance list add item rules export report import backup restore verify migrate"
    local command="" subcommand="" i
    for ((i = 1; i < cword; i++)); do
        case "${words[i]}" in
        --dir) ((i++)) ;;
        -*) ;;
        *)
            if [[ -z "$command" ]]; then
                command="${words[i]}"
                [[ "$command" != item && "$command" != rules ]] && break
            else
                subcommand="${words[i]}"
                break
            fi ;;
        esac
    done

    case "$prev" in
    --dir | --to-sqlite) _filedir -d; return ;;
    --password-file | --db-password-file) _filedir; return ;;
    -o | --output) _filedir '@(xlsx|csv|pdf)'; return ;;
    --type | --new-type) COMPREPLY=($(compgen -W "收入 支出" -- "$cur")); return ;;
    --field) COMPREPLY=($(compgen -W "counterparty goods category kind" -- "$cur")); return ;;
    --match) COMPREPLY=($(compgen -W "contains equals prefix" -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "table csv json" -- "$cur")); return ;;
    --sort) COMPREPLY=($(compgen -W "date amount item" -- "$cur")); return ;;
    --encoding) COMPREPLY=($(compgen -W "utf-8 gb18030" -- "$cur")); return ;;
    --from | --to | --year | --date | --item | --amount | --remark | --map | --to-postgresql | --user | --text | --min | --max) return ;;
    esac

    if [[ -z "$command" ]]; then
        COMPREPLY=($(compgen -W "$commands --dir --help --version" -- "$cur"))
        return
    fi
    local options="--help"
    case "$command" in
    balance) options+=" --raw" ;;
    list) options+=" --from --to --type --item --text --min --max --sort --desc --format" ;;
    add) options+=" --type --item --amount --date --remark" ;;
    item)
        if [[ -z "$subcommand" ]]; then
            COMPREPLY=($(compgen -W "list add rename delete --help" -- "$cur"))
            return
        fi
        options+=" --type"
        [[ "$subcommand" == rename ]] && options+=" --new-type" ;;
    rules)
        if [[ -z "$subcommand" ]]; then
            COMPREPLY=($(compgen -W "list add delete test --help" -- "$cur"))
            return
        fi
        case "$subcommand" in
        list) options+=" --family" ;;
        add) options+=" --field --match --type" ;;
        test) options+=" --type" ;;
        esac ;;
    export) options+=" --from --to -o --encoding" ;;
    report) options+=" --year -o" ;;
    import) options+=" --dry-run --map"; [[ "$cur" != -* ]] && { _filedir '@(csv|xlsx)'; return; } ;;
    restore) [[ "$cur" != -* ]] && { _filedir; return; } ;;
    migrate)
        options+=" --to-postgresql --to-sqlite --user --password-file --db-password-file"
        [[ "$cur" != -* ]] && { _filedir -d; return; } ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
}
complete -F _purso_cli purso-cli
