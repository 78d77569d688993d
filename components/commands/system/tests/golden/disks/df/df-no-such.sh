#@ fixture: df
df /no/such
