# Tests of the virtual guitar area of the shell (their own targets).
