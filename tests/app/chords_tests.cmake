# Tests of the chords area of the shell (their own targets).
# The Chords screen offscreen over a temporary hub, driven as a user; screenshots land in the
# build folder.
doveded_test(chords_view_tests
  SOURCES chords_view_test.cpp
  DEPS doveded_quick_test_support)
