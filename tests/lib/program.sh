# What a program is and how it is started: the architecture of an ELF
# program, qemu's user mode for one of another architecture than the host's,
# and libfaketime of the program's own. Sourced by tests/lib/driver.sh (so
# every end-to-end and reliability driver), scripts/check-package.sh,
# scripts/screenshot.sh and bench/count_instructions.sh.
#
# Provides:
#   program_multiarch <program>   its multiarch directory (x86_64-linux-gnu)
#   cross_tree <multiarch directory>
#                                 the tree of the architecture's libraries
#                                 where multiarch cannot install them
#   program_emulator <program>    sets EMULATOR to qemu with its options, or
#                                 to nothing for a program of the host's
#   program_command <program> [<preload list>]
#                                 sets PROGRAM_COMMAND to the words that start
#                                 the program, under qemu when it is built for
#                                 another architecture than the host's, with
#                                 the preload list in its environment
#   faketime_preload <program>    the LD_PRELOAD list that puts libfaketime
#                                 into the program
#   faketime_library <program>    the program's libfaketime
#   faketime_mapped <pid> <program>
#                                 whether the process has the program's
#                                 libfaketime mapped
#   wall_clock_library <program>  the tests' wall clock (tests/wallclock) of
#                                 the program's architecture among
#                                 CLOCK_WALL_CLOCKS, a list of libraries
#                                 separated by colons
#   preload_list <program> <library>
#                                 the LD_PRELOAD list that puts the library
#                                 into the program
#   library_mapped <pid> <library>
#                                 whether the process has the library mapped

# An unsigned field of an ELF file in the file's byte order (EI_DATA: 1
# little-endian, 2 big-endian).
elf_field() { # <file> <EI_DATA> <offset> <size>
    local bytes value=0 i
    read -ra bytes <<<"$(od -An -tu1 -j"$3" -N"$4" "$1")"
    for ((i = 0; i < ${#bytes[@]}; i++)); do
        if (($2 == 2)); then
            value=$((value * 256 + bytes[i]))
        else
            value=$((value * 256 + bytes[${#bytes[@]} - 1 - i]))
        fi
    done
    echo "$value"
}

# The multiarch directory of an ELF program, from its class, byte order and
# e_machine (read in that order), and for 32-bit ARM the float ABI of its
# e_flags. A script (wine is one) runs a program of the machine's own
# architecture.
program_multiarch() { # <program>
    local program ident machine flags
    program=$(command -v "$1") || return 1
    if [[ $(head -c 4 "$program" 2>/dev/null | od -An -c | tr -d ' ') != 177ELF ]]; then
        echo "$(uname -m)-linux-gnu"
        return 0
    fi
    ident=$(od -An -tu1 -j4 -N2 "$program" | xargs) # EI_CLASS EI_DATA
    machine=$(elf_field "$program" "${ident#* }" 18 2)
    case "$machine/$ident" in
    62/"2 1") echo x86_64-linux-gnu ;;
    3/"1 1") echo i386-linux-gnu ;;
    183/"2 1") echo aarch64-linux-gnu ;;
    40/"1 1")
        flags=$(elf_field "$program" "${ident#* }" 36 4) # EF_ARM_ABI_FLOAT_HARD
        if ((flags & 0x400)); then echo arm-linux-gnueabihf; else echo arm-linux-gnueabi; fi
        ;;
    21/"2 1") echo powerpc64le-linux-gnu ;;
    22/"2 2") echo s390x-linux-gnu ;;
    8/"2 1") echo mips64el-linux-gnuabi64 ;;
    *) return 1 ;;
    esac
}

# The tree of an architecture's libraries that scripts/install-deps.sh
# unpacks where multiarch cannot install them (s390x, mips64el); nothing for
# the others, whose libraries are at their multiarch paths.
CROSS_TREES=/opt/clock-cross
cross_tree() { # <multiarch directory>
    [[ ! -f $CROSS_TREES/$1/.packages ]] || echo "$CROSS_TREES/$1"
}

# Fails, quietly, when libfaketime is not installed for the program's own
# architecture: the loader would skip a library of another one, and the
# program would run at the real time. A sanitised build needs its runtime
# first among the preloaded libraries.
faketime_preload() { # <program>
    local lib
    lib=$(faketime_library "$1") || return 1
    [[ -e $lib ]] || return 1
    preload_list "$1" "$lib"
}
preload_list() { # <program> <library>
    local asan
    asan=$(ldd "$1" 2>/dev/null | awk '$1 ~ /^libasan\./ { print $3 }') || true
    echo "${asan:+$asan:}$2"
}

faketime_library() { # <program>
    local arch
    arch=$(program_multiarch "$1") || return 1
    echo "$(cross_tree "$arch")/usr/lib/$arch/faketime/libfaketime.so.1"
}

# The loader skips a preload that it cannot use with a line on standard
# error at most, and the program then runs at the real time: what needs the
# fixed time checks the process's mappings for the library of the program's
# own architecture (under qemu, one of the host's would be in qemu).
faketime_mapped() { # <pid> <program>
    local lib
    lib=$(faketime_library "$2") || return 1
    library_mapped "$1" "$lib"
}
library_mapped() { grep -qF " $2" "/proc/$1/maps" 2>/dev/null; } # <pid> <library>

# Each build makes the tests' wall clock for its architecture; a test that
# runs programs of two (a cross build and the host's) names both.
wall_clock_library() { # <program>
    local arch lib libs
    arch=$(program_multiarch "$1") || return 1
    IFS=: read -ra libs <<<"${CLOCK_WALL_CLOCKS:-}"
    for lib in "${libs[@]}"; do
        [[ $(program_multiarch "$lib" 2>/dev/null) != "$arch" ]] || {
            echo "$lib"
            return 0
        }
    done
    return 1
}

# qemu's user mode runs a program of another architecture: EMULATOR is qemu
# with its options, empty for the machine's own. Multiarch's loader and
# libraries are found at their own paths; those of an unpacked tree through
# -L. On mips64el, qemu's default CPU ignores fesetround.
program_emulator() { # <program>
    local arch tree
    arch=$(program_multiarch "$1") || return 1
    EMULATOR=()
    [[ $arch != "$(program_multiarch "$BASH")" ]] || return 0
    case $arch in
    i386-*) EMULATOR=(qemu-i386) ;;
    arm-*) EMULATOR=(qemu-arm) ;;
    powerpc64le-*) EMULATOR=(qemu-ppc64le) ;;
    mips64el-*) EMULATOR=(qemu-mips64el -cpu MIPS64R2-generic) ;;
    *) EMULATOR=("qemu-${arch%%-*}") ;;
    esac
    tree=$(cross_tree "$arch")
    [[ -z $tree ]] || EMULATOR+=(-L "$tree")
}

# LD_PRELOAD in qemu's environment would be loaded into qemu itself, so -E
# puts the list into the program's.
program_command() { # <program> [<preload list>]
    local EMULATOR
    program_emulator "$1" || return 1
    if ((${#EMULATOR[@]} == 0)); then
        PROGRAM_COMMAND=("$1")
        [[ -z ${2:-} ]] || PROGRAM_COMMAND=(env "LD_PRELOAD=$2" "$1")
    else
        PROGRAM_COMMAND=("${EMULATOR[@]}" ${2:+-E "LD_PRELOAD=$2"} "$1")
    fi
}
