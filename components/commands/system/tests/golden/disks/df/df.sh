#@ fixture: df
df
