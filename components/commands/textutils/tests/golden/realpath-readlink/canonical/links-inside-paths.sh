#@ fixture: links
#@ cwd: /home/ana/p
readlink -f link/api /h/l; readlink --canonicalize link/..
