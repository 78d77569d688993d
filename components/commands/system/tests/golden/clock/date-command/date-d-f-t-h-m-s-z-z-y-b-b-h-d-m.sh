date '+%D %F %T %H:%M:%S %Z %z %y %B %b %h %d %m %%'
