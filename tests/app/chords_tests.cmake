# Tests of the chords area of the shell (their own targets).
