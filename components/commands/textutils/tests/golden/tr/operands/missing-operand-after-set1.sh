tr a
