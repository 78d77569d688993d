split missing
