# shellcheck shell=bash
# The compiler cache shared by every build of the project (Linux, sanitizers,
# fuzzers, benchmarks and Windows), sourced by the scripts that configure a
# build. It lives beside the cache of Qt for Windows, and paths below the
# project's folder are hashed relative to it, so a fresh clone in another
# folder still finds what an earlier one compiled.
#
# After sourcing, "${compiler_cache_args[@]}" goes on the cmake command line.
vendaro_cache=${VENDARO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vendaro2}
compiler_cache_args=()
if [ "${VENDARO_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null 2>&1; then
    export CCACHE_DIR=${CCACHE_DIR:-$vendaro_cache/ccache}
    CCACHE_BASEDIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    export CCACHE_BASEDIR
    # The build folder's own path stays out of the hash: debug information
    # may then name another clone's folder, which no test reads.
    export CCACHE_NOHASHDIR=1
    # Qt Test puts the suite's source and build folders on the command line
    # of everything that links it (suites, their support, render_windows) as
    # absolute paths, which would make each clone in a new folder compile
    # them afresh. Only QFINDTESTDATA reads them, and no suite uses it.
    export CCACHE_IGNOREOPTIONS="-DQT_TESTCASE_SOURCEDIR=* -DQT_TESTCASE_BUILDDIR=*"
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-4G}
    compiler_cache_args=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# moc's output, kept the same way (cmake/moc-cache.py); entries unused for
# 30 days go.
if [ "${VENDARO_MOC_CACHE:-1}" != 0 ] && command -v python3 >/dev/null 2>&1; then
    moc_cache=$vendaro_cache/moc
    mkdir -p "$moc_cache"
    find "$moc_cache" -mindepth 2 -maxdepth 2 -type d -mtime +30 -exec rm -rf {} + 2>/dev/null || true
    compiler_cache_args+=(-DVENDARO_MOC_CACHE="$moc_cache")
fi
