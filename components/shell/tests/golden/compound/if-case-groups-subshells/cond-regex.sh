#@ fixture: files
[[ abc =~ ^a.c$ ]] && [[ abc =~ b ]] && echo m
