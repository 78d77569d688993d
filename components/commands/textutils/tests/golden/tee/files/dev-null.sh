echo hi | tee /dev/null && ls
