#@ fixture: files
> empty; [[ -e empty ]] && echo made
