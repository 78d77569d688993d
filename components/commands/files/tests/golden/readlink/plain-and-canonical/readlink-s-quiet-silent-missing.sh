#@ fixture: tree-links
readlink -s --quiet --silent missing
