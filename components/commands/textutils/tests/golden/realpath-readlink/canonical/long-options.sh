#@ fixture: links
#@ cwd: /home/ana/p
readlink --canonicalize-missing dangling; readlink --canonicalize-existing link; realpath --no-symlinks link; readlink -s --quiet --silent missing
