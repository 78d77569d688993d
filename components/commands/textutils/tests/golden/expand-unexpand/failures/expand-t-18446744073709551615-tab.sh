#@ fixture: tabs
expand -t 18446744073709551615 tab
