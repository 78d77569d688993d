#@ fixture: df
df -x
