#@ fixture: tree
ls -Fp
