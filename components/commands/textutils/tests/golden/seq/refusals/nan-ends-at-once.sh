seq nan
