# Where scripts/install.sh puts things and scripts/uninstall.sh looks for
# them. Source it, then call install_paths with "" (this user) or "--system".
# DESTDIR, when set, is put in front of the system paths (for packaging and
# tests); the desktop entry still names the app by its final path.

install_paths() {
    local root
    case "$1" in
        "")
            vst3_dest="$HOME/.vst3"
            lv2_dest="$HOME/.lv2"
            bin_dest="$HOME/.local/bin"
            share_dest="$HOME/.local/share"
            app_final="$bin_dest/Larchmere Tape Delay"
            ;;
        --system)
            root=${DESTDIR:-}
            vst3_dest="$root/usr/local/lib/vst3"
            lv2_dest="$root/usr/local/lib/lv2"
            bin_dest="$root/usr/local/bin"
            share_dest="$root/usr/local/share"
            app_final="/usr/local/bin/Larchmere Tape Delay"
            ;;
        *)
            echo "usage: $(basename "$0") [--system]" >&2
            exit 2
            ;;
    esac
    app_path="$bin_dest/Larchmere Tape Delay"
    desktop_entry="$share_dest/applications/larchmere-tape-delay.desktop"
    manifest="$share_dest/larchmere-tape-delay/installed-files"
    # The only places whose files uninstall.sh will remove.
    install_roots=("$vst3_dest" "$lv2_dest" "$bin_dest" "$share_dest/applications"
                   "$share_dest/larchmere-tape-delay")
}
