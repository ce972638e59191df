#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own made afresh for
# each run: the silent install puts Clock.exe and the Start-menu shortcut in
# place for the user alone; the program starts from the shortcut, in a
# private Xvfb with openbox, and closes with exit code 0; the silent
# uninstall leaves the prefix as it was before the install. One line per
# check, then "N passed, M failed".
#
# Usage: run_installer.sh --cpack <cpack> --config <CPackConfig.cmake> --observer <clock_observer>
# Needs: wine, wine64, nsis, xvfb, openbox, x11-utils.
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
CPACK="" CONFIG="" OBSERVE=""
while (($# > 0)); do
    case $1 in
    --cpack) CPACK=$2 ;;
    --config) CONFIG=$(realpath "$2") ;;
    --observer) OBSERVE=$(realpath "$2") ;;
    *)
        echo "run_installer.sh: unknown argument $1" >&2
        usage
        ;;
    esac
    shift 2
done
[[ -n $CPACK && -n $CONFIG && -n $OBSERVE ]] || usage

# The checks compare the prefix before and after: nothing else runs in it.
CLOCK_WINE_PREFIX_NAME=installer
source "$HERE/wine-env.sh"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-installer.XXXXXX")
SCREEN_W=1024 SCREEN_H=768
CLIENT_W=138 CLIENT_H=136
CLOCK_STOP_MS=3000
source "$HERE/../lib/driver.sh"

# The prefix is made afresh by the next run; a failed run leaves it to be
# looked at.
driver_cleanup() {
    if [[ -n $WINESERVER ]]; then "$WINESERVER" -k 2>/dev/null || true; fi
    ((failed > 0)) || rm -rf "$WINEPREFIX"
}

SETUP="" VERSION=""
USER_DIR="" PROGRAMS="" SHORTCUT="" UNINSTALL_KEY='[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Clock]'

# --- The prefix, as files and registry ---

# Waits until every Wine process of the prefix has ended, so that the
# registry is on disk.
settle() { "$WINESERVER" -w; }

# The key lines without their time stamps.
registry() { sed -e '/^#time=/d' -e 's/^\(\[.*\]\) [0-9]*$/\1/' -e '/^$/d' "$WINEPREFIX/$1"; }

# The machine-wide keys under Software, where an installer for all users
# writes. The rest of system.reg is Wine's own view of the hardware, which
# changes when it first sees a display.
machine_software() { registry system.reg | awk '/^\[/ { keep = /^\[Software\\\\/ } keep'; }

snapshot() { # <name>
    (cd "$WINEPREFIX" && find drive_c -printf '%y %P\n' | sort) >"$WORK/$1.files"
    registry user.reg >"$WORK/$1.user"
    machine_software >"$WORK/$1.machine"
}

same() { # <what> <file> <file>
    if cmp -s "$2" "$3"; then ok "$1"; else bad "$1: $(diff "$2" "$3" | grep '^[<>]' | head -n 8 | xargs)"; fi
}

# The values of a key of user.reg, one "name"=value a line.
user_key() { registry user.reg | KEY=$1 awk '/^\[/ { inside = ($0 == ENVIRON["KEY"]); next } inside'; }
user_value() { user_key "$UNINSTALL_KEY" | sed -n "s/^\"$1\"=//p"; }

# --- Cases ---

