#@ fixture: tabs
expand empty tab newline tab
