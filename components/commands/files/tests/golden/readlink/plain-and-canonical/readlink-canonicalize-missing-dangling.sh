#@ fixture: tree-links
readlink --canonicalize-missing dangling
