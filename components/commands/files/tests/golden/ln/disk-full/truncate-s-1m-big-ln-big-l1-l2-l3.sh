#@ fixture: tree-3m-free
truncate -s 1M big; ln big l1; ln big l2; ln big l3; ls big l1 l2 l3; df -h
