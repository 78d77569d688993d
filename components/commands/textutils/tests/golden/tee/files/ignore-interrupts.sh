echo hi | tee -i f && cat f
