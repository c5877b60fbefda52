# Sourced by the checks that read a freeze report of stripped binaries back, on Linux and under
# Wine. Needs $root.

# strip_copy BINARY COPY: COPY is BINARY as a release ships it, without debug information, and
# COPY.debug holds that information, as the release's debug archive does.
strip_copy() {
    cp "$1" "$2"
    objcopy --only-keep-debug "$2" "$2.debug"
    strip --strip-all "$2"
}

# report_reads_back LOG DEBUGFILE FUNCTION...: every frame of the log's freeze report says where
# it lies in its module (all but those outside any module, "?"), and scripts/symbolise.sh names
# each FUNCTION from DEBUGFILE, as the frame's function or one inlined into it (those are named
# without their scope).
report_reads_back() {
    local log=$1 debug_file=$2
    shift 2
    local frames unplaced symbolised function
    frames=$(tr -d '\r' <"$log" | sed -n 's/^[0-9:.]* \[t *[0-9]*\]     /    /p')
    [ -n "$frames" ] || { echo "no stack frames in $log"; return 1; }
    unplaced=$(grep -v '^    ? ' <<<"$frames" | grep -v '  at .*+0x[0-9a-f]*' || true)
    [ -z "$unplaced" ] || { echo "frames without their place in a module:"$'\n'"$unplaced"; return 1; }
    symbolised=$("$root/scripts/symbolise.sh" "$log" "$debug_file")
    for function in "$@"; do
        grep -qE "^ *(= |\(inlined by\) ).*$function" <<<"$symbolised" ||
            { echo "symbolise.sh does not name $function:"; grep -A1 '  at ' <<<"$symbolised" | head -n 80; return 1; }
    done
}
