#@ fixture: tree
rmdir --ignore-fail-on-non-empty docs
