#@ now: 0
Get-Content f
