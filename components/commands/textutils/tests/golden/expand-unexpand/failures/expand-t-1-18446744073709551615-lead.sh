#@ fixture: tabs
expand -t 1,18446744073709551615 lead
