# Tests of the pickers area of the shell (their own targets).
doveded_test(pickers_view_tests
  SOURCES pickers_view_test.cpp
  DEPS doveded_quick_test_support doveded_app)
