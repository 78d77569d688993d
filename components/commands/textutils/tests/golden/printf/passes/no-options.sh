printf --help
