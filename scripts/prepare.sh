# Sourced by the build and test commands: the project's folders, the packages they need, and
# ccache told that objects may be shared between clones in different folders.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KELM_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
"$root/scripts/setup.sh"
