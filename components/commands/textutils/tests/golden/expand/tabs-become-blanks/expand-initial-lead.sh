#@ fixture: tabs
expand --initial lead
