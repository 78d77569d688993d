#@ fixture: files
[[ a < b && ! -z x && -n y ]] && echo yes
