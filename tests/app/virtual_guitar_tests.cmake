# Tests of the virtual guitar area of the shell (their own targets).
# The window offscreen over a hub of its own whose link finds the virtual guitar.
doveded_test(virtual_guitar_view_tests
  SOURCES virtual_guitar_view_test.cpp
  DEPS doveded_quick_test_support)
