#@ fixture: powershell
select-string two notes
