#@ fixture: files
[[ abc == a* ]]; echo $?; [[ abc == "a*" ]]; echo $?
