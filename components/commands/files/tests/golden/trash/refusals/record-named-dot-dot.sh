#@ fixture: home
#@ now: 1m30s
trash a.txt; echo 'Path=/home/ana/moved' > .local/share/Trash/info/...trashinfo; echo 'Path=/home/ana/x' > .local/share/Trash/info/.trashinfo; trash-list; trash-restore ..; trash-empty; ls -a .local/share/Trash .local/share/Trash/files
