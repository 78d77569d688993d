dirname
