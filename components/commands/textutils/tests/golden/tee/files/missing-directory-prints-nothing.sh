echo hi | tee nowhere/f
