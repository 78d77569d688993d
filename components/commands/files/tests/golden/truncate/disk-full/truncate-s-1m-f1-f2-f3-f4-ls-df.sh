#@ fixture: tree-3m-free
truncate -s 1M f1 f2 f3 f4; ls f1 f2 f3 f4; df; truncate -s 0 f1; truncate -s 1M f4 && echo made f4
