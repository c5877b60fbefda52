#!/usr/bin/env bash
# Names the functions of one module in a freeze report, from that module's debug file:
#   scripts/symbolise.sh REPORT DEBUGFILE [MODULE]
# REPORT is a diagnostic log, or the part of one with the "--- Stack Thread" listings, from any
# machine: each frame there says where it lies in its module ("at KelmDelay.vst3+0x1a2b3c").
# DEBUGFILE is that build's debug file of the module: KelmDelay.vst3.debug beside the Windows
# bundle (and in the release's debug zip), a .debug file of the Linux debug archive, or the
# unstripped module itself. MODULE, the module's file name as the report writes it, defaults to
# DEBUGFILE's name without ".debug".
# Prints the report with "= function at file:line" after each frame in that module; inlined
# calls follow as "(inlined by) ...".
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 REPORT DEBUGFILE [MODULE]" >&2
    exit 2
fi
report=$1
debug_file=$2
module=${3:-$(basename "$debug_file" .debug)}

# The report gives offsets from where the module was loaded; the debug file's addresses start at
# the module's preferred base: a PE file's image base, an ELF file's first loaded segment.
headers=$(objdump -f -p "$debug_file")
if grep -q 'file format pei-x86-64' <<<"$headers"; then
    image_base=$((0x$(sed -n 's/^ImageBase[[:space:]]*//p' <<<"$headers")))
else
    image_base=$(($(awk '$1 == "LOAD" && $4 == "vaddr" { print $5; exit }' <<<"$headers")))
fi

lines=()
addresses=()
frame_lines=()
first_frame=false
log_prefix='^[0-9:.]+ \[t *[0-9]+\] '
while IFS= read -r line; do
    lines+=("$line")
    # A log's lines begin with the time and the thread; a listing copied on its own does not.
    message=$line
    [[ ! $line =~ $log_prefix ]] || message=${line:${#BASH_REMATCH[0]}}
    if [[ $message == "--- Stack Thread "* ]]; then
        first_frame=true
        continue
    fi
    if [[ $message == "    "* && $message =~ \ \ at\ (.+)\+0x([0-9a-f]+) && ${BASH_REMATCH[1]} == "$module" ]]; then
        offset=$((0x${BASH_REMATCH[2]}))
        # Every frame but the interrupted one is a return address, just after its call: one
        # byte back lies inside the calling line.
        $first_frame || offset=$((offset - 1))
        addresses+=("$(printf '0x%x' $((image_base + offset)))")
        frame_lines+=($((${#lines[@]} - 1)))
    fi
    [[ $message != "    "* ]] || first_frame=false
done < <(tr -d '\r' <"$report")

if [ ${#addresses[@]} -eq 0 ]; then
    echo "no frame of $module in $report" >&2
    exit 1
fi

# addr2line begins each address's answer with the address, then its inlined callers' lines.
names=()
while IFS= read -r answer; do
    if [[ $answer =~ ^0x[0-9a-f]+:\ (.*) ]]; then
        names+=("= ${BASH_REMATCH[1]}")
    else
        names[${#names[@]} - 1]+=$'\n'"      $answer"
    fi
done < <(addr2line -e "$debug_file" -a -f -C -i -p "${addresses[@]}")

next=0
for index in "${!lines[@]}"; do
    echo "${lines[$index]}"
    if [ "$next" -lt ${#frame_lines[@]} ] && [ "${frame_lines[$next]}" -eq "$index" ]; then
        # Code built without debug information (JUCE's own, the system's) stays unnamed.
        [[ ${names[$next]} == "= ??"* ]] || echo "      ${names[$next]}"
        next=$((next + 1))
    fi
done
