tail -z missing
