#@ fixture: home
#@ now: 1m30s
trash a.txt; touch a.txt; trash a.txt; touch a.txt; gio trash a.txt; trash-list; ls -A .local/share/Trash/files
