#@ fixture: home
#@ now: 1m30s
trash a.txt b.txt c.txt; trash-empty; trash-empty; ls -A .local/share/Trash/files
