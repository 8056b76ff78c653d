#!/usr/bin/env bash
# Installs what the build needs, builds, and either runs every test or starts
# the chart program on a sample data folder.
#   bash tools/bootstrap.sh test
#   bash tools/bootstrap.sh run
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libwxgtk3.2-dev libwxgtk-webview3.2-dev unixodbc unixodbc-dev libsqliteodbc
          libcurl4-openssl-dev zlib1g-dev libbrotli-dev libzstd-dev libcpp-httplib-dev libssl-dev
          libcairo2-dev xvfb xauth fonts-noto-cjk poppler-utils locales)

# wx's own Japanese texts (GTK's come with GTK itself).
packages+=(wx3.2-i18n)

# The window tests ask GTK for their X windows and place windows under a
# window manager, pressing keys and the mouse through xdotool; the print test
# runs GTK's own print job.
packages+=(libgtk-3-dev openbox x11-utils xdotool)

# The font caches, built before the tests run (fc-cache): a program that
# finds one stale rebuilds it holding a lock that every other program that
# loads fonts waits for, and a test may hold such a program.
packages+=(fontconfig)

# The session test drives both programs from outside through X input (XTest)
# on an X server and window manager of its own, and reads the stock
# database back with SQLite's library.
packages+=(libx11-dev libxtst-dev libsqlite3-dev)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# A UTF-8 locale ("de_DE"), generated once; a fresh machine has none. The
# tests that numbers ignore the user's locale need de_DE's decimal comma; the
# run command and the session test start the programs under ja_JP.
generate_locale() {
    locale -a 2>/dev/null | grep -qix "$1\\.utf-\\?8" && return
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo localedef -i "$1" -f UTF-8 "$1.UTF-8"
}

# With target names, only those (and what they need) are built.
build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    if [ $# -eq 0 ]; then
        cmake --build build -j "$(nproc)"
    else
        cmake --build build -j "$(nproc)" --target "$@"
    fi
}

# What a run needs: the programs and the sample data generator, not the
# tests and benchmarks, so that a first run shows the chart in minutes.
run_targets() {
    local targets=(Tessaro sample_data_gen)
    cmake --build build --target help | grep -qw Ranzel && targets+=(Ranzel)
    echo "${targets[@]}"
}

# The library's tests once more under AddressSanitizer and UBSan: the engine
# indexes raw bar arrays, and a stray read there would go unnoticed otherwise.
sanitized_tests() {
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTESSARO_SANITIZE=ON -DTESSARO_BUILD_GUI=OFF
    cmake --build build-asan -j "$(nproc)" --target library_tests
    ./build-asan/tests/library_tests --gtest_brief=1
}

# The chart program on a generated sample data folder, made once. Its per-user
# folder lives under ./sample-data/xdg, so a person's own one is never touched.
run_chart_program() {
    local data="$PWD/sample-data"
    if [ ! -e "$data/stock.mdb" ]; then
        ./build/tools/samplegen/sample_data_gen "$data" 400
    fi
    export XDG_DATA_HOME="$data/xdg"
    # A Japanese program: GTK's own dialogs (files, colours, fonts, printing,
    # the calendar) speak Japanese, in the database tool it starts too.
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 LANGUAGE=ja
    local ini="$XDG_DATA_HOME/Nuvolo/Tessaro/Tessaro.ini"
    if [ ! -e "$ini" ]; then
        mkdir -p "$(dirname "$ini")"
        # A settings document: CSV rows, the folder quoted as one cell.
        printf '[Config]\r\nDBFolder,"%s"\r\n' "${data//\"/\"\"}" > "$ini"
    fi
    exec ./build/app/Tessaro
}

case "${1:-}" in
test)
    install_packages
    generate_locale de_DE
    # The session test starts the programs under ja_JP, as a Japanese desktop does.
    generate_locale ja_JP
    build
    sanitized_tests
    fc-cache
    cd build
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)"
    ;;
run)
    install_packages
    generate_locale ja_JP
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # shellcheck disable=SC2046
    build $(run_targets)
    run_chart_program
    ;;
*)
    echo "usage: bash tools/bootstrap.sh test|run" >&2
    exit 2
    ;;
esac
