#@ fixture: tabs
expand -t 268435457 tab
