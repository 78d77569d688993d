#@ fixture: df
df -T /tmp
