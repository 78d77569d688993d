#@ now: 0
git a
