#@ fixture: tabs
unexpand -t 18446744073709551615 eight
