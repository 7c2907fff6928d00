# bash completion for zelvane-cli
_zelvane_cli()
{
    local cur prev words cword
    _init_completion || return

    local commands="info record schedule marks export-notes export events overview peaks find-time convert wavinfo spectrum wavstats readout recorders check check-update check-mqtt serve"

    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    case $prev in
        --out|--db|--csv|--png|--mqtt-ca|--data)
            _filedir
            return ;;
        --channel)
            COMPREPLY=($(compgen -W "increspatura marea" -- "$cur"))
            return ;;
        --format)
            COMPREPLY=($(compgen -W "csv edf" -- "$cur"))
            return ;;
        --recorder|--sensor)
            local ports
            ports=$(compgen -G '/dev/serial/by-id/*'; compgen -G '/dev/ttyACM*'; compgen -G '/dev/ttyUSB*')
            COMPREPLY=($(compgen -W "simulated $(printf 'serial:%s ' $ports)" -- "$cur"))
            return ;;
        --seconds|--rate|--comment|--at|--duration|--every|--cycles|--squares|--volts|--min-duration|--join|--width|--height|--from|--to|--start|--frames|--url|--mqtt|--mqtt-prefix|--topic|--listen|--name|--sensor-for)
            return ;;
    esac

    local options
    case ${words[1]} in
        info) options="--marks" ;;
        record) options="--seconds --out --wav --replace --comment --recorder --name --sensor --sensor-for --rate --mqtt --mqtt-ca --mqtt-prefix" ;;
        schedule) options="--at --duration --every --out --cycles --recorder --name --sensor --sensor-for --mqtt --mqtt-ca --mqtt-prefix" ;;
        marks|export-notes) options="--db" ;;
        export) options="--format --out --db --events --squares --volts --channel --min-duration --join" ;;
        events) options="--squares --volts --channel --min-duration --join --csv" ;;
        overview) options="--png --width --height --from --to --db" ;;
        peaks) options="--squares" ;;
        spectrum|wavstats) options="--start --frames --right" ;;
        check-update) options="--url" ;;
        recorders) options="--listen --set-id" ;;
        check-mqtt) options="--mqtt-ca --topic" ;;
        serve) options="--listen --recorder --name --sensor --sensor-for --out --wav --rate --data --require-token" ;;
        *) options="" ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi
    case ${words[1]} in
        wavinfo|spectrum|wavstats) _filedir wav ;;
        info|marks|export-notes|export|events|overview|peaks|find-time|convert) _filedir ;;
    esac
} &&
    complete -F _zelvane_cli zelvane-cli
