// The entry of every window test suite: starts wx without a main loop
// (under xvfb-run) and runs the tests on the one user-interface thread.
#pragma once

// Listing the tests (ctest discovery at build time) needs no display.
// A failed wx check fails the running test instead of opening a dialog.
int RunWxTests(int argc, char** argv);
