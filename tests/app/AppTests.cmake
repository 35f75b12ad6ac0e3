# Tests that start the built programs as real processes.