case_build() {
    "$CPACK" --config "$CONFIG" -G NSIS -B "$WORK/package" >"$WORK/cpack.log" 2>&1 || {
        tail -n 20 "$WORK/cpack.log"
        bad "cpack -G NSIS failed"
        return 1
    }
    SETUP=$(find "$WORK/package" -maxdepth 1 -name 'Clock-*-win64-setup.exe' | head -n 1)
    [[ -n $SETUP ]] || {
        bad "cpack made no Clock-*-win64-setup.exe"
        return 1
    }
    VERSION=${SETUP##*/Clock-}
    VERSION=${VERSION%-win64-setup.exe}
    ok "${SETUP##*/}: $(stat -c %s "$SETUP") bytes"
    if [[ $(file -b "$SETUP") == "PE32+ executable (GUI) x86-64"* ]]; then
        ok "a 64-bit Windows program, as Clock.exe is"
    else
        bad "not a 64-bit Windows program: $(file -b "$SETUP")"
    fi
    # Windows asks for administrator rights by the manifest's level.
    if grep -aq 'level="asInvoker"' "$SETUP"; then
        ok "its manifest asks for no administrator rights (asInvoker)"
    else
        bad "its manifest does not ask for level asInvoker"
    fi
}

case_install() {
    local rc=0
    fresh_wine_prefix
    # Wine's first start writes the prefix's own settings; they are no
    # business of the installer.
    env -u DISPLAY "$WINE" wineboot >/dev/null 2>&1
    settle
    snapshot before
    USER_DIR="users/$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)"
    PROGRAMS="$USER_DIR/AppData/Local/Programs"
    SHORTCUT="$USER_DIR/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Clock.lnk"

    env -u DISPLAY "$WINE" "$SETUP" /S || rc=$?
    settle
    expect_eq "exit code of the silent install" "$rc" 0
    snapshot installed
    diff "$WORK/before.files" "$WORK/installed.files" | sed -n 's/^> //p' >"$WORK/added"
    printf '%s\n' "d $PROGRAMS" "d $PROGRAMS/Clock" "f $PROGRAMS/Clock/Clock.exe" \
        "f $PROGRAMS/Clock/LICENSE.txt" "f $PROGRAMS/Clock/README.txt" \
        "f $PROGRAMS/Clock/Uninstall.exe" "f $SHORTCUT" | sort >"$WORK/expected"
    same "added files: the program, README, licence, uninstaller, shortcut" \
        "$WORK/expected" <(sort "$WORK/added")
    same "nothing written for all users (HKLM\\Software)" "$WORK/before.machine" "$WORK/installed.machine"
    if grep -aq 'Programs\\Clock\\Clock.exe' "$WINEPREFIX/drive_c/$SHORTCUT" ||
        tr -d '\0' <"$WINEPREFIX/drive_c/$SHORTCUT" | grep -aq 'Programs\\Clock\\Clock.exe'; then
        ok "the shortcut points to the installed Clock.exe"
    else
        bad "the shortcut does not name Programs\\Clock\\Clock.exe"
    fi
    local dir="C:\\\\${PROGRAMS//\//\\\\}\\\\Clock"
    expect_eq "Apps & features: DisplayName" "$(user_value DisplayName)" '"Clock"'
    expect_eq "Apps & features: DisplayVersion" "$(user_value DisplayVersion)" "\"$VERSION\""
    expect_eq "Apps & features: DisplayIcon" "$(user_value DisplayIcon)" "\"$dir\\\\Clock.exe,0\""
    expect_eq "Apps & features: UninstallString" "$(user_value UninstallString)" \
        "\"\\\"$dir\\\\Uninstall.exe\\\"\""
    expect_eq "Apps & features: QuietUninstallString" "$(user_value QuietUninstallString)" \
        "\"\\\"$dir\\\\Uninstall.exe\\\" /S\""
}

case_run_from_shortcut() {
    [[ -f $WINEPREFIX/drive_c/$SHORTCUT ]] || {
        bad "no shortcut to start"
        return 1
    }
    start_x ", WINEPREFIX=$WINEPREFIX"
    start_clock "$WINE" start /wait /unix "$WINEPREFIX/drive_c/$SHORTCUT"
    find_wine_windows 30000 both || return 1
    ok "the shortcut starts the clock"
    read_props "$WIN"
    expect_eq "client size" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    expect_close_exit_0 close WM_DELETE_WINDOW 5000
    stop_x_session
    unset DISPLAY
    settle
}

case_uninstall() {
    local rc=0 pending
    [[ -f $WINEPREFIX/drive_c/$PROGRAMS/Clock/Uninstall.exe ]] || {
        bad "no uninstaller"
        return 1
    }
    env -u DISPLAY "$WINE" "C:\\${PROGRAMS//\//\\}\\Clock\\Uninstall.exe" /S || rc=$?
    settle
    expect_eq "exit code of the silent uninstall" "$rc" 0
    snapshot after
    # NOTE: An NSIS uninstaller runs from a copy of itself in %TEMP%, so that
    # it can delete the original; the copy is queued for deletion at the
    # next restart, which is Windows' own way to remove a running program.
    grep -v "^. $USER_DIR/Temp/~nsu[0-9]*\.tmp" "$WORK/after.files" >"$WORK/after-but-temp.files"
    same "files as before the install, but the uninstaller's copy in %TEMP%" \
        "$WORK/before.files" "$WORK/after-but-temp.files"
    pending=$(registry system.reg | sed -n 's/^"PendingFileRenameOperations"=//p')
    local copy
    for copy in $(sed -n "s|^f $USER_DIR/Temp/\(~nsu[0-9]*\.tmp/.*\)|\1|p" "$WORK/after.files"); do
        if [[ $pending == *"${copy//\//\\\\}"* ]]; then
            ok "%TEMP%\\${copy//\//\\} is queued for deletion at the restart"
        else
            bad "%TEMP%\\${copy//\//\\} stays and is not queued for deletion: $pending"
        fi
    done
    same "the user's registry as before the install" "$WORK/before.user" "$WORK/after.user"
    same "HKLM\\Software as before the install" "$WORK/before.machine" "$WORK/after.machine"
}

require Xvfb xvfb
require openbox openbox
require makensis nsis
run_case "the installer" case_build
run_case "silent install for the user alone" case_install
run_case "the installed program, from its Start-menu shortcut" case_run_from_shortcut
run_case "silent uninstall" case_uninstall
