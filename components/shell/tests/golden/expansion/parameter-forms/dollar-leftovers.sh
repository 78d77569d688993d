#@ fixture: expansion
echo $ $/ ${} $$ $! $-
