#@ fixture: tabs
expand --all tab
