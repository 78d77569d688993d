#@ fixture: df
df -h
