#@ fixture: tree-3m-free
truncate -s 2M big; cp big copy; mkdir d; echo text > note; mv big moved; ls -d d note moved; df
