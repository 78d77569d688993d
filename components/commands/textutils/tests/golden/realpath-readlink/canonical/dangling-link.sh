#@ fixture: links
#@ cwd: /home/ana/p
realpath dangling; readlink -m dangling; readlink -e dangling
