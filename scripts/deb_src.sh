# Sourced by the Windows build scripts: adds a deb-src entry beside each Debian archive
# the apt sources already fetch binaries from, so `apt-get source` can fetch Debian's own
# sources of what is installed. Needs the caller's as_root, say and die.
add_deb_src() {
    local src_list deb822 one_line
    src_list=/etc/apt/sources.list.d/tallyroll-deb-src
    if [[ ! -e $src_list.sources && ! -e $src_list.list ]]; then
        say "adding deb-src entries for the Debian archives in the apt sources"
        deb822=$(
            shopt -s nullglob
            # One stanza per deb822 paragraph that fetches binaries from a Debian archive.
            for f in /etc/apt/sources.list.d/*.sources; do
                awk '
                    function flush() {
                        if (types ~ /(^|[ \t])deb([ \t]|$)/ && types !~ /deb-src/ &&
                            uris ~ /debian/ && enabled !~ /^[ \t]*no/)
                            printf "Types: deb-src\n%s\n\n", body
                        types = ""; uris = ""; enabled = ""; body = ""; field = ""
                    }
                    /^#/ { next }
                    /^[ \t]*$/ { flush(); next }
                    /^[ \t]/ { if (field != "types") body = body "\n" $0; next }
                    {
                        field = tolower(substr($0, 1, index($0, ":") - 1))
                        value = substr($0, index($0, ":") + 1)
                        if (field == "types") { types = value; next }
                        if (field == "uris") uris = value
                        if (field == "enabled") enabled = value
                        body = (body == "" ? $0 : body "\n" $0)
                    }
                    END { flush() }
                ' "$f"
            done
        )
        one_line=$(
            shopt -s nullglob
            for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
                if [[ -f $f ]]; then
                    awk '$1 == "deb" && /debian/ { sub(/^[ \t]*deb/, "deb-src"); print }' "$f"
                fi
            done
        )
        [[ -n "$deb822" || -n "$one_line" ]] || die "no Debian archive in the apt sources to add deb-src for"
        [[ -z "$deb822" ]] || printf '%s\n' "$deb822" | "${as_root[@]}" tee "$src_list.sources" >/dev/null
        [[ -z "$one_line" ]] || printf '%s\n' "$one_line" | "${as_root[@]}" tee "$src_list.list" >/dev/null
    fi
    "${as_root[@]}" apt-get update -qq >&2
}
