# Sourced by wine.sh and run_wine.sh: the Wine of Debian (packages wine and
# wine64) in a prefix of the project's own, never the user's ~/.wine.
#
# CLOCK_WINEPREFIX overrides where the prefix is kept.

export WINEPREFIX=${CLOCK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/clock/wineprefix}
export WINEARCH=win64
# No Mono or Gecko install prompts, no menu entries or file associations.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG=${WINEDEBUG:--all}

WINE=$(command -v wine64 || command -v wine || true)
WINESERVER=$(command -v wineserver64 || command -v wineserver || true)
WINE_FONTS=/usr/share/wine/fonts

# Makes the prefix once. Callers that run at the same time wait for the
# first one to finish.
prepare_wine_prefix() {
    [[ -n $WINE && -n $WINESERVER ]] || {
        echo "wine is missing: apt-get install wine wine64" >&2
        return 1
    }
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        [[ -e $WINEPREFIX/.clock-ready ]] && exit 0
        rm -rf "$WINEPREFIX"
        env -u DISPLAY "$WINE" wineboot -i >/dev/null 2>&1 || true
        "$WINESERVER" -w
        [[ -d $WINEPREFIX/drive_c/windows ]] || {
            echo "wineboot did not make the prefix $WINEPREFIX" >&2
            exit 1
        }
        # NOTE: Debian's Wine does not put its own fonts into a new prefix,
        # although the registry names them: "MS Sans Serif" would then be
        # replaced by a TrueType face that measures 12 pixels at Height -11
        # instead of the 13 of the bitmap font sserife.fon.
        ln -sf "$WINE_FONTS"/* "$WINEPREFIX/drive_c/windows/Fonts/"
        touch "$WINEPREFIX/.clock-ready"
    ) 9>"$WINEPREFIX.lock"
}
