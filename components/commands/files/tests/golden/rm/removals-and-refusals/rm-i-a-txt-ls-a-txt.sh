#@ fixture: tree
rm -i a.txt; ls a.txt
