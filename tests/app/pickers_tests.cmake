# Tests of the pickers area of the shell (their own targets).
