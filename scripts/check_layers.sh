#!/usr/bin/env bash
# Fails when an include points up a layer. The app's layers, lowest first:
#   core < session < pages < root
# A file may include its own layer and the ones below it. The engine, the plug-ins, the native
# library and the runners sit below the whole app and never include it.
#
# Inside app/ every quoted include names its path from the source root ("app/...", "plugins/...",
# "native/...", "telmora/..." for the engine's interface): a bare name would reach any folder the
# build lists and slip past this check.
#
# Usage: check_layers.sh [source root]   (default: the folder above this script)
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Reads "file<TAB>line<TAB>include line" records and prints one fault per include against the
# layers. One awk for the whole tree: a process per include would take minutes.
check() {
    awk -F'\t' '
        BEGIN { rank["core"] = 0; rank["session"] = 1; rank["pages"] = 2; rank["root"] = 3 }
        {
            file = $1; number = $2; text = $3
            path = text
            sub(/^[^#]*#[ \t]*include[ \t]*[<"]/, "", path)
            sub(/[">].*$/, "", path)
            quoted = text ~ /#[ \t]*include[ \t]*"/
            split(file, part, "/")
            if (part[1] != "app") {
                if (path ~ /^app\//) {
                    printf "%s:%s: includes %s: the app sits above %s/\n", file, number, path, part[1]
                }
                next
            }
            from = part[2]
            if (!(from in rank)) {
                printf "%s: app/%s is in no layer (add it to scripts/check_layers.sh)\n", file, from
                next
            }
            if (path ~ /^app\//) {
                split(path, target, "/")
                to = target[2]
                if (!(to in rank)) {
                    printf "%s:%s: includes %s, which is in no layer\n", file, number, path
                } else if (rank[to] > rank[from]) {
                    printf "%s:%s: %s includes %s (%s): includes point down only\n", file, number, from, to, path
                }
            } else if (quoted && path !~ /^(plugins|native|telmora)\//) {
                printf "%s:%s: \"%s\": name the include'"'"'s path from the source root\n", file, number, path
            }
        }'
}

existing=()
for dir in app engine plugins native runner; do
    [[ -d $dir ]] && existing+=("$dir")
done
if ((${#existing[@]} == 0)); then
    echo "no app/, engine/, plugins/, native/ or runner/ under $root" >&2
    exit 1
fi

# grep answers 1 when no file includes anything: not a fault.
faults=$({ grep -rHnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${existing[@]}" || [[ $? -eq 1 ]]; } |
    sed -E 's/^([^:]*):([0-9]+):/\1\t\2\t/' |
    check | LC_ALL=C sort)

if [[ -n $faults ]]; then
    echo "$faults" >&2
    echo "$(wc -l <<<"$faults") include(s) against the layers" >&2
    exit 1
fi
echo "includes point down the layers"
