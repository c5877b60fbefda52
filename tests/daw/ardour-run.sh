# What the DAW tests' runners share, sourced by them: a private home for Ardour and the plug-in,
# and a run of one of the tests' Lua scripts in Ardour's headless Lua session tool (ardour7-lua)
# where every wait is bounded: a hung Ardour is killed and the run fails, saying where it hung.
# The Lua scripts print "STEP ..." before each step and "STEP closing the session" at the end.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

ardour_lua=${ARDOUR_LUA:-ardour7-lua}
command -v "$ardour_lua" >/dev/null || fail "$ardour_lua not found; Debian's ardour package has it (scripts/setup.sh installs it)"

work=""
ardour_pid=""
cleanup() {
    if [ -n "$ardour_pid" ] && kill -0 "$ardour_pid" 2>/dev/null; then
        kill -KILL "$ardour_pid" 2>/dev/null || true
        wait "$ardour_pid" 2>/dev/null || true
    fi
    [ -z "$work" ] || rm -rf "$work"
}

# Ardour's configuration, plug-in caches, scripts and export formats, its searches for plug-ins
# in the home folder, and the plug-in's diagnostic log all go into $work, removed at the end.
use_private_home() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/kelm-ardour.XXXXXX")
    trap cleanup EXIT
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
}

microseconds() { echo "${EPOCHREALTIME/[.,]/}"; }

# Where Ardour's main thread stands, to tell which call hung (best effort: needs gdb and ptrace).
print_main_thread() {
    command -v gdb >/dev/null || return 0
    echo "Ardour's main thread:" >&2
    timeout 30 gdb -p "$ardour_pid" -batch -ex "thread apply 1 bt 16" 2>/dev/null | grep '^#' >&2 ||
        echo "  (gdb could not attach)" >&2
}

stop_hung_ardour() {
    echo "--- Ardour's output" >&2
    cat "$work/ardour.log" >&2
    print_main_thread
    kill -KILL "$ardour_pid" 2>/dev/null || true
    wait "$ardour_pid" 2>/dev/null || true
    ardour_pid=""
    fail "$1; killed Ardour"
}

# run_ardour LIMIT_S SCRIPT ARGUMENTS...: runs the Lua script in Ardour, its output in
# $work/ardour.log, and kills it after LIMIT_S seconds. A runner that bounds a step of its own
# defines watch_ardour, called every 0.1 s with the log's path and the time in microseconds.
run_ardour() {
    local limit_s=$1 script=$2 log="$work/ardour.log" started now status=0
    shift 2
    "$ardour_lua" "$script" "$@" >"$log" 2>&1 &
    ardour_pid=$!
    started=$(microseconds)
    while kill -0 "$ardour_pid" 2>/dev/null; do
        now=$(microseconds)
        if declare -F watch_ardour >/dev/null; then
            watch_ardour "$log" "$now"
        fi
        if ((now - started > limit_s * 1000000)); then
            stop_hung_ardour "Ardour did not finish within $limit_s s; last step: $(grep '^STEP' "$log" | tail -n 1)"
        fi
        sleep 0.1
    done
    wait "$ardour_pid" || status=$?
    ardour_pid=""
    cat "$log"
    [ "$status" -eq 0 ] || fail "the check in Ardour failed (exit status $status)"
    grep -q '^STEP closing the session' "$log" || fail "Ardour stopped before the end of the check"
}
