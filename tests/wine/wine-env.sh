# Sourced by the Wine drivers: the Wine of Debian (packages wine and wine64)
# in prefixes of the project's own, never the user's ~/.wine.
#
# CLOCK_WINEPREFIX overrides where the prefix is kept. A driver that must
# not share its prefix with the others (because it ends the Wine server, or
# looks at what changed in it) sets CLOCK_WINE_PREFIX_NAME before sourcing
# this, and gets <prefix>-<name>-<its process id>: a prefix of its run
# alone, also when two checkouts run their tests at the same time; it
# removes the prefix at its end. All of them are copies of one template
# prefix, which wineboot makes once.

CLOCK_WINE_BASE=${CLOCK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/clock/wineprefix}
export WINEPREFIX=$CLOCK_WINE_BASE${CLOCK_WINE_PREFIX_NAME:+-$CLOCK_WINE_PREFIX_NAME-$$}
export WINEARCH=win64
# No Mono or Gecko install prompts, no menu entries or file associations.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG=${WINEDEBUG:--all}

WINE=$(command -v wine64 || command -v wine || true)
WINESERVER=$(command -v wineserver64 || command -v wineserver || true)
WINE_FONTS=/usr/share/wine/fonts
WINE_TEMPLATE=$CLOCK_WINE_BASE-template

# Makes the template prefix once; nothing ever runs in it, so that it can
# be copied whole. Callers that run at the same time wait for the first one.
make_wine_template() {
    [[ -n $WINE && -n $WINESERVER ]] || {
        echo "wine is missing: apt-get install wine wine64" >&2
        return 1
    }
    mkdir -p "$(dirname "$WINE_TEMPLATE")"
    (
        flock 9
        [[ -e $WINE_TEMPLATE/.clock-ready ]] && exit 0
        rm -rf "$WINE_TEMPLATE"
        WINEPREFIX=$WINE_TEMPLATE env -u DISPLAY "$WINE" wineboot -i >/dev/null 2>&1 || true
        WINEPREFIX=$WINE_TEMPLATE "$WINESERVER" -w
        [[ -d $WINE_TEMPLATE/drive_c/windows ]] || {
            echo "wineboot did not make the prefix $WINE_TEMPLATE" >&2
            exit 1
        }
        # NOTE: Debian's Wine does not put its own fonts into a new prefix,
        # although the registry names them: "MS Sans Serif" would then be
        # replaced by a TrueType face that measures 12 pixels at Height -11
        # instead of the 13 of the bitmap font sserife.fon.
        ln -sf "$WINE_FONTS"/* "$WINE_TEMPLATE/drive_c/windows/Fonts/"
        touch "$WINE_TEMPLATE/.clock-ready"
    ) 9>"$WINE_TEMPLATE.lock"
}

# Makes WINEPREFIX from the template unless it is there.
prepare_wine_prefix() {
    make_wine_template || return 1
    (
        flock 9
        [[ -e $WINEPREFIX/.clock-ready ]] && exit 0
        rm -rf "$WINEPREFIX"
        cp -a "$WINE_TEMPLATE" "$WINEPREFIX"
    ) 9>"$WINEPREFIX.lock"
}

# Makes WINEPREFIX afresh from the template, for a driver that looks at what
# changes in it. Its Wine server must not be running.
fresh_wine_prefix() {
    make_wine_template || return 1
    rm -rf "$WINEPREFIX"
    cp -a "$WINE_TEMPLATE" "$WINEPREFIX"
}

# Ends the Wine server of a prefix of the run's own (CLOCK_WINE_PREFIX_NAME)
# and removes the prefix.
remove_wine_prefix() {
    if [[ -n $WINESERVER ]]; then
        "$WINESERVER" -k 2>/dev/null || true
        "$WINESERVER" -w 2>/dev/null || true
    fi
    rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
}
