printf '\q end\\'
