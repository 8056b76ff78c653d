#!/bin/sh
# The CSV transfer beside the tools an investor could use instead, on the
# same rows, runs interleaved: each round runs csv_bench (export from the
# per-brand files, then the import into them, each with its peak resident
# memory), then sqlite3 writing the same rows from a table in its csv mode,
# then pandas' read_csv of the file csv_bench kept, the peers timed by
# /usr/bin/time (wall seconds, peak resident KB). Needs sqlite3 and
# python3-pandas; not part of the build.
#   bench/dbtool/csv_peers.sh [rounds] [brands] [years]
rounds=${1:-3}
brands=${2:-1070}
years=${3:-4}
dir=$(mktemp -d /tmp/csv-peers-XXXXXX)
trap 'rm -rf "$dir"' EXIT
for round in $(seq "$rounds"); do
    echo "round $round"
    build/bench/csv_bench "$brands" "$years" "$dir/prices.csv" | grep -A1 "CSV"
    if [ ! -f "$dir/prices.db" ]; then
        iconv -f CP932 -t UTF-8 "$dir/prices.csv" >"$dir/utf8.csv"
        sqlite3 "$dir/prices.db" ".import --csv $dir/utf8.csv prices"
    fi
    /usr/bin/time -f "  sqlite3 csv mode export: %e s wall, peak resident %M KB" \
        sqlite3 -csv "$dir/prices.db" "select * from prices" >"$dir/sqlite.csv"
    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/time \
        -f "  pandas read_csv: %e s wall, peak resident %M KB" /usr/bin/python3 -c "
import sys, time, pandas
start = time.perf_counter()
rows = len(pandas.read_csv(sys.argv[1], encoding='cp932', low_memory=False))
print(f'  pandas read_csv: {rows} rows, {time.perf_counter() - start:.2f} s inside python')
" "$dir/prices.csv"
done
