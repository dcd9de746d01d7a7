# shellcheck shell=bash
# Fetches Debian source packages with apt-get source, for builds of static libraries that
# Debian does not carry for the target. apt-get source needs deb-src entries: where the
# machine has none, they are derived from its deb entries, written to a file of their own and
# removed again once the sources are fetched (or the script ends).

debian_sources_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Adding a source entry to apt needs root: run this as root or install sudo." >&2
        exit 1
    fi
}

# The unpacked source folder of the source package $2 in the folder $1, empty when it is not
# there yet.
source_dir() {
    local dir
    for dir in "$1/$2"-[0-9]*/; do
        [ -d "$dir" ] && echo "${dir%/}" && return
    done
}

debian_sources_entry=""
debian_sources_remove_entry() {
    if [ -n "$debian_sources_entry" ]; then
        debian_sources_as_root rm -f "$debian_sources_entry"
        debian_sources_entry=""
    fi
}

debian_sources_add_entry() {
    local parts=/etc/apt/sources.list.d
    local text
    if grep -Eqs '^(Types:.*[[:space:]]deb-src|deb-src[[:space:]])' /etc/apt/sources.list \
        "$parts"/*.list "$parts"/*.sources; then
        return
    fi
    if [ -f "$parts/debian.sources" ]; then
        text=$(sed -E 's/^Types:.*/Types: deb-src/' "$parts/debian.sources")
        debian_sources_entry=$parts/count-build-src.sources
    elif grep -Eqs '^deb[[:space:]]' /etc/apt/sources.list; then
        text=$(grep -E '^deb[[:space:]]' /etc/apt/sources.list | sed -E 's/^deb([[:space:]])/deb-src\1/')
        debian_sources_entry=$parts/count-build-src.list
    else
        echo "No Debian package source found in /etc/apt to derive a deb-src entry from." >&2
        exit 1
    fi
    trap debian_sources_remove_entry EXIT
    trap 'exit 130' INT TERM HUP
    echo "Adding deb-src entries in $debian_sources_entry for the time of this build"
    printf '%s\n' "$text" | debian_sources_as_root tee "$debian_sources_entry" >/dev/null
    debian_sources_as_root apt-get update -qq
}

# The source package the binary package $1 is built from, in the version apt would install,
# as source=version (for apt-get source). Needs no deb-src entry.
debian_source_version() {
    local fields
    fields=$(apt-cache show --no-all-versions "$1" 2>/dev/null |
        awk -v binary="$1" '/^Package:/ { package = $2 } /^Version:/ { version = $2 }
            /^Source:/ { source = $2; if ($3 != "") { built = $3; gsub(/[()]/, "", built) } }
            END { if (version != "") print (source != "" ? source : package) "=" \
                (built != "" ? built : version) }')
    if [ -z "$fields" ]; then
        echo "apt knows no package $1: run apt-get update first." >&2
        return 1
    fi
    echo "$fields"
}

# Unpacks the source packages named after the folder $1 into it, those not there yet; each may
# be named with the version wanted, as source=version.
fetch_debian_sources() {
    local folder=$1 wanted=() pkg
    shift
    for pkg in "$@"; do
        [ -n "$(source_dir "$folder" "${pkg%%=*}")" ] || wanted+=("$pkg")
    done
    [ ${#wanted[@]} -eq 0 ] && return
    debian_sources_add_entry
    mkdir -p "$folder"
    (cd "$folder" && apt-get source -qq "${wanted[@]}")
    debian_sources_remove_entry
}

# The CMake builds of SDL2_ttf and SDL2_mixer write their pkg-config file only for a shared
# library; the static one gets the same file, from the template $2.pc.in in the source folder
# $1, with the private requirements $3 and SDL $5 (default 2.0.10) or later, in the prefix $4.
write_static_pc() {
    local dir=$1 name=$2 requires=$3 prefix=$4 sdl=${5:-2.0.10} version
    version=$(basename "$dir" | sed -E 's/^[a-z0-9-]+-([0-9][0-9.]*)\+?.*/\1/')
    sed -e "s|@prefix@|$prefix|" -e 's|@exec_prefix@|${prefix}|' \
        -e 's|@libdir@|${exec_prefix}/lib|' -e 's|@includedir@|${prefix}/include|' \
        -e "s|@VERSION@|$version|" -e "s|@SDL_VERSION@|$sdl|" \
        -e "s|@PC_REQUIRES@|$requires|" -e 's|@PC_LIBS@||' \
        "$dir/$name.pc.in" >"$prefix/lib/pkgconfig/$name.pc"
}

# Configures, builds and installs the CMake project in the source folder $3 as $2 into the
# prefix $prefix with the toolchain file $toolchain and $jobs jobs, in build folders below $1;
# the further arguments go to its configure. It is built again only when its configuration
# changed since: the arguments, or the contents of the files named in $library_inputs (a
# header put into its sources, say). Its output goes to a log in $1, whose last lines are shown
# when a step fails.
build_static_library() {
    local work=$1 name=$2 dir=$3
    shift 3
    local stamp=${prefix:?}/.built-$name log=$work/lib-build-$name.log configuration
    configuration=$(
        printf '%s\n' "$dir" "$@"
        # shellcheck disable=SC2086
        [ -z "${library_inputs:-}" ] || cat $library_inputs | sha256sum
    )
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$configuration" ] && return
    rm -f "$stamp"
    echo "== $name"
    cmake -S "$dir" -B "$work/lib-build/$name" -G "Unix Makefiles" -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="${toolchain:?}" -DCOUNT_DEPS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$log" 2>&1 ||
        { tail -n 30 "$log" >&2; return 1; }
    cmake --build "$work/lib-build/$name" -j "${jobs:?}" >>"$log" 2>&1 ||
        { tail -n 30 "$log" >&2; return 1; }
    cmake --install "$work/lib-build/$name" >>"$log" 2>&1
    printf '%s\n' "$configuration" >"$stamp"
}
