#!/bin/sh
# The CSV import beside pandas' read_csv of the same rows, runs interleaved:
# each round runs csv_bench (export, then the import into the per-brand
# files, each with its peak resident memory) and then pandas on the file it
# kept, timed the same way (/usr/bin/time: wall seconds, peak resident KB).
# Needs python3-pandas; not part of the build.
#   bench/dbtool/csv_peers.sh [rounds] [brands] [years]
rounds=${1:-3}
brands=${2:-1070}
years=${3:-4}
csv=$(mktemp /tmp/csv-peers-XXXXXX.csv)
trap 'rm -f "$csv"' EXIT
for round in $(seq "$rounds"); do
    echo "round $round"
    build/bench/csv_bench "$brands" "$years" "$csv" | grep -A1 "CSV import"
    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/time -f "  pandas read_csv: %e s wall, peak resident %M KB" \
        /usr/bin/python3 -c "
import sys, time, pandas
start = time.perf_counter()
rows = len(pandas.read_csv(sys.argv[1], encoding='cp932', low_memory=False))
print(f'  pandas read_csv: {rows} rows, {time.perf_counter() - start:.2f} s inside python')
" "$csv"
done
