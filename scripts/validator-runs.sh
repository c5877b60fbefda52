# Sourced by validate.sh and validate-windows.sh, which say how their tools run by defining
#   steinberg_validator ARGS...      Steinberg's validator
#   pluginval ARGS...                pluginval without a display
#   pluginval_with_display ARGS...   pluginval where its editor tests can open windows
# and then call run_validators. Each run's log is printed only when it fails. Needs $logs, a
# private folder.

run_quietly() { # label, command...
    local label=$1 log="$logs/run.log"
    shift
    if ! "$@" >"$log" 2>&1; then
        tr -d '\r' <"$log"
        echo "FAILED: $label"
        exit 1
    fi
}

# Steinberg's validator with its extensive set, pluginval at strictness 10 with its editor tests,
# and pluginval at strictness 10 in shuffled orders, each printing its seed.
run_validators() { # bundle as the tools name it, shuffled runs, options for every pluginval run...
    local bundle=$1 runs=$2 run seed
    shift 2
    run_quietly "validator -e" steinberg_validator -e "$bundle"
    tr -d '\r' <"$logs/run.log" | grep '^Result:' | sed 's/^/validator: /'

    run_quietly "pluginval with editor tests" \
        pluginval_with_display --strictness-level 10 "$@" --validate "$bundle"
    echo "pluginval: strictness 10 with editor tests passed ($(grep -c '^Starting tests' "$logs/run.log") test groups)"

    for ((run = 1; run <= runs; ++run)); do
        seed=$(printf '0x%x' "$(((RANDOM << 15 | RANDOM) & 0x7fffffff))")
        echo "pluginval: strictness 10, shuffled, seed $seed"
        run_quietly "pluginval --randomise --random-seed $seed" \
            pluginval --strictness-level 10 --skip-gui-tests --randomise --random-seed "$seed" "$@" --validate "$bundle"
    done
    echo "pluginval: $runs shuffled runs passed"
}
