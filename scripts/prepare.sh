# Sourced by the build and test commands: the project's folders, the packages they need, and
# ccache told that objects may be shared between clones in different folders (also those built
# with debug information, whose recorded build folder is then the first clone's).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KELM_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
"$root/scripts/setup.sh"
