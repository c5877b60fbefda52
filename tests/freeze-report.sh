#!/usr/bin/env bash
# A freeze report of stripped binaries reads back: a stripped kelmhost holds its message thread
# with the plug-in's editor open; every frame of the plug-in's report says where it lies in its
# module, and scripts/symbolise.sh names, from kelmhost's debug file, the functions that held it.
#   tests/freeze-report.sh KELMHOST BUNDLE   (needs an X display)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/freeze-checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

strip_copy "$1" "$work/kelmhost"
export XDG_CONFIG_HOME="$work/config"
"$work/kelmhost" snapshot "$2" --out "$work/frozen.png" --freeze 8 >/dev/null
logs=("$XDG_CONFIG_HOME/Kelm Audio/diag/"KelmDelay-*.log)
report_reads_back "${logs[0]}" "$work/kelmhost.debug" \
    holdMessageThread 'kelm::kelmhost::SnapshotCommand::run'
echo "the stripped kelmhost's freeze report reads back"
