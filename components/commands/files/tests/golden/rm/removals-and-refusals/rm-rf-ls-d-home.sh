#@ fixture: tree
rm -rf /; ls -d /home
