#!/usr/bin/env bash
# "bootstrap.sh run" builds only what the run needs: the script is run in a
# scratch copy of the tree with cmake, dpkg-query and the programs stubbed,
# and every build it asked cmake for must name its targets.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tree/tools" "$scratch/bin" "$scratch/tree/build/app" "$scratch/tree/build/tools/samplegen"
cp "$source_dir/tools/bootstrap.sh" "$scratch/tree/tools/"
log="$scratch/cmake.log"
cat > "$scratch/bin/cmake" <<STUB
#!/bin/sh
echo "\$*" >> "$log"
case "\$*" in *"--target help"*) echo "... Tessaro"; echo "... Ranzel"; echo "... sample_data_gen"; echo "... chart_tests";; esac
STUB
printf '#!/bin/sh\nprintf "install ok installed"\n' > "$scratch/bin/dpkg-query"
printf '#!/bin/sh\nmkdir -p "$1" && touch "$1/stock.mdb"\n' > "$scratch/tree/build/tools/samplegen/sample_data_gen"
printf '#!/bin/sh\necho "$LC_ALL $LANG" > "%s/started"\n' "$scratch" > "$scratch/tree/build/app/Tessaro"
printf '#!/bin/sh\necho C\n' > "$scratch/bin/locale"
printf '#!/bin/sh\necho "$*" >> "%s/localedef.log"\n' "$scratch" > "$scratch/bin/localedef"
printf '#!/bin/sh\n"$@"\n' > "$scratch/bin/sudo"
chmod +x "$scratch/bin/"* "$scratch/tree/build/tools/samplegen/sample_data_gen" "$scratch/tree/build/app/Tessaro"

PATH="$scratch/bin:$PATH" bash "$scratch/tree/tools/bootstrap.sh" run

fail() { echo "FAIL: $*"; cat "$log"; exit 1; }
[ -e "$scratch/started" ] || fail "the chart program was not started"
[ "$(cat "$scratch/started")" = "ja_JP.UTF-8 ja_JP.UTF-8" ] ||
    fail "the chart program started under the locale: $(cat "$scratch/started")"
grep -qx -- "-i ja_JP -f UTF-8 ja_JP.UTF-8" "$scratch/localedef.log" 2>/dev/null ||
    fail "the Japanese locale was not generated"
builds="$(grep -- '--build' "$log" | grep -v -- '--target help' || true)"
[ -n "$builds" ] || fail "nothing was built"
while read -r line; do
    case "$line" in *"--target"*) ;; *) fail "a build of every target: $line" ;; esac
    case "$line" in *_tests*|*bench*) fail "a test or benchmark target: $line" ;; esac
    case "$line" in *Tessaro*sample_data_gen*) ;; *) fail "the program or the generator missing: $line" ;; esac
    case "$line" in *Ranzel*) ;; *) fail "the database tool missing: $line" ;; esac
done <<< "$builds"
echo "bootstrap run builds: $builds"
