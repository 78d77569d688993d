paste -z missing
