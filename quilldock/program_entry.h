// The whole of quilldock from its arguments to its exit status, for main.cpp (and for the tests'
// build of it with kill points, tests/kill_points/).
#pragma once

namespace quilldock {

int run_quilldock(int argc, char** argv);

}  // namespace quilldock
